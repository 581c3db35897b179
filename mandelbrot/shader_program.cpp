/*
 * Builds the view's GL program: InitShader creates the objects, hands over both sources, compiles,
 * attaches and links, and prints the driver's log after each compile and after the link. It calls
 * through the ARB pointers, so BindShaderEntryPoints must have succeeded and a context must be
 * current.
 */
#include "mandelbrot/shader_program.h"

#include <GL/glew.h>

#include "mandelbrot/mandelbrot_set.h"
#include "mandelbrot/shaders/shaders.h"
#include "platform/text_io.h"

namespace {

// The 8-bit form of a loaded text: the low byte of every character.
std::string LowBytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  // Characters above 255 lose their high byte: U+00E9 becomes E9, but U+20AC becomes AC.
  for (char16_t c : text) bytes.push_back(static_cast<char>(c & 0xFF));
  return bytes;
}

}  // namespace

void SetShaderSource(const std::string& path, std::int32_t shader, std::string_view source) {
  std::string text(source);
  if (text.empty()) {
    const std::optional<std::u16string> loaded = platform::LoadTextFile(path);
    if (!loaded) return;
    text = LowBytes(*loaded);
  }
  if (text.empty()) return;
  // GL copies the text during the call, so the pointer into this local string need not outlive it.
  const GLcharARB* data = text.c_str();
  const GLint length = static_cast<GLint>(text.size());
  glShaderSourceARB(static_cast<GLhandleARB>(shader), 1, &data, &length);
}

std::string BytesToString(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Works for shaders and programs alike, because the ARB queries take either kind of handle.
void ReportInfoLog(std::int32_t handle) {
  GLint length = 0;
  glGetObjectParameterivARB(static_cast<GLhandleARB>(handle), GL_OBJECT_INFO_LOG_LENGTH_ARB,
                            &length);
  // Stays 0 if the query writes nothing, which then counts as no log.
  if (length <= 0) return;
  // The length includes the terminating zero: a log of "ok" gives 3, and the cut below at index 2
  // keeps both letters.
  std::vector<unsigned char> log(static_cast<std::size_t>(length), 0);
  GLsizei written = 0;
  glGetInfoLogARB(static_cast<GLhandleARB>(handle), length, &written,
                  reinterpret_cast<GLcharARB*>(log.data()));
  const std::string text = BytesToString(log);
  // The log ends at its terminating zero byte, whatever the buffer holds after it.
  platform::WriteStdout("Shader object '" + std::to_string(handle) +
                        "': " + text.substr(0, text.find('\0')));
  platform::WriteStdout("\n");
}

void TMandelBrotSet::InitShader() {
  ProgramObject = static_cast<std::int32_t>(glCreateProgramObjectARB());
  VertexShader = static_cast<std::int32_t>(glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB));
  FragmentShader = static_cast<std::int32_t>(glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB));
  SetShaderSource("", VertexShader, GetVertexShader());
  SetShaderSource("", FragmentShader, GetFragmentShader());

  glCompileShaderARB(static_cast<GLhandleARB>(VertexShader));
  ReportInfoLog(VertexShader);
  glCompileShaderARB(static_cast<GLhandleARB>(FragmentShader));
  ReportInfoLog(FragmentShader);

  // Attaching must come before the deletes, since a shader attached to nothing would be destroyed
  // at once.
  const auto program = static_cast<GLhandleARB>(ProgramObject);
  glAttachObjectARB(program, static_cast<GLhandleARB>(VertexShader));
  glAttachObjectARB(program, static_cast<GLhandleARB>(FragmentShader));
  // Only flags them: attached shaders live on inside the program.
  glDeleteObjectARB(static_cast<GLhandleARB>(VertexShader));
  glDeleteObjectARB(static_cast<GLhandleARB>(FragmentShader));

  glLinkProgramARB(program);
  ReportInfoLog(ProgramObject);
}

std::string_view TMandelBrotSet::GetVertexShader() const { return shaders::MandelbrotVert; }

std::string_view TMandelBrotSet::GetFragmentShader() const { return shaders::MandelbrotFrag; }
