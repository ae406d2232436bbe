// Random command sessions: the time, limit and number commands with
// numbers at and beyond every edge (signed limits, 64-bit limits, time
// texts, decimals, no number at all), in the console and in protocol
// mode, with short searches in between that read the clocks and limits
// the commands left. Built with the undefined-behaviour sanitizer (as CI
// does) a signed overflow ends the program, and the session fails; in
// every build it must end with status 0 and print no sanitizer report.
// TAMRIK_FUZZ_SEED repeats a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

constexpr int kSessions = 24;
constexpr int kCommandsPerSession = 30;

const char* const kNumbers[] = {
    "0",          "1",           "-1",          "2",          "59",          "60",
    "999",        "1000",        "3600",        "35791395",   "99999999",    "2147483647",
    "-2147483648", "2147483648", "99999999999", "9223372036854775807", "-9223372036854775808",
    "99999999999999999999", "abc", "1:2:3", "99999:99999:99999", "0.5", "-0.5", "1e9", "nan", "",
};

// %n is replaced by a number of the list above.
const char* const kCommands[] = {
    "level %n %n %n", "level %n %n:%n %n", "st %n",     "sd %n",        "depth %n",     "sn %n",
    "time %n",        "otim %n",           "otime %n",  "timeleft %n %n", "settc %n %n %n %n", "operator %n",
    "surplus %n",     "usage %n",          "timebook %n %n", "mn %n",    "noise %n",     "ponder %n",
    "tt",             "clock",             "scale %n",  "protover %n",  "wild %n",      "e4",
};

std::string Fill(const std::string& pattern, std::mt19937& rng) {
  std::string line;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'n') {
      line += kNumbers[std::uniform_int_distribution<size_t>(0, std::size(kNumbers) - 1)(rng)];
      ++i;
    } else {
      line += pattern[i];
    }
  }
  return line;
}

TEST(CommandFuzz, NumbersAtEveryEdgeNeitherWrapNorEndTheProgram) {
  const char* seed_text = std::getenv("TAMRIK_FUZZ_SEED");
  const unsigned seed = seed_text && *seed_text ? unsigned(std::atoi(seed_text)) : 20261227u;
  std::mt19937 rng(seed);
  SCOPED_TRACE("TAMRIK_FUZZ_SEED=" + std::to_string(seed));
  for (int session = 0; session < kSessions; ++session) {
    std::vector<std::string> lines;
    if (session % 2) lines = {"xboard", "protover 2", "new"};
    // Every search stops at depth 2, whatever time the commands allow.
    lines.push_back("sd 2");
    for (int i = 0; i < kCommandsPerSession; ++i) {
      const std::string pattern = kCommands[std::uniform_int_distribution<size_t>(0, std::size(kCommands) - 1)(rng)];
      if (pattern == "tt") {
        // The clock test reads its times from the next lines.
        lines.push_back("tt");
        lines.push_back(Fill("%n", rng));
        lines.push_back("-1");
        continue;
      }
      lines.push_back(Fill(pattern, rng));
      if (pattern.rfind("sd", 0) == 0 || pattern.rfind("depth", 0) == 0) lines.push_back("sd 2");
      // Now and then a short search reads what the commands set.
      if (std::uniform_int_distribution<int>(0, 7)(rng) == 0) {
        lines.push_back("go");
        lines.push_back("force");
      }
    }
    lines.push_back("quit");
    const auto run = e2e::RunBatch(lines, e2e::Options().Timeout(120s));
    std::string session_text;
    for (const std::string& line : lines) session_text += line + "\n";
    EXPECT_EQ(run.status, 0) << "session " << session << ":\n" << session_text << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("runtime error"))) << "session " << session << ":\n" << session_text;
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
