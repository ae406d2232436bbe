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

// The lines "help" shows for a word, found the way the command finds them:
// "help" alone from the first line, "help <word>" from the line after the
// first line beginning with '<' that holds the word; up to "<end>".
std::vector<std::string> Shown(const std::vector<std::string>& lines, const std::string& word) {
  size_t at = 0;
  if (!word.empty()) {
    while (at < lines.size() && !(lines[at][0] == '<' && lines[at].find(word) != std::string::npos)) at++;
    at++;
  }
  std::vector<std::string> shown;
  for (; at < lines.size() && lines[at] != "<end>"; at++) shown.push_back(lines[at]);
  return shown;
}

// "help" alone starts at the first line, and "help end" right after the
// first "<end>" (the first line beginning with '<' that holds "end"): both
// texts have no topic line. Every other text follows its topic line.
TEST(HelpFile, LinesFitTheReader) {
  const auto lines = HelpLines();
  ASSERT_FALSE(lines.empty()) << "tamrik.hlp is missing from the repository root";
  for (const auto& line : lines) EXPECT_LE(line.size(), 127u) << line;
  bool open = true;   // the overview
  int ends = 0;
  for (const auto& line : lines) {
    if (line == "<end>") {
      EXPECT_TRUE(open) << "an <end> without a topic";
      open = ++ends == 1;   // the text of "help end" follows the first
    } else if (line[0] == '<') {
      EXPECT_FALSE(open) << line << " opens inside another topic";
      open = true;
    }
  }
  EXPECT_FALSE(open);
}

// No text that "help" shows holds a raw topic line.
TEST(HelpFile, NoShownTextHoldsATopicLine) {
  const auto lines = HelpLines();
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> words = {""};
  for (int i = 0; i < command_table_size; i++) words.push_back(command_table[i].word);
  for (const auto& word : words)
    for (const auto& line : Shown(lines, word)) EXPECT_NE(line[0], '<') << "\"help " << word << "\" shows " << line;
}

// What the help says must be typed whole is what the command table does,
// and every word that must be typed whole says so in its help.
TEST(HelpFile, WholeWordClaimsMatchTheCommandTable) {
  const auto lines = HelpLines();
  ASSERT_FALSE(lines.empty());
  // A word may have several entries ("white"); only one that lets an
  // abbreviation through makes it abbreviable.
  const auto whole_only = [](const std::string& word) {
    bool found = false;
    for (int i = 0; i < command_table_size; i++) {
      const CommandEntry& entry = command_table[i];
      if (word != entry.word || entry.match == kMatchSecondCreate || entry.match == kMatchFenLine) continue;
      if (entry.match != kMatchWhole) return false;
      found = true;
    }
    return found;
  };
  const auto joined = [](const std::vector<std::string>& text) {
    std::string all;
    for (const auto& line : text) all += line + "\n";
    return all;
  };
  for (size_t at = 0; at < lines.size(); at++) {
    if (lines[at][0] != '<' || lines[at] == "<end>") continue;
    std::vector<std::string> topic;
    for (size_t next = at + 1; next < lines.size() && lines[next] != "<end>"; next++) topic.push_back(lines[next]);
    const std::string text = joined(topic);
    if (text.find("Must be typed whole.") == std::string::npos) continue;
    for (const auto& name : TopicNames(lines[at])) EXPECT_TRUE(whole_only(name)) << name << " can be shortened";
  }
  for (int i = 0; i < command_table_size; i++) {
    const std::string word = command_table[i].word;
    if (!whole_only(word)) continue;
    const std::string text = joined(Shown(lines, word));
    EXPECT_NE(text.find("typed whole"), std::string::npos) << "\"help " << word << "\" does not say it is typed whole";
  }
  // The overview's list of words that must be typed whole.
  const std::string overview = joined(Shown(lines, ""));
  const size_t list = overview.find("must be typed whole (");
  ASSERT_NE(list, std::string::npos);
  std::istringstream names(overview.substr(list + 21, overview.find(')', list) - list - 21));
  for (std::string name; std::getline(names, name, ',');) {
    while (!name.empty() && (name[0] == ' ' || name.back() == '.')) name.erase(name[0] == ' ' ? 0 : name.size() - 1, 1);
    if (!name.empty()) {
      EXPECT_TRUE(whole_only(name)) << name << " is listed as typed whole";
    }
  }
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
