// A whole xboard session as an interface holds it: greeting and features,
// a new game with its time control, moves in SAN and coordinate form,
// the engine's replies, force mode, take-backs, a set-up position, pings
// answered in order around a search, move-now, and the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using namespace std::chrono_literals;

// The half-moves of a game-history file, slot by slot, without padding.
std::vector<std::string> Slots(const std::string& file) {
  std::vector<std::string> slots;
  for (size_t at = 0; at + 10 <= file.size(); at += 10) {
    const std::string slot = file.substr(at, 10);
    const size_t first = slot.find_first_not_of(' ');
    slots.push_back(first < 9 ? slot.substr(first, 9 - first) : "");
  }
  return slots;
}

TEST(ProtocolSession, WholeTranscript) {
  e2e::Session s;
  const auto send = [&s](std::initializer_list<const char*> lines) {
    for (const char* line : lines) ASSERT_TRUE(s.Send(line)) << line;
  };

  send({"xboard", "protover 2"});
  ASSERT_TRUE(s.WaitFor("feature done=1\n"));
  // Pondering off keeps the engine idle between its moves, so every line
  // below reaches it the same way.
  send({"new", "easy", "level 40 5 0", "time 30000", "otim 30000"});
  // 1. e4 f6 2. Qh5+ in force mode; black then has only g6, and after
  // 3. Qxg6+ only hxg6, so the engine's replies are known.
  send({"force", "e2e4", "f6", "Qh5+", "go"});
  ASSERT_TRUE(s.WaitFor("move g6\n"));
  send({"ping 1", "Qxg6+"});
  ASSERT_TRUE(s.WaitFor("move hxg6\n"));

  // 4. d4: a real search, cut short by "?"; the ping that comes in the
  // middle of it is answered after the move.
  send({"d2d4", "ping 2", "?"});
  const e2e::Match searched = s.WaitForRegex("move [^\n]+\npong 2\n", 60s);
  ASSERT_TRUE(searched);
  std::smatch reply;
  ASSERT_TRUE(std::regex_search(searched.seen, reply, std::regex("move ([^\n]+)\n")));
  const std::string black_move = reply[1];

  // Back to just after 4. d4, then to just after 3. Qxg6+: black's only
  // move there is hxg6 again.
  send({"force", "undo", "remove", "go"});
  ASSERT_TRUE(s.WaitFor("move hxg6\n"));

  // A set-up position with black to move and one legal move; "?" while
  // idle does nothing.
  send({"setboard k7/8/2K5/8/8/8/1R6/8 b - - 0 1", "ping 3", "go"});
  ASSERT_TRUE(s.WaitFor("move Ka7\n"));
  send({"?", "ping 4", "quit"});
  EXPECT_EQ(s.WaitExit(), 0);

  const std::string& out = s.Output();
  const size_t start = out.find("\ntellicsnoalias kibitz");
  ASSERT_NE(start, std::string::npos) << out;
  EXPECT_EQ(out.substr(start),
            "\ntellicsnoalias kibitz Hello from Tamrik v23.1 ZW! (1 cpu)\n"
            "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
            "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
            "feature myname=\"Tamrik-23.1 ZW\" name=1\n"
            "feature playother=1 colors=0\n"
            "feature variants=\"normal,nocastle\"\n"
            "feature done=1\n"
            "tellicsnoalias set 1 Tamrik v23.1 ZW (1 cpu)\n"
            "move g6\n"
            "pong 1\n"
            "move hxg6\n"
            "move " + black_move + "\n"
            "pong 2\n"
            // undo: black to move at move 4; remove: black to move at
            // move 3; each counts white's moves still to play to move 40.
            "NOTICE: 36 moves to next time control\n"
            "NOTICE: 37 moves to next time control\n"
            "move hxg6\n"
            "pong 3\n"
            "move Ka7\n"
            "pong 4\n");

  // The set-up restarted the record at move 1 with white's pass; the
  // slots after it still hold the earlier game, take-backs rewrite none.
  EXPECT_EQ(Slots(s.File("game.001")),
            (std::vector<std::string>{"pass", "Ka7", "Qh5+", "g6", "Qxg6+", "hxg6", "d4", black_move}));
}

}  // namespace
