// A protocol soak: the program plays game after game against a scripted
// opponent that answers after random delays with random legal moves, with
// pondering on, so that ponder hits (the opponent often plays the hint),
// ponder misses, en passant replies, promotions and castling replies all
// come up, some games from set-up positions full of them. The opponent
// keeps the game in a position of its own (the engine library in this
// process is its oracle): every move the program sends must be legal
// there, every reply the opponent sends must be accepted, and now and then
// a "perft 2" during the program's ponder search must count the same tree
// as the oracle's position. Interface noise (ping, ".", time and otim)
// comes in between. Bounded by wall time: TAMRIK_SOAK_SECONDS (default
// 60); TAMRIK_SOAK_SEED repeats a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "e2e/driver.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"
#include "tests/fen_board.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// Set-up starts rich in castling, en passant and promotions.
constexpr const char* kSetUps[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - -",
    "6k1/8/8/8/6p1/8/5PP1/4K3 w - -",
    "6k1/r1pb4/3p3R/p1p1p3/P1N1P1p1/1P1PK3/2P2PP1/8 w - -",
};

bool IsCastling(MoveWord move) {
  const int from = MoveFrom(move), to = MoveTo(move);
  return MovePiece(move) == kKing && (to - from == 2 || from - to == 2);
}

// The opponent's copy of the game, kept with the engine library.
class Oracle {
 public:
  explicit Oracle(const std::string& fen) {
    testing_board::BuildTablesOnce();
    side_ = testing_board::SetUpFen(block_.get(), fen);
  }
  int side() const { return side_; }

  std::vector<MoveWord> LegalMoves() {
    MoveWord list[kMaxMovesPerPosition];
    MoveWord* end = ListCaptureMoves(block_.get(), 0, side_, list);
    end = ListNonCaptureMoves(block_.get(), 0, side_, end);
    std::vector<MoveWord> legal;
    for (MoveWord* m = list; m < end; ++m) {
      PlayMove(block_.get(), 0, *m, side_);
      if (!SquareAttackedBy(block_.get(), block_->position.king_location[side_], !side_)) legal.push_back(*m);
      TakeBackMove(block_.get(), 0, *m, side_);
    }
    return legal;
  }

  // 0 when text names no legal move here.
  MoveWord Parse(const std::string& text) {
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s", text.c_str());
    return ParseMoveText(block_.get(), copy, 0, side_, 1, 0);
  }
  std::string San(MoveWord move) { return MoveToSAN(block_.get(), move, 0, side_); }
  // A pawn capture onto an empty square.
  bool IsEnPassant(MoveWord move) const {
    return MovePiece(move) == kPawn && MoveCaptured(move) == kPawn && block_->position.board[MoveTo(move)] == 0;
  }
  bool IsSpecial(MoveWord move) const { return MovePromote(move) || IsCastling(move) || IsEnPassant(move); }
  // Counts the kinds of move the soak wants to see.
  void Tally(MoveWord move, int* en_passant, int* promotions, int* castlings) const {
    *en_passant += IsEnPassant(move);
    *promotions += MovePromote(move) != 0;
    *castlings += IsCastling(move);
  }

  void Play(MoveWord move) {
    PlayMoveAtRoot(block_.get(), move, side_);
    side_ ^= 1;
  }

  unsigned long long Perft(int depth) { return Count(depth, 0, side_); }
  int fifty() const { return block_->ply_status[0].fifty_move_count; }

 private:
  unsigned long long Count(int depth, int ply, int side) {
    MoveWord list[kMaxMovesPerPosition];
    MoveWord* end = ListCaptureMoves(block_.get(), ply, side, list);
    end = ListNonCaptureMoves(block_.get(), ply, side, end);
    unsigned long long total = 0;
    for (MoveWord* m = list; m < end; ++m) {
      PlayMove(block_.get(), ply, *m, side);
      if (!SquareAttackedBy(block_.get(), block_->position.king_location[side], !side))
        total += depth > 1 ? Count(depth - 1, ply + 1, !side) : 1;
      TakeBackMove(block_.get(), ply, *m, side);
    }
    return total;
  }

  testing_board::BlockPtr block_ = testing_board::NewBlock();
  int side_ = kWhite;
};


bool IsDoubleStep(MoveWord move) {
  const int d = MoveTo(move) - MoveFrom(move);
  return MovePiece(move) == kPawn && (d == 16 || d == -16);
}

struct SoakTotals {
  int games = 0, engine_moves = 0, opponent_moves = 0, hints_played = 0, perft_checks = 0, pings = 0;
  int en_passant = 0, promotions = 0, castlings = 0;   // by either side
};

