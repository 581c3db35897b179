/*
 * Lets the rest of the program call shader functions by their ARB names whichever set the driver
 * offers. When an ARB pointer is missing, GLEW's ARB pointers are redirected to the core
 * functions, directly where the signatures agree and through small adapters where one ARB call
 * covers two core ones.
 */
#include "mandelbrot/shader_entry_points.h"

#include <GL/glew.h>

namespace {

// OpenGL 2.0 splits what the ARB calls handle alike into shader and program variants; shader
// and program names share one name space, so the name tells which is meant.
void GLAPIENTRY ShaderSourceCore(GLhandleARB shader, GLsizei count, const GLcharARB** strings,
                                 const GLint* lengths) {
  // Arguments pass through unchanged; the wrapper supplies the ARB signature that the pointer
  // needs.
  glShaderSource(shader, count, strings, lengths);
}

void GLAPIENTRY DeleteObjectCore(GLhandleARB object) {
  if (glIsProgram(object))
    glDeleteProgram(object);
  else
    glDeleteShader(object);
}

// The query name needs no translation: GL_OBJECT_INFO_LOG_LENGTH_ARB and GL_INFO_LOG_LENGTH are
// the same number.
void GLAPIENTRY GetObjectParameterivCore(GLhandleARB object, GLenum name, GLint* value) {
  if (glIsProgram(object))
    glGetProgramiv(object, name, value);
  else
    glGetShaderiv(object, name, value);
}

void GLAPIENTRY GetInfoLogCore(GLhandleARB object, GLsizei size, GLsizei* written, GLcharARB* log) {
  if (glIsProgram(object))
    glGetProgramInfoLog(object, size, written, log);
  else
    glGetShaderInfoLog(object, size, written, log);
}

// GLEW's function names are pointers, null where the driver lacks the function, so this only tests
// them after glewInit has filled them.
bool HaveArbEntryPoints() {
  return glCreateProgramObjectARB && glCreateShaderObjectARB && glShaderSourceARB &&
         glCompileShaderARB && glAttachObjectARB && glDeleteObjectARB && glLinkProgramARB &&
         glGetObjectParameterivARB && glGetInfoLogARB && glUseProgramObjectARB &&
         glGetUniformLocationARB && glUniform1iARB && glUniform1fARB;
}

bool HaveCoreEntryPoints() {
  return glCreateProgram && glCreateShader && glShaderSource && glCompileShader && glAttachShader &&
         glIsProgram && glDeleteProgram && glDeleteShader && glLinkProgram && glGetProgramiv &&
         glGetShaderiv && glGetProgramInfoLog && glGetShaderInfoLog && glUseProgram &&
         glGetUniformLocation && glUniform1i && glUniform1f;
}

}  // namespace

bool BindShaderEntryPoints() {
  // A partial ARB set is not used: one missing pointer replaces all thirteen below, so handles
  // never pass between the two sets. After a replacement this test succeeds, which makes a
  // repeated call harmless.
  if (HaveArbEntryPoints()) return true;
  if (!HaveCoreEntryPoints()) return false;
  __glewCreateProgramObjectARB = glCreateProgram;
  __glewCreateShaderObjectARB = glCreateShader;
  __glewShaderSourceARB = ShaderSourceCore;
  __glewCompileShaderARB = glCompileShader;
  __glewAttachObjectARB = glAttachShader;
  __glewDeleteObjectARB = DeleteObjectCore;
  __glewLinkProgramARB = glLinkProgram;
  __glewGetObjectParameterivARB = GetObjectParameterivCore;
  __glewGetInfoLogARB = GetInfoLogCore;
  __glewUseProgramObjectARB = glUseProgram;
  __glewGetUniformLocationARB = glGetUniformLocation;
  __glewUniform1iARB = glUniform1i;
  __glewUniform1fARB = glUniform1f;
  return true;
}
