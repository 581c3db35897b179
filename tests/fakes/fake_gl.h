#pragma once

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

#include "saved_entry_points.h"

// Points GLEW's shader-object entry points at fakes that journal every call, for as long as the
// object lives. Handles count up from 1: program, vertex shader, fragment shader.
class FakeGl {
 public:
  FakeGl();
  ~FakeGl();

  std::vector<std::string> Calls;
  std::map<GLhandleARB, std::string> Sources;
  // What the driver reports for an object: the log-length value and the bytes of the log.
  struct Log {
    GLint Length = 0;
    std::vector<unsigned char> Bytes;
  };
  std::map<GLhandleARB, Log> Logs;

  static FakeGl* Current;
  GLhandleARB NextHandle = 1;

 private:
  SavedEntryPoints Originals;  // taken before the fakes go in, put back when the fakes go
};
