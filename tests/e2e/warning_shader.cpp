#include "warning_shader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "viewer_process.h"

namespace {

// The name Mesa gives the file holding the fragment shader when asked to dump the viewer's
// shaders (MESA_SHADER_DUMP_PATH); empty when none appeared within the time limit.
std::string DumpedFragmentShaderName(const std::string& text) {
  const TemporaryFolder dump("shader-dump");
  // Mesa's shader cache would skip the compilation, and with it the dump.
  ViewerProcess viewer(
      {.Environment = {"MESA_SHADER_DUMP_PATH=" + dump.Path, "MESA_SHADER_CACHE_DISABLE=true"}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& file : std::filesystem::directory_iterator(dump.Path)) {
      const std::string name = file.path().filename().string();
      if (name.starts_with("FS_") && ReadFile(file.path().string()) == text) return name;
    }
    if (!viewer.Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

}  // namespace

WarningShader::WarningShader() {
  const std::string text = ReadFile(FRAGMENT_SHADER);
  const std::string name = DumpedFragmentShaderName(text);
  EXPECT_FALSE(name.empty()) << "Mesa dumped no file holding the fragment shader";
  std::ofstream(Folder.Path + "/" + name) << "#extension GL_ARB_made_up_for_a_warning : warn\n"
                                          << text;
}

std::vector<std::string> WarningShader::Environment() const {
  // The cache would skip the compilation, and with it the warning, on later runs.
  return {"MESA_SHADER_READ_PATH=" + Folder.Path, "MESA_SHADER_CACHE_DISABLE=true"};
}
