#include "shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Appends what the descriptor has to the text, waiting up to the given time for it; false once
// the pipe has ended, true while it may bring more.
bool ReadSome(int fd, int milliseconds, std::string& text) {
  pollfd reader{.fd = fd, .events = POLLIN, .revents = 0};
  if (poll(&reader, 1, milliseconds) <= 0) return true;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  text.append(buffer, static_cast<size_t>(got));
  return true;
}

// Whether the descriptor has bytes (or its end) to read now.
bool Readable(int fd) {
  pollfd reader{.fd = fd, .events = POLLIN, .revents = 0};
  return poll(&reader, 1, 0) > 0;
}

}  // namespace

CommandResult RunCommand(const std::string& command, double seconds) {
  CommandResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  pid_t pid = -1;
  try {
    pid = StartChild({.Command = {"/bin/sh", "-c", command},
                      .Environment = EnvironmentWith({}),
                      .Descriptors = {{1, out[1]}}});
  } catch (...) {
    close(out[0]);
    close(out[1]);
    throw;
  }
  close(out[1]);
  // Until the shell ends, not until the pipe does: a server it started (wineserver) keeps the
  // pipe open.
  int status = 0;
  bool open = true;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(out[0]);
      ADD_FAILURE() << "`" << command << "` did not finish within " << seconds << " s";
      return result;
    }
    if (open)
      open = ReadSome(out[0], 10, result.Output);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  while (open && Readable(out[0])) open = ReadSome(out[0], 0, result.Output);
  close(out[0]);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TemporaryFolder::TemporaryFolder(const std::string& name)
    : Path((std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string()) {
  if (mkdtemp(Path.data()) == nullptr) throw std::runtime_error("cannot make " + Path);
}

TemporaryFolder::~TemporaryFolder() { std::filesystem::remove_all(Path); }
