#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  auto changed = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& change : changes)
      if (change.rfind(name, 0) == 0) return true;
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!changed(*entry)) result.emplace_back(*entry);
  for (const std::string& change : changes)
    if (change.back() != '=') result.push_back(change);
  return result;
}

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Between fork and exec in a threaded process: async-signal-safe calls only.
[[noreturn]] void BecomeChild(const ChildStart& start, pid_t parent, char** argv, char** envp,
                              int errorPipe) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, start.DeathSignal);
  if (getppid() != parent) _exit(127);  // the parent died before the signal was armed
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  for (const auto& [target, source] : start.Descriptors) {
    dup2(source < 0 ? null : source, target);
    // dup2 onto itself keeps the close-on-exec flag that the test's descriptors carry.
    if (source == target) fcntl(target, F_SETFD, 0);
  }
  execvpe(argv[0], argv, envp);
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(errorPipe, &error, sizeof error);
  _exit(127);
}

}  // namespace

pid_t StartChild(ChildStart start) {
  if (start.Command.empty()) throw std::invalid_argument("no program to start");
  std::vector<char*> argv = Pointers(start.Command);
  std::vector<char*> envp = Pointers(start.Environment);
  // Reports a failed exec; closes by itself on a successful one.
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) BecomeChild(start, parent, argv.data(), envp.data(), errorPipe[1]);
  close(errorPipe[1]);
  int error = 0;
  const bool execFailed = pid > 0 && read(errorPipe[0], &error, sizeof error) == sizeof error;
  close(errorPipe[0]);
  if (pid < 0 || execFailed) {
    if (pid > 0) waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot start " + start.Command[0] + ": " +
                             std::strerror(pid < 0 ? errno : error));
  }
  return pid;  // the child is in its group: it exec'd, and set the group before that
}
