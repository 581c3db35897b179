#include "shell.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (const size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
    result.Output.append(buffer, read);
  const int status = pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TemporaryFolder::TemporaryFolder(const std::string& name)
    : Path((std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string()) {
  if (mkdtemp(Path.data()) == nullptr) throw std::runtime_error("cannot make " + Path);
}

TemporaryFolder::~TemporaryFolder() { std::filesystem::remove_all(Path); }
