// The help file shipped at the repository root, read by the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string ShippedHelpFile() { return e2e::ReadFile(TAMRIK_TEST_DATA "/../../tamrik.hlp"); }

struct TopicCase {
  const char* topic;
  const char* shown;      // a line of the topic's text
  const char* not_shown;  // text of a neighbouring topic
};

// Words that begin other command words, and a family topic, reach the
// right text.
const TopicCase kTopics[] = {
    {"book", "book create <file.pgn> <maxply>", "weights used to rank book moves"},
    {"bookw", "weights used to rank book moves", "book create"},
    {"st", "Search a fixed time per move.", "Limit each search"},
    {"mt", "Set the number of search threads", "Parallel search settings"},
    {"smpmt", "Set the number of search threads", "Parallel search settings"},
    {"annotateh", "\"annotateh\" HTML", "Run the fixed benchmark"},
    {"bench+2", "Run the fixed benchmark", "annotate"},
    {"time", "sets the program's own clock", "Set both clocks"},
    {"quit", "leaves the program", "Search a fixed time"},
    // "end" reaches the text right after the overview; "help" its own.
    {"end", "\"end\" or \"quit\" saves the book learning", "help [command]"},
    {"help", "help [command]", "getting started"},
};

TEST(HelpFile, ShippedTopicsShowTheirOwnText) {
  const std::string help = ShippedHelpFile();
  ASSERT_FALSE(help.empty());
  for (const auto& c : kTopics) {
    const auto run = e2e::RunBatch({std::string("help ") + c.topic, "quit"},
                                   e2e::Options().File("tamrik.hlp", help));
    EXPECT_THAT(run.out, HasSubstr(c.shown)) << "help " << c.topic;
    EXPECT_THAT(run.out, Not(HasSubstr(c.not_shown))) << "help " << c.topic;
    EXPECT_THAT(run.out, Not(HasSubstr("Sorry, no help"))) << "help " << c.topic;
  }
}

TEST(HelpFile, HelpAloneShowsTheOverviewWithoutPaging) {
  const auto run = e2e::RunBatch({"help", "quit"}, e2e::Options().File("tamrik.hlp", ShippedHelpFile()));
  EXPECT_THAT(run.out, HasSubstr("Tamrik, a chess engine: getting started\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("<help")));
  EXPECT_THAT(run.out, HasSubstr("\"help <command>\""));
  EXPECT_THAT(run.out, Not(HasSubstr("<return> for more")));
  // The overview's end closes it: the next topic is not shown.
  EXPECT_THAT(run.out, Not(HasSubstr("Ending the program")));
  EXPECT_EQ(run.status, 0);
}

}  // namespace
