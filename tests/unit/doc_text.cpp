/*
 * Loads a text file as lines and copies out those between a heading and the section's end,
 * reporting failures without stopping the caller.
 */
#include "doc_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace doc_text {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    // With a carriage return left on, a heading would not compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& heading,
                                 bool (*ends)(const std::string&)) {
  auto begin = std::find(lines.begin(), lines.end(), heading);
  EXPECT_NE(begin, lines.end()) << heading;
  // EXPECT_NE lets the function run on, and begin + 1 would then be undefined.
  if (begin == lines.end()) return {};
  auto end = std::find_if(begin + 1, lines.end(), ends);
  return {begin + 1, end};
}

bool IsMarkdownHeading(const std::string& line) { return line.starts_with("## "); }

}  // namespace doc_text
