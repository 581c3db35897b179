#pragma once

#include <chrono>
#include <string>
#include <thread>

// A slow link between two ends of a Unix socket stream (waypipe's client and server): it listens
// at Path and joins each connection made there to one it makes to Target, holding every byte for
// Delay in each direction, as a link with twice that round trip does. It runs on a thread until it
// goes.
class DelayingRelay {
 public:
  DelayingRelay(std::string path, std::string target, std::chrono::milliseconds delay);
  ~DelayingRelay();
  DelayingRelay(const DelayingRelay&) = delete;
  DelayingRelay& operator=(const DelayingRelay&) = delete;

  const std::string Path;

 private:
  void Relay();

  const std::string Target;
  const std::chrono::milliseconds Delay;
  int Listener = -1;
  int StopPipe[2] = {-1, -1};
  std::thread Thread;
};
