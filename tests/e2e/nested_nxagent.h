#pragma once

#include <memory>
#include <string>

#include "shell.h"
#include "viewer_process.h"

// x2go's X server, nxagent, in rootless mode on the test's X display (its windows appear there as
// top-level windows), with its own display number. Its GLX refuses a request that libGL makes as
// it makes a context current, after libGL took the context as current; with indirect rendering
// (LIBGL_ALWAYS_INDIRECT=1) it gives OpenGL 1.2, without shaders.
class NestedNxAgent {
 public:
  NestedNxAgent();   // the test fails when nxagent does not come up
  ~NestedNxAgent();  // ends it with SIGTERM, which removes its socket and lock file
  NestedNxAgent(const NestedNxAgent&) = delete;
  NestedNxAgent& operator=(const NestedNxAgent&) = delete;

  std::string Display;  // ":N"; empty when nxagent did not come up

 private:
  TemporaryFolder Home{"viewer-nxagent"};  // nxagent keeps its session folder there
  std::unique_ptr<ViewerProcess> Process;
};

// Whether nxagent is installed.
bool HaveNxAgent();
