// The controls are written for users in three places: the README, the manual page and the
// Windows zip's README. They must say the same thing.
#include "doc_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using doc_text::Lines;
using doc_text::Section;
using Controls = std::vector<std::pair<std::string, std::string>>;

// Lower case, single spaces, no surrounding spaces or closing full stop.
std::string Normal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

// | input | effect | rows, without the header and its rule.
Controls FromMarkdown(const std::string& path) {
  Controls controls;
  for (const std::string& line : Section(Lines(path), "## Controls", doc_text::IsMarkdownHeading)) {
    if (!line.starts_with("| ") || line.starts_with("| input ")) continue;
    std::istringstream cells(line.substr(1));
    std::string input, effect;
    std::getline(cells, input, '|');
    std::getline(cells, effect, '|');
    controls.emplace_back(Normal(input), Normal(effect));
  }
  return controls;
}

// .TP / .B input / effect lines, up to the next request.
Controls FromManualPage(const std::string& path) {
  Controls controls;
  const auto section = Section(Lines(path), ".SH CONTROLS",
                               [](const std::string& l) { return l.starts_with(".SH"); });
  for (auto line = section.begin(); line != section.end(); ++line) {
    if (!line->starts_with(".B ")) continue;
    std::string effect;
    for (auto text = line + 1; text != section.end() && !text->starts_with("."); ++text)
      effect += " " + *text;
    controls.emplace_back(Normal(line->substr(3)), Normal(effect));
  }
  return controls;
}

// Indented lines of two columns, the input and the effect parted by at least two spaces.
Controls FromPlainText(const std::string& path) {
  Controls controls;
  for (const std::string& line : Section(Lines(path), "Controls", [](const std::string& l) {
         return !l.empty() && !l.starts_with(" ") && !l.starts_with("-");
       })) {
    if (!line.starts_with("  ")) continue;
    const std::size_t gap = line.find("  ", 2);
    if (gap == std::string::npos) continue;
    controls.emplace_back(Normal(line.substr(0, gap)), Normal(line.substr(gap)));
  }
  return controls;
}

TEST(ControlsText, TheReadmeTheManualPageAndTheWindowsReadmeAgree) {
  const Controls readme = FromMarkdown(SOURCE_DIR "/README.md");
  ASSERT_EQ(readme.size(), 5u) << "left click, right click, tap, long press, quit";
  EXPECT_EQ(FromManualPage(SOURCE_DIR "/docs/mandelbrot-viewer.1.in"), readme);
  EXPECT_EQ(FromPlainText(SOURCE_DIR "/desktop/windows/README.txt"), readme);
}

}  // namespace
