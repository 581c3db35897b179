/*
 * Checks the decision whether shaders can be used and what happens when they cannot. VersionNumber
 * turns the driver's version text into a number, ShadersSupported weighs it together with the
 * extension names, and CheckShaderSupport warns and ends the program through the platform on a
 * negative answer. The last test looks at the message box data itself, without showing a box.
 */
#include "app/shader_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "platform/warning_box.h"

namespace {

// The text is cut to three characters before the dots go: "2.1.2" becomes "2.1", then 21, while
// "10.2" becomes "10." and gives 10. Reading stops at the first character that does not fit, so
// "$FG" is hexadecimal F, 15, and "%2" has no binary digit and gives 0.
TEST(VersionNumber, ReadsTheFirstThreeCharactersWithoutDots) {
  struct Case {
    std::string_view Text;
    int Want;
  };
  for (const Case& c : {Case{"2.1.2 NVIDIA 470.256", 21}, Case{"1.5.0", 15}, Case{"3.0", 30},
                        Case{"4.5 (Compatibility Profile) Mesa 22.3.6", 45},
                        Case{"2.0 Mesa 22.3.6", 20}, Case{"1.5 Mesa 22.3.6", 15},
                        Case{" 2.1", 2},  // white space counts toward the three characters
                        Case{"2", 2}, Case{"", 0}, Case{"abc", 0}, Case{"-1.5", -1},
                        Case{"+20", 20}, Case{"$1F", 31}, Case{"$FG", 15}, Case{"%101", 2},
                        Case{"%2", 0}, Case{"10.2", 10}, Case{".4.", 4}}) {
    EXPECT_EQ(VersionNumber(c.Text), c.Want) << '"' << c.Text << '"';
  }
}

// Either condition is enough: 2.0 reads as 20 and passes without the names, while 1.9 reads as 19
// and needs all three.
TEST(ShadersSupported, NeedsAllThreeExtensionNamesOrVersionTwenty) {
  const std::string all =
      "GL_ARB_multitexture GL_ARB_shader_objects GL_ARB_vertex_shader "
      "GL_ARB_fragment_shader GL_EXT_texture3D";
  struct Case {
    const char* Name;
    std::string_view Version;
    std::string Extensions;
    bool Want;
  };
  for (const Case& c : {
           Case{"1.5 with all three names", "1.5.0", all, true},
           Case{"2.0 with none of them", "2.0 Mesa 22.3.6", "GL_ARB_multitexture", true},
           Case{"4.5 compatibility profile", "4.5 (Compatibility Profile) Mesa 22.3.6", "", true},
           Case{"1.5 without the fragment shader", "1.5 Mesa 22.3.6",
                "GL_ARB_shader_objects GL_ARB_vertex_shader", false},
           Case{"1.5 without shader objects", "1.5", "GL_ARB_vertex_shader GL_ARB_fragment_shader",
                false},
           Case{"no context: both texts empty", "", "", false},
           Case{"longer names that begin with the three count (plain substring search)", "1.4",
                "GL_ARB_shader_objects2 GL_ARB_vertex_shader_x GL_ARB_fragment_shader_y", true},
           Case{"1.9 with two of three", "1.9", "GL_ARB_shader_objects GL_ARB_vertex_shader",
                false},
       }) {
    EXPECT_EQ(ShadersSupported(c.Version, c.Extensions), c.Want) << c.Name;
  }
}

// Each padding is 1,048,576 characters long, so the names lie far into the text and must still be
// found.
TEST(ShadersSupported, VeryLongExtensionTexts) {
  const std::string padding(1 << 20, 'x');
  EXPECT_TRUE(ShadersSupported("1.5", padding + " GL_ARB_shader_objects " + padding +
                                          " GL_ARB_vertex_shader GL_ARB_fragment_shader"));
  EXPECT_FALSE(ShadersSupported("1.5", padding + " GL_ARB_shader_objects " + padding));
  EXPECT_EQ(VersionNumber(padding), 0);
}

// With no context the version and extension texts are empty, so support is denied. The fake's End
// throws Ended, which lets the test go on, and the journal proves that the warning came first.
TEST(CheckShaderSupport, WithoutAContextWarnsThenEnds) {
  std::vector<std::string> journal;
  FakePlatform platform(journal);
  EXPECT_THROW(CheckShaderSupport(platform), FakePlatform::Ended);
  EXPECT_THAT(journal,
              testing::ElementsAre("ShowWarning GLSL wird nicht unterst\xC3\xBCtzt.", "End"));
}

TEST(WarningBox, IsAWarningWithTheProgramTitleAndOneOkButton) {
  const char* text = "GLSL wird nicht unterst\xC3\xBCtzt.";
  // A made-up address that is only compared, never dereferenced; this box must not be handed to
  // SDL.
  auto* parent = reinterpret_cast<SDL_Window*>(0x1234);
  const platform::WarningBox box(text, parent);
  EXPECT_EQ(box.Data.flags, static_cast<Uint32>(SDL_MESSAGEBOX_WARNING));
  EXPECT_EQ(box.Data.window, parent);
  EXPECT_STREQ(box.Data.title, "Mandelbrot Viewer");
  EXPECT_STREQ(box.Data.message, text);
  // Stops the test on a wrong count, before buttons[0] is read.
  ASSERT_EQ(box.Data.numbuttons, 1);
  EXPECT_STREQ(box.Data.buttons[0].text, "OK");
  EXPECT_NE(box.Data.buttons[0].flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0u);
}

}  // namespace
