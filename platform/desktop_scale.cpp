#include "platform/desktop_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

constexpr double UnreadableScale = 0;  // a source that is there but says nothing usable
constexpr double MinimumScale = 1;
constexpr double MaximumScale = 4;
constexpr double BaseDpi = 96;  // Xft.dpi at scale 1
constexpr std::string_view WindowScaleSetting = "Gdk/WindowScalingFactor";

// The XSETTINGS blob front to back: numbers in the byte order its first byte names, strings
// padded to four bytes. Every read past its end fails.
class SettingsReader {
 public:
  explicit SettingsReader(std::span<const unsigned char> bytes) : Bytes(bytes) {}

  bool Skip(std::size_t count) {
    if (count > Bytes.size() - At) return false;
    At += count;
    return true;
  }

  std::optional<std::uint32_t> Number(std::size_t size) {
    if (size > Bytes.size() - At) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
      value = value << 8 | Bytes[At + (MostSignificantFirst ? i : size - 1 - i)];
    At += size;
    return value;
  }

  std::optional<std::string_view> Text(std::size_t length) {
    const std::size_t start = At;
    if (!Skip((length + 3) / 4 * 4)) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(Bytes.data() + start), length);
  }

  bool MostSignificantFirst = false;

 private:
  std::span<const unsigned char> Bytes;
  std::size_t At = 0;
};

enum SettingType : std::uint32_t { IntegerSetting = 0, StringSetting = 1, ColourSetting = 2 };

// Skips one setting's value; false when the blob ends first or the type is unknown.
bool SkipValue(SettingsReader& blob, std::uint32_t type) {
  switch (type) {
    case IntegerSetting:
      return blob.Skip(4);
    case StringSetting: {
      const auto length = blob.Number(4);
      return length && blob.Text(*length);
    }
    case ColourSetting:
      return blob.Skip(8);  // red, blue, green, alpha
    default:
      return false;
  }
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text as a number of type T, or nothing.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> GdkScale(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  return WholeNumber<int>(value).value_or(UnreadableScale);
}

std::optional<double> XSettingsWindowScale(std::span<const unsigned char> settings) {
  SettingsReader blob(settings);
  const auto byteOrder = blob.Number(1);
  if (!byteOrder || *byteOrder > 1) return std::nullopt;
  blob.MostSignificantFirst = *byteOrder == 1;
  // Three unused bytes and the serial before the count.
  const auto count = blob.Skip(3 + 4) ? blob.Number(4) : std::nullopt;
  if (!count) return std::nullopt;
  std::optional<double> scale;
  // Read to the end, as GTK does: a blob broken anywhere counts for nothing.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto type = blob.Number(1);
    const auto nameLength = type && blob.Skip(1) ? blob.Number(2) : std::nullopt;
    const auto name = nameLength ? blob.Text(*nameLength) : std::nullopt;
    if (!name || !blob.Skip(4)) return std::nullopt;  // the serial of its last change
    if (*type == IntegerSetting && *name == WindowScaleSetting) {
      const auto value = blob.Number(4);
      if (!value) return std::nullopt;
      scale = static_cast<std::int32_t>(*value);
    } else if (!SkipValue(blob, *type)) {
      return std::nullopt;
    }
  }
  return scale;
}

std::optional<double> XftDpiScale(std::string_view resources) {
  std::optional<double> scale;
  // As in X's resource database, a later line of the same name wins.
  while (!resources.empty()) {
    const std::string_view line = resources.substr(0, resources.find('\n'));
    resources.remove_prefix(std::min(resources.size(), line.size() + 1));
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    const auto dpi = WholeNumber<double>(Trimmed(line.substr(colon + 1)));
    scale = dpi ? *dpi / BaseDpi : UnreadableScale;
  }
  return scale;
}

double DesktopScale(std::optional<double> gdkScale, std::optional<double> xsettingsScale,
                    std::optional<double> xftDpiScale) {
  const std::optional<double> scale = gdkScale         ? gdkScale
                                      : xsettingsScale ? xsettingsScale
                                                       : xftDpiScale;
  if (!scale || !std::isfinite(*scale) || *scale <= 0) return 1;
  return std::clamp(*scale, MinimumScale, MaximumScale);
}

int ScaledSize(int units, double scale) { return static_cast<int>(std::lround(units * scale)); }

}  // namespace platform
