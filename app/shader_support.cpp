#include "app/shader_support.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "mandelbrot/shader_entry_points.h"

namespace {

// Leading white space, one optional sign, then digits; "%" selects binary and "$" hexadecimal.
int LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  int sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  int base = 10;
  if (i < text.size() && (text[i] == '%' || text[i] == '$')) base = text[i++] == '%' ? 2 : 16;
  int value = 0;
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(text[i])));
    const int digit = std::isdigit(c) ? c - '0' : std::isxdigit(c) ? c - 'a' + 10 : base;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return sign * value;
}

std::string_view GlText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

int VersionNumber(std::string_view versionText) {
  std::string head(versionText.substr(0, 3));
  head.resize(3, ' ');
  head.erase(std::remove(head.begin(), head.end(), '.'), head.end());
  return LeadingInteger(head);
}

bool ShadersSupported(std::string_view versionText, std::string_view extensionText) {
  const bool namesAll = extensionText.find("GL_ARB_shader_objects") != std::string_view::npos &&
                        extensionText.find("GL_ARB_vertex_shader") != std::string_view::npos &&
                        extensionText.find("GL_ARB_fragment_shader") != std::string_view::npos;
  return namesAll || VersionNumber(versionText) >= 20;
}

void CheckShaderSupport(platform::Platform& platform) {
  const std::string_view extensions = GlText(GL_EXTENSIONS);
  const std::string_view version = GlText(GL_VERSION);
  // A driver that passes by its version alone may lack the ARB entry points; the OpenGL 2.0
  // ones then stand in, and with neither the shaders cannot run after all.
  if (ShadersSupported(version, extensions) && BindShaderEntryPoints()) return;
  platform.ShowWarning("GLSL wird nicht unterstützt.");
  platform.End();
}
