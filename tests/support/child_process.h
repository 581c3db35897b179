#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Starting the programs a test drives (viewers, X servers, compositors, shell commands) so that
// none of them outlives the test binary, however it ends: a binary killed by CTest's time limit
// or by an interrupt runs no destructors.

// The process's environment with changes: "NAME=value" sets NAME, "NAME=" removes it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

struct ChildStart {
  std::vector<std::string> Command;      // the program (a path, or a name found on PATH), then
                                         // its arguments
  std::vector<std::string> Environment;  // the child's whole environment
  // Descriptors the child gets: (number in the child, descriptor of the test or -1 for
  // /dev/null). Standard input is /dev/null unless given.
  std::vector<std::pair<int, int>> Descriptors;
  // Sent to the child when the test binary's thread that started it ends. SIGTERM for servers that
  // remove their sockets and lock files on it.
  int DeathSignal = SIGKILL;
};

// Starts the program in a process group of its own (so that its helpers can be ended with it)
// and returns its process id; throws when it cannot be started.
pid_t StartChild(ChildStart start);