// The text after the last "\n<prefix>" (or a leading "<prefix>") of text,
// up to its line end; "" when none.
std::string LastLineAfter(const std::string& text, const std::string& prefix) {
  size_t at = text.rfind("\n" + prefix);
  size_t start;
  if (at != std::string::npos) {
    start = at + 1 + prefix.size();
  } else if (text.compare(0, prefix.size(), prefix) == 0) {
    start = prefix.size();
  } else {
    return "";
  }
  const size_t end = text.find('\n', start);
  return end == std::string::npos ? "" : text.substr(start, end - start);
}

bool HasResultLine(const std::string& text) {
  for (const char* result : {"1-0 {", "0-1 {", "1/2-1/2 {", "\nresign\n"})
    if (text.find(result) != std::string::npos) return true;
  return false;
}

constexpr int kSyncPingBase = 1000000;

class Soak {
 public:
  Soak(e2e::Session& s, std::mt19937& rng, SoakTotals& totals) : s_(s), rng_(rng), totals_(totals) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Plays one game; false after a failure (already reported).
  bool PlayGame(Clock::time_point deadline) {
    const bool set_up = Pick(3) == 0;
    const std::string fen = set_up ? kSetUps[Pick(int(std::size(kSetUps)))] : kStartFen;
    Oracle oracle(fen);
    s_.Send("new");
    // What the last game left unread (a result after the last move, a move
    // sent as the game ended) goes before this game starts.
    const std::string sync = "pong " + std::to_string(kSyncPingBase + totals_.games) + "\n";
    s_.Send("ping " + std::to_string(kSyncPingBase + totals_.games));
    if (!s_.WaitFor(sync, 30s)) {
      ADD_FAILURE() << "no answer to a ping after \"new\"";
      return false;
    }
    s_.Send(Pick(2) ? "mt 2" : "mt 1");
    s_.Send("post");
    s_.Send("hard");
    s_.Send(Pick(2) ? "st 0.2" : "st 0.3");
    if (set_up) {
      s_.Send("force");
      s_.Send("setboard " + fen);
    }
    // The program plays the side to move, or the other one.
    const bool engine_first = Pick(2) == 0;
    const int engine_side = engine_first ? oracle.side() : !oracle.side();
    if (engine_first) s_.Send("go");
    else if (set_up) s_.Send("playother");
    totals_.games++;

    std::string hint;
    for (int ply = 0; ply < 160 && Clock::now() < deadline; ++ply) {
      const std::vector<MoveWord> legal = oracle.LegalMoves();
      if (legal.empty()) return true;                      // mate or stalemate: the game is over
      if (oracle.fifty() >= 100) return true;
      if (oracle.side() == engine_side) {
        const e2e::Match m = s_.WaitForRegex("(^|\n)(move [^\n]+|1-0 \\{[^\n]*|0-1 \\{[^\n]*|1/2-1/2 \\{[^\n]*|resign)\n", 30s);
        if (!m) {
          ADD_FAILURE() << "no move from the program at ply " << ply << " of " << fen << "\n" << m.why;
          return false;
        }
        if (Failed(m.seen)) return false;
        const std::string text = LastLineAfter("\n" + m.seen, "move ");
        if (text.empty()) return true;                     // a result or a resignation ended the game
        const MoveWord move = oracle.Parse(text);
        if (!move) {
          ADD_FAILURE() << "the program played \"" << text << "\", illegal in the game (" << fen << ", ply " << ply
                        << ")";
          return false;
        }
        oracle.Tally(move, &totals_.en_passant, &totals_.promotions, &totals_.castlings);
        oracle.Play(move);
        totals_.engine_moves++;
        hint.clear();
        continue;
      }

      // The opponent thinks a while; the program ponders meanwhile.
      const std::string seen = s_.ReadFor(std::chrono::milliseconds(Pick(4) == 0 ? 0 : Pick(400)));
      if (Failed(seen)) return false;
      if (HasResultLine(seen)) return true;
      const std::string h = LastLineAfter("\n" + seen, "Hint: ");
      if (!h.empty()) hint = h;
      if (Pick(4) == 0) CheckPerft(oracle);
      Noise();
      if (HasResultLine(s_.Unread())) return true;

      MoveWord move = 0;
      if (!hint.empty() && Pick(5) < 2) {
        move = oracle.Parse(hint);
        if (move) totals_.hints_played++;
      }
      if (!move) {
        std::vector<MoveWord> special, doubles;
        for (MoveWord m : legal) {
          if (oracle.IsSpecial(m)) special.push_back(m);
          if (IsDoubleStep(m)) doubles.push_back(m);
        }
        if (!special.empty() && Pick(4) < 3) move = special[size_t(Pick(int(special.size())))];
        else if (!doubles.empty() && Pick(2)) move = doubles[size_t(Pick(int(doubles.size())))];
        else move = legal[size_t(Pick(int(legal.size())))];
      }
      const std::string san = oracle.San(move);
      std::string coordinates = FormatMoveCoordinates(move);
      for (char& c : coordinates) c = char(std::tolower(static_cast<unsigned char>(c)));
      s_.Send(Pick(2) ? san : coordinates);
      oracle.Tally(move, &totals_.en_passant, &totals_.promotions, &totals_.castlings);
      oracle.Play(move);
      totals_.opponent_moves++;
    }
    return true;
  }

