// The README gives the two commands that set everything up on a new machine, one that runs the
// viewer and one that runs its tests, and CI's new-machine check runs exactly those commands.
#include "doc_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The lines of the first ```sh block in the README's "Get it" section: the build from source.
std::vector<std::string> FirstBuildCommands() {
  const auto section = doc_text::Section(doc_text::Lines(SOURCE_DIR "/README.md"), "## Get it",
                                         doc_text::IsMarkdownHeading);
  auto begin = std::find(section.begin(), section.end(), "```sh");
  if (begin == section.end()) return {};
  return {begin + 1, std::find(begin + 1, section.end(), "```")};
}

// Lines of a shell script that are not comments.
std::vector<std::string> ScriptCode(const std::string& path) {
  std::vector<std::string> code;
  for (const std::string& line : doc_text::Lines(path)) {
    const auto text = line.find_first_not_of(' ');
    if (text != std::string::npos && line[text] != '#') code.push_back(line);
  }
  return code;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(start + " "); });
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    const auto at = line.find(text);
    return at != std::string::npos &&
           (at + text.size() == line.size() ||
            !std::isalnum(static_cast<unsigned char>(line[at + text.size()])));
  });
}

TEST(ReadmeCommands, TheFirstBuildBlockNamesEachCommandThatCiRuns) {
  const auto readme = FirstBuildCommands();
  ASSERT_FALSE(readme.empty()) << "no ```sh block in the README's \"## Get it\"";
  const auto ci = ScriptCode(SOURCE_DIR "/tools/fresh-debian");
  for (const char* command : {"make run", "make test"}) {
    EXPECT_TRUE(AnyStartsWith(readme, command))
        << "the README's first build block lacks " << command;
    // It runs each in the project folder of the new root: cd ... && make ...
    EXPECT_TRUE(AnyContains(ci, std::string("&& ") + command))
        << "tools/fresh-debian does not run " << command;
  }
  EXPECT_TRUE(AnyStartsWith(readme, "make check")) << "the seconds-long loop";
}

}  // namespace
