// The shipped help file against the command table: every command word the
// program knows reaches a topic of its own, the way the "help" command
// searches the file (the first line beginning with '<' that contains the
// typed word).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"

namespace {

std::vector<std::string> HelpLines() {
  std::ifstream file(TAMRIK_TEST_DATA "/../../tamrik.hlp");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The names a topic line lists between its '<' and '>'.
std::set<std::string> TopicNames(const std::string& line) {
  std::istringstream names(line.substr(1, line.find('>') - 1));
  std::set<std::string> result;
  for (std::string name; names >> name;) result.insert(name);
  return result;
}

TEST(HelpFile, LinesFitTheReader) {
  const auto lines = HelpLines();
  ASSERT_FALSE(lines.empty()) << "tamrik.hlp is missing from the repository root";
  for (const auto& line : lines) EXPECT_LE(line.size(), 127u) << line;
  // Every topic closes before the next one opens, and the file ends closed.
  bool open = false;
  for (const auto& line : lines) {
    if (line == "<end>") {
      EXPECT_TRUE(open) << "an <end> without a topic";
      open = false;
    } else if (line[0] == '<') {
      EXPECT_FALSE(open) << line << " opens inside another topic";
      open = true;
    }
  }
  EXPECT_FALSE(open);
}

// "help" alone shows the first topic; it must fit one page, or the pager
// would take the next command line as its <return>.
TEST(HelpFile, OverviewFitsOnePage) {
  const auto lines = HelpLines();
  size_t end = 0;
  while (end < lines.size() && lines[end] != "<end>") end++;
  ASSERT_LT(end, lines.size());
  EXPECT_LT(end, 23u);
}

TEST(HelpFile, EveryCommandWordFindsItsOwnTopic) {
  const auto lines = HelpLines();
  ASSERT_FALSE(lines.empty());
  for (int i = 0; i < command_table_size; i++) {
    const std::string word = command_table[i].word;
    size_t at = 0;
    while (at < lines.size() && !(lines[at][0] == '<' && lines[at].find(word) != std::string::npos)) at++;
    ASSERT_LT(at, lines.size()) << "no topic for \"" << word << "\"";
    EXPECT_TRUE(TopicNames(lines[at]).count(word))
        << "\"help " << word << "\" reaches the topic " << lines[at];
    ASSERT_LT(at + 1, lines.size());
    EXPECT_NE(lines[at + 1], "<end>") << "the topic of \"" << word << "\" is empty";
  }
}

}  // namespace
