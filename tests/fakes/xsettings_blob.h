#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The _XSETTINGS_SETTINGS property as an X settings manager (xsettingsd, xfsettingsd,
// gsd-xsettings) writes it: a header, then each setting with its type, padded name, serial and
// value, numbers in the byte order the first byte names.
class XSettingsBlob {
 public:
  explicit XSettingsBlob(bool mostSignificantFirst = false)
      : MostSignificantFirst(mostSignificantFirst) {}

  XSettingsBlob& Integer(std::string_view name, std::int32_t value) {
    Head(0, name);
    Number(static_cast<std::uint32_t>(value), 4);
    return *this;
  }

  XSettingsBlob& String(std::string_view name, std::string_view value) {
    Head(1, name);
    Number(static_cast<std::uint32_t>(value.size()), 4);
    Padded(value);
    return *this;
  }

  XSettingsBlob& Colour(std::string_view name) {
    Head(2, name);
    for (int channel = 0; channel < 4; ++channel) Number(0xffff, 2);
    return *this;
  }

  // The whole property: byte order, three unused bytes, serial, count, then the settings.
  std::vector<unsigned char> Bytes() const {
    XSettingsBlob header(MostSignificantFirst);
    header.Data = {static_cast<unsigned char>(MostSignificantFirst ? 1 : 0), 0, 0, 0};
    header.Number(7, 4);
    header.Number(Count, 4);
    header.Data.insert(header.Data.end(), Data.begin(), Data.end());
    return header.Data;
  }

 private:
  void Head(unsigned char type, std::string_view name) {
    ++Count;
    Data.push_back(type);
    Data.push_back(0);
    Number(static_cast<std::uint32_t>(name.size()), 2);
    Padded(name);
    Number(Count, 4);  // the serial of its last change
  }

  void Number(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (MostSignificantFirst ? size - 1 - i : i);
      Data.push_back(static_cast<unsigned char>(value >> shift));
    }
  }

  void Padded(std::string_view text) {
    Data.insert(Data.end(), text.begin(), text.end());
    while (Data.size() % 4 != 0) Data.push_back(0);
  }

  bool MostSignificantFirst;
  std::uint32_t Count = 0;
  std::vector<unsigned char> Data;
};
