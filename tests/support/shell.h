#pragma once

#include <string>
#include <vector>

// Shell commands and files for the tests that drive whole programs.

struct CommandResult {
  int Status = -1;     // the exit status, or -1 if the command did not exit normally in time
  std::string Output;  // what it wrote to standard output
};

// Runs a command line through the shell; standard error goes wherever the line sends it. A command
// still running after the time limit is killed with everything it started, and the test fails
// with a message that names it.
CommandResult RunCommand(const std::string& command, double seconds = 300);

// The text as one word of a shell command line, whatever characters it holds.
std::string Quoted(const std::string& text);

// The text's lines, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

// A new folder in the temporary folder (mode 0700), removed with everything in it at the end of
// its scope; throws when it cannot be made.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string Path;
};
