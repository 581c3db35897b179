/*
 * Checks how a view's shaders are created, compiled and linked, how driver logs are printed, and
 * how shader text is read from disk. The tests that reach OpenGL first put up a FakeGl, which
 * notes calls in Calls and keeps, by object number, the texts handed over in Sources and the logs
 * to serve in Logs. They then run the tested function and compare what the fake recorded or what
 * went to standard output.
 */
#include "mandelbrot/shader_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fake_gl.h"
#include "mandelbrot/mandelbrot_set.h"

namespace {

using testing::ElementsAre;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

std::vector<unsigned char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The numbers follow creation order: program 1, vertex shader 2, fragment shader 3. Deleting a
// shader while it is attached only flags it, so the link that follows can still use both.
TEST(InitShader, BuildsTheProgramInOrderAndFlagsShadersForDeletionBeforeLinking) {
  FakeGl gl;
  TMandelBrotSet view;
  view.InitShader();
  EXPECT_EQ(view.ProgramObject, 1);
  EXPECT_EQ(view.VertexShader, 2);
  EXPECT_EQ(view.FragmentShader, 3);
  EXPECT_THAT(gl.Calls,
              ElementsAre("CreateProgram", "CreateShader vertex", "CreateShader fragment",
                          "ShaderSource 2 count 1", "ShaderSource 3 count 1", "Compile 2",
                          "GetLogLength 2", "Compile 3", "GetLogLength 3", "Attach 1 2",
                          "Attach 1 3", "Delete 2", "Delete 3", "Link 1", "GetLogLength 1"));
  EXPECT_EQ(gl.Sources[2], view.GetVertexShader());
  EXPECT_EQ(gl.Sources[3], view.GetFragmentShader());
}

// The logs are keyed by those same object numbers. Each length counts a closing zero byte, so
// "vertex" has 7. The program's log ends in its own newline and the report adds another, hence the
// blank line at the end.
TEST(InitShader, ReportsDriverMessagesVertexThenFragmentThenProgram) {
  FakeGl gl;
  gl.Logs[1] = {9, Bytes("linked.\n")};
  gl.Logs[2] = {7, Bytes("vertex")};
  gl.Logs[3] = {9, Bytes("fragment")};
  CaptureStdout();
  TMandelBrotSet().InitShader();
  EXPECT_EQ(GetCapturedStdout(),
            "Shader object '2': vertex\nShader object '3': fragment\n"
            "Shader object '1': linked.\n\n");
}

TEST(InitShader, TakesTheShaderTextsOfADerivedView) {
  struct OtherView : TMandelBrotSet {
    std::string_view GetVertexShader() const override { return "void main() {}"; }
    std::string_view GetFragmentShader() const override { return "void main() { }"; }
  };
  FakeGl gl;
  OtherView().InitShader();
  EXPECT_EQ(gl.Sources[2], "void main() {}");
  EXPECT_EQ(gl.Sources[3], "void main() { }");
}

// Length is what the fake reports as the log's size and Bytes is what it delivers, kept apart so
// that a case can make the two disagree.
struct LogCase {
  const char* Name;
  GLint Length;
  std::vector<unsigned char> Bytes;
  std::string Want;
};

// The embedded zero case has length 8, yet only "ok" is printed: the text ends at the first zero,
// not at the reported length.
TEST(ReportInfoLog, WritesTheHeaderAndTheLogUpToItsZeroByte) {
  const std::vector<unsigned char> highBytes = {'a', 0x80, 0xE9, 0xFF, 'z', 0};
  for (const LogCase& c : {
           LogCase{"length 0 writes nothing", 0, {}, ""},
           LogCase{"negative length writes nothing", -5, {}, ""},
           LogCase{"length 1 is the zero byte alone", 1, {0}, "Shader object '7': \n"},
           LogCase{"plain message", 12, Bytes("0:1: error\n"), "Shader object '7': 0:1: error\n\n"},
           LogCase{"bytes 128-255 pass unchanged", 6, highBytes,
                   "Shader object '7': a\x80\xE9\xFFz\n"},
           LogCase{"stops at an embedded zero",
                   8,
                   {'o', 'k', 0, 'j', 'u', 'n', 'k', 0},
                   "Shader object '7': ok\n"},
           LogCase{"a log without its zero byte is written whole", 3, Bytes("abc"),
                   "Shader object '7': abc\n"},
       }) {
    FakeGl gl;
    gl.Logs[7] = {c.Length, c.Bytes};
    CaptureStdout();
    ReportInfoLog(7);
    EXPECT_EQ(GetCapturedStdout(), c.Want) << c.Name;
  }
}

// Plain char may be signed, in which case 0xE9 would compare as -23, so the check casts back to
// unsigned char.
TEST(BytesToString, EveryByteValueBecomesOneCharacter) {
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  const std::string text = BytesToString(all);
  ASSERT_EQ(text.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(text[i]), i);
}

class ShaderSourceFile : public testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Opening it truncates the file, so a later case replaces an earlier
    // one.
    std::ofstream(Path, std::ios::binary) << bytes;
    return Path;
  }
  void TearDown() override { std::filesystem::remove(Path); }
  const std::string Path = testing::TempDir() + "shader_source_test.txt";
};

TEST_F(ShaderSourceFile, LoadsTheFileOnlyWhenTheSourceIsEmpty) {
  struct Case {
    const char* Name;
    std::string FileBytes;
    std::string Want;
  };
  // Marked text is decoded and each character cut to its low byte: E2 82 AC is U+20AC and becomes
  // AC. The UTF-16 texts need the explicit length 8, since they contain zero bytes.
  for (const Case& c : {
           Case{"plain bytes, one character each", "void main() {}\xE9", "void main() {}\xE9"},
           Case{"UTF-8 with its mark", "\xEF\xBB\xBFok \xC3\xA9 \xE2\x82\xAC", "ok \xE9 \xAC"},
           Case{"UTF-16 big-endian", std::string("\xFE\xFF\0o\0k\x20\xAC", 8), "ok\xAC"},
           Case{"UTF-16 little-endian", std::string("\xFF\xFEo\0k\0\xAC\x20", 8), "ok\xAC"},
       }) {
    FakeGl gl;
    SetShaderSource(Write(c.FileBytes), 5, "");
    EXPECT_EQ(gl.Sources[5], c.Want) << c.Name;
  }
}

TEST_F(ShaderSourceFile, AGivenSourceWinsOverThePath) {
  FakeGl gl;
  SetShaderSource(Write("from the file"), 5, "given");
  EXPECT_EQ(gl.Sources[5], "given");
}

// Covers a missing file, an empty path, an empty file and one holding just the UTF-8 mark. They
// share one fake, so a call from any of them would show up in Calls.
TEST_F(ShaderSourceFile, NothingReachesOpenGLForAnUnreadableFileOrAnEmptyText) {
  FakeGl gl;
  CaptureStdout();
  SetShaderSource("/nonexistent/shader.frag", 5, "");
  SetShaderSource("", 5, "");
  SetShaderSource(Write(""), 5, "");
  SetShaderSource(Write("\xEF\xBB\xBF"), 5, "");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_TRUE(gl.Calls.empty());
}

}  // namespace
