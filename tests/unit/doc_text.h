#pragma once

// Reading the project's documents as lines and sections, for the tests that compare what they say.
#include <string>
#include <vector>

namespace doc_text {

// The file's lines without line ends; an unreadable file fails the calling test.
std::vector<std::string> Lines(const std::string& path);

// The lines after the first one equal to heading, up to the first that ends the section; none,
// and a failure, when there is no such heading.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& heading,
                                 bool (*ends)(const std::string&));

// Markdown: a "## " heading ends a section that began at one.
bool IsMarkdownHeading(const std::string& line);

}  // namespace doc_text
