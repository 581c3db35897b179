/*
 * Checks how the scale of a window is worked out from three desktop sources: the GDK_SCALE text,
 * the XSETTINGS bytes and the X resource text. Each source has a parser with its own table of
 * cases, where an empty optional means the source has no say; the two text parsers give 0 for a
 * value that is there but cannot be read. The chain test passes the parsers' results to
 * DesktopScale, whose choice between sources rests on that difference. The last test turns units
 * into pixels at a given scale.
 */
#include "platform/desktop_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "xsettings_blob.h"

namespace platform {
namespace {

constexpr const char* WindowScale = "Gdk/WindowScalingFactor";

struct SettingsCase {
  const char* What;
  std::vector<unsigned char> Bytes;
  std::optional<double> Expected;
};

// Works on its own copy, so the caller's blob stays whole for other cases. The blob must not be
// empty: pop_back on an empty vector is undefined.
std::vector<unsigned char> WithoutLastByte(std::vector<unsigned char> bytes) {
  bytes.pop_back();
  return bytes;
}

// The count in the header (bytes 8 to 11, least significant first) raised by one.
std::vector<unsigned char> WithOneSettingMoreCounted(std::vector<unsigned char> bytes) {
  // Only the lowest byte is raised, with no carry: 1 becomes 2, but 255 would wrap to 0. The blob
  // must be written least significant byte first, or this would be the count's highest byte.
  ++bytes[8];
  return bytes;
}

// The blob with its first byte, which names the byte order, set.
std::vector<unsigned char> WithByteOrder(unsigned char order, std::vector<unsigned char> bytes) {
  // The other fields keep the order they were written in, so this marker is the one thing wrong
  // with the blob.
  bytes[0] = order;
  return bytes;
}

TEST(XSettingsWindowScale, IsReadFromEitherByteOrderPastOtherSettingsAndNotFromBrokenBlobs) {
  // The wanted setting comes fourth, so the reader must step over a string, a colour and an
  // integer to reach it. Another follows it, so cutting off the last byte leaves the wanted value
  // whole, and the reader must still give nothing.
  const auto desktop = XSettingsBlob()
                           .String("Net/ThemeName", "Adwaita-dark")
                           .Colour("Gtk/ColorPalette")
                           .Integer("Xft/DPI", 196608)
                           .Integer(WindowScale, 3)
                           .Integer("Gdk/UnscaledDPI", 98304)
                           .Bytes();
  const auto scaleTwo = XSettingsBlob().Integer(WindowScale, 2).Bytes();
  // Broken blobs give no value at all, not what could be read up to the fault. The first blob with
  // byte order 2 counts no settings and would give nothing anyway, so the second carries a real
  // one to show that the marker itself is refused. A setting of unknown type has no known length,
  // so what follows it cannot be found.
  const SettingsCase cases[] = {
      // Written out by hand, so that the reader is checked against the format, not the builder.
      {"by hand",
       {0,   0,   0,   0,   1,   0,   0,   0,   1,   0,   0,   0,  // LSB, serial 1, 1 setting
        0,   0,   23,  0,   'G', 'd', 'k', '/', 'W', 'i', 'n', 'd',
        'o', 'w',  // integer, name of 23
        'S', 'c', 'a', 'l', 'i', 'n', 'g', 'F', 'a', 'c', 't', 'o',
        'r', 0,                                 // padded to 24
        5,   0,   0,   0,   2,   0,   0,   0},  // serial 5, value 2
       2},
      {"least significant byte first", scaleTwo, 2},
      {"most significant byte first", XSettingsBlob(true).Integer(WindowScale, 2).Bytes(), 2},
      {"among a desktop's settings", desktop, 3},
      {"negative", XSettingsBlob().Integer(WindowScale, -2).Bytes(), -2},
      {"no such setting", XSettingsBlob().Integer("Xft/DPI", 196608).Bytes(), std::nullopt},
      {"not an integer", XSettingsBlob().String(WindowScale, "2").Bytes(), std::nullopt},
      {"no settings", XSettingsBlob().Bytes(), std::nullopt},
      {"empty", {}, std::nullopt},
      {"cut short", WithoutLastByte(desktop), std::nullopt},
      {"more counted than there are",
       WithOneSettingMoreCounted(XSettingsBlob().Integer("Xft/DPI", 1).Bytes()), std::nullopt},
      {"unknown byte order", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"unknown byte order, with the setting", WithByteOrder(2, scaleTwo), std::nullopt},
      {"unknown type before it",
       {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 0, 1, 0, 'x', 0, 0, 0, 0, 0, 0, 0},
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(XSettingsWindowScale(c.Bytes), c.Expected) << c.What;
}

// The name must match in full, and a line whose value is not wholly a number gives 0, not an empty
// optional. Nothing is held to a range here: 144 gives 144 / 96 = 1.5, and -5 stays negative.
TEST(XftDpiScale, IsTheXftDpiLineOver96) {
  const struct {
    std::string Resources;
    std::optional<double> Expected;
  } cases[] = {
      {"Xft.dpi:\t192\n", 2},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hintstyle:\thintslight\n", 1.5},
      {"Xft.dpi : 120", 1.25},
      {"Xft.dpi:\t192\nXft.dpi:\t144\n", 1.5},  // the later line wins, as in X's database
      {"Xft.dpi:\t-5\n", -5.0 / 96},
      {"Xft.dpi:\tlarge\n", 0},
      {"Xft.dpi:\t192 dpi\n", 0},
      {"Xft.dpi:\n", 0},
      {"", std::nullopt},
      {"Xft.antialias:\t1\nXft.hinting:\t1\n", std::nullopt},
      {"Xft.dpix:\t192\nXTerm*dpi:\t192\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(XftDpiScale(c.Resources), c.Expected) << c.Resources;
}

// Unset and empty both leave the choice to the next source. Text that is not wholly an integer
// gives 0, which still counts as set.
TEST(GdkScale, IsAWholeNumberWhenSet) {
  EXPECT_EQ(GdkScale(nullptr), std::nullopt);
  EXPECT_EQ(GdkScale(""), std::nullopt);
  EXPECT_EQ(GdkScale("2"), 2);
  EXPECT_EQ(GdkScale("-1"), -1);
  for (const char* nonsense : {"x", "1.5", " 2", "2x"})
    EXPECT_EQ(GdkScale(nonsense), 0) << nonsense;
}

// The whole chain from what the desktop says to the scale the window gets.
TEST(DesktopScale, GdkScaleThenTheSettingsManagerThenXftDpiHeldBetweenOneAndFour) {
  const auto scaleTwo = XSettingsBlob().Integer(WindowScale, 2).Bytes();
  const auto scaleOne = XSettingsBlob().Integer(WindowScale, 1).Bytes();
  // A settings manager that runs but names no scale must not block the resources: with 192 dpi the
  // result is 2.
  const auto noScale = XSettingsBlob().String("Net/ThemeName", "Adwaita").Bytes();
  // The first source with a value decides, and only then is the result held to the range: 72 dpi
  // is 0.75 and becomes 1, 960 dpi is 10 and becomes 4. An infinite dpi gives 1, not the upper
  // limit.
  const struct {
    const char* GdkScaleVariable;
    std::vector<unsigned char> Settings;
    std::string Resources;
    double Expected;
  } cases[] = {
      {nullptr, {}, "", 1},
      {nullptr, {}, "Xft.dpi:\t96\n", 1},
      {nullptr, {}, "Xft.dpi:\t192\n", 2},
      {nullptr, {}, "Xft.dpi:\t144\n", 1.5},
      {nullptr, {}, "Xft.dpi:\t72\n", 1},
      {nullptr, {}, "Xft.dpi:\t960\n", 4},
      {nullptr, {}, "Xft.dpi:\t-5\n", 1},
      {nullptr, {}, "Xft.dpi:\tinf\n", 1},
      {nullptr, {}, "Xft.dpi:\tnan\n", 1},
      {nullptr, {}, "Xft.dpi:\tbig\n", 1},
      {"2", {}, "", 2},
      {"x", {}, "", 1},
      {"x", scaleTwo, "Xft.dpi:\t192\n", 1},  // set, so it decides, as in GTK
      {"0", {}, "Xft.dpi:\t192\n", 1},
      {"9", {}, "", 4},
      {"1", scaleTwo, "Xft.dpi:\t192\n", 1},  // how a user asks for scale 1
      {"3", scaleTwo, "", 3},
      {nullptr, scaleTwo, "", 2},
      {nullptr, scaleTwo, "Xft.dpi:\t144\n", 2},
      {nullptr, scaleOne, "Xft.dpi:\t192\n", 1},
      {nullptr, noScale, "Xft.dpi:\t192\n", 2},
  };
  // A null variable is replaced in the message because streaming a null char pointer is undefined.
  for (const auto& c : cases)
    EXPECT_EQ(DesktopScale(GdkScale(c.GdkScaleVariable), XSettingsWindowScale(c.Settings),
                           XftDpiScale(c.Resources)),
              c.Expected)
        << "GDK_SCALE=" << (c.GdkScaleVariable ? c.GdkScaleVariable : "(unset)") << ", "
        << (c.Settings.empty() ? "no settings manager" : "a settings manager") << ", resources "
        << c.Resources;
}

// Rounding shows at the odd scales: 800 * 100 / 96 is 833.33 and gives 833, while 800 * 101 / 96
// is 841.67 and gives 842, where cutting off the fraction would give 841.
TEST(ScaledSize, IsTheNearestWholePixel) {
  const struct {
    int Units;
    double Scale;
    int Pixels;
  } cases[] = {{800, 1, 800},          {600, 1, 600},     {800, 2, 1600},
               {600, 1.5, 900},        {800, 1.25, 1000}, {800, 100.0 / 96, 833},
               {600, 100.0 / 96, 625}, {600, 4, 2400},    {800, 101.0 / 96, 842}};
  for (const auto& c : cases) EXPECT_EQ(ScaledSize(c.Units, c.Scale), c.Pixels) << c.Scale;
}

}  // namespace
}  // namespace platform
