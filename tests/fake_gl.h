#pragma once

#include <GL/glew.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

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
  struct Saved;
  std::unique_ptr<Saved> Originals;
};
