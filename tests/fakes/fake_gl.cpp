/*
 * Stands in for the shader-object part of OpenGL, so that code calling it through GLEW runs
 * without a driver. The constructor points GLEW's function pointers at the free functions here,
 * which reach the test's journal, sources and logs through FakeGl::Current. They dereference it
 * unchecked, so a FakeGl must be alive during each call, and one at a time, since a second would
 * take over Current.
 */
#include "fake_gl.h"

#include <algorithm>

FakeGl* FakeGl::Current = nullptr;

namespace {

std::string Handle(GLhandleARB handle) { return std::to_string(handle); }
void Record(const std::string& call) { FakeGl::Current->Calls.push_back(call); }

GLhandleARB GLAPIENTRY CreateProgram() {
  Record("CreateProgram");
  return FakeGl::Current->NextHandle++;
}
GLhandleARB GLAPIENTRY CreateShader(GLenum type) {
  Record(type == GL_VERTEX_SHADER_ARB ? "CreateShader vertex" : "CreateShader fragment");
  return FakeGl::Current->NextHandle++;
}
void GLAPIENTRY ShaderSource(GLhandleARB shader, GLsizei count, const GLcharARB** strings,
                             const GLint* lengths) {
  Record("ShaderSource " + Handle(shader) + " count " + std::to_string(count));
  // Only the first string is kept, cut by its length, so it needs no terminating null but lengths
  // must not be null.
  FakeGl::Current->Sources[shader] = std::string(strings[0], static_cast<std::size_t>(lengths[0]));
}
void GLAPIENTRY Compile(GLhandleARB shader) { Record("Compile " + Handle(shader)); }
void GLAPIENTRY Attach(GLhandleARB program, GLhandleARB shader) {
  Record("Attach " + Handle(program) + " " + Handle(shader));
}
void GLAPIENTRY Delete(GLhandleARB object) { Record("Delete " + Handle(object)); }
void GLAPIENTRY Link(GLhandleARB program) { Record("Link " + Handle(program)); }
void GLAPIENTRY GetParameter(GLhandleARB object, GLenum name, GLint* value) {
  Record("GetLogLength " + Handle(object));
  // An object the test gave no log gets an empty entry here and reports length 0.
  if (name == GL_OBJECT_INFO_LOG_LENGTH_ARB) *value = FakeGl::Current->Logs[object].Length;
}
void GLAPIENTRY GetInfoLog(GLhandleARB object, GLsizei size, GLsizei* written, GLcharARB* log) {
  Record("GetInfoLog " + Handle(object) + " size " + std::to_string(size));
  const std::vector<unsigned char>& bytes = FakeGl::Current->Logs[object].Bytes;
  // With 5 bytes in the log and a size of 3, 3 are copied and reported; no terminator is added.
  const auto count = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(size));
  std::copy_n(bytes.begin(), count, reinterpret_cast<unsigned char*>(log));
  *written = static_cast<GLsizei>(count);
}

}  // namespace

FakeGl::FakeGl() {
  Current = this;
  __glewCreateProgramObjectARB = CreateProgram;
  __glewCreateShaderObjectARB = CreateShader;
  __glewShaderSourceARB = ShaderSource;
  __glewCompileShaderARB = Compile;
  __glewAttachObjectARB = Attach;
  __glewDeleteObjectARB = Delete;
  __glewLinkProgramARB = Link;
  __glewGetObjectParameterivARB = GetParameter;
  __glewGetInfoLogARB = GetInfoLog;
}

// Originals is destroyed after this body and puts GLEW's earlier pointers back.
FakeGl::~FakeGl() { Current = nullptr; }