  // The pings sent and not yet answered are all answered in the end.
  bool AllPingsAnswered() {
    s_.Send("ping 999999");
    if (!s_.WaitFor("pong 999999\n", 30s)) return false;
    for (int i = 1; i <= totals_.pings; ++i)
      if (s_.Output().find("pong " + std::to_string(i) + "\n") == std::string::npos) return false;
    return true;
  }

 private:
  bool Failed(const std::string& text) {
    for (const char* bad : {"Illegal move", "ERROR", "illegal", "called from"}) {
      if (text.find(bad) != std::string::npos) {
        ADD_FAILURE() << "the program printed \"" << bad << "\":\n" << text;
        return true;
      }
    }
    if (!s_.Running()) {
      ADD_FAILURE() << "the program has ended";
      return true;
    }
    return false;
  }

  // "perft 2" stops the ponder search and counts the game position's tree,
  // which must be the oracle's.
  void CheckPerft(Oracle& oracle) {
    s_.Send("perft 2");
    const e2e::Match m = s_.WaitForRegex("total moves=[0-9]+ ", 30s);
    if (!m) {
      ADD_FAILURE() << "no perft answer";
      return;
    }
    const std::string count = LastLineAfter("\n" + m.seen + "\n", "total moves=");
    EXPECT_EQ(std::strtoull(count.c_str(), nullptr, 10), oracle.Perft(2)) << "the program's game position differs";
    totals_.perft_checks++;
  }

  void Noise() {
    switch (Pick(6)) {
      case 0:
        s_.Send("ping " + std::to_string(++totals_.pings));
        break;
      case 1:
        s_.Send(".");
        break;
      case 2:
        s_.Send("time " + std::to_string(1000 + Pick(100000)));
        s_.Send("otim " + std::to_string(1000 + Pick(100000)));
        break;
      default:
        break;
    }
  }

  e2e::Session& s_;
  std::mt19937& rng_;
  SoakTotals& totals_;
};

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

TEST(ProtocolSoak, RandomOpponentWithPonderingKeepsEveryPositionRight) {
  const int seconds = EnvNumber("TAMRIK_SOAK_SECONDS", 60);
  const unsigned seed = unsigned(EnvNumber("TAMRIK_SOAK_SEED", int(std::random_device{}() & 0x7fffffff)));
  std::mt19937 rng(seed);
  SCOPED_TRACE("TAMRIK_SOAK_SEED=" + std::to_string(seed));

  e2e::Session s;
  s.Send("xboard");
  s.Send("protover 2");
  ASSERT_TRUE(s.WaitFor("feature done=1\n", 20s));
  SoakTotals totals;
  Soak soak(s, rng, totals);
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (!soak.PlayGame(deadline)) break;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_TRUE(soak.AllPingsAnswered());
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  std::printf("protocol soak (seed %u): %d games, %d moves by the program, %d by the opponent, "
              "%d predicted replies played, %d perft checks; %d en passant captures, %d promotions, %d castlings\n",
              seed, totals.games, totals.engine_moves, totals.opponent_moves, totals.hints_played,
              totals.perft_checks, totals.en_passant, totals.promotions, totals.castlings);
  RecordProperty("games", totals.games);
  RecordProperty("moves", totals.engine_moves + totals.opponent_moves);
  EXPECT_GT(totals.engine_moves, 0);
  EXPECT_GT(totals.perft_checks, 0);
  // Every game's log of the program, read for errors.
  int logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(s.Dir().path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("log.", 0) != 0) continue;
    ++logs;
    EXPECT_THAT(s.File(name), Not(HasSubstr("ERROR"))) << name;
    EXPECT_THAT(s.File(name), Not(HasSubstr("Illegal move"))) << name;
  }
  EXPECT_GT(logs, 0);
}

}  // namespace
