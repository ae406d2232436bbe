// The solver's tables against independent answers, read through the
// engine's probe from plain and compressed files: every three-man position
// against the Debian tables and their probing library, four-man samples
// against the engine's own moves and a forward mate search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "search/search_block.h"
#include "search/tablebase_probe.h"
#include "tablebases/block_cache.h"
#include "tablebases/probe.h"
#include "tablebases/table_files.h"
#include "tests/fen_board.h"
#include "tests/tablebase_fixtures/fixture_directory.h"
#include "tests/tablebase_fixtures/table_solver.h"
#include "tests/tb_probe_support.h"

#ifdef TAMRIK_HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

using tb_fixtures::TbOutcome;
using tb_fixtures::TbPosition;
using tb_testing::BoardMan;

// The tables of a fixture directory registered, with a cache.
struct Registered {
  std::vector<u8> cache = std::vector<u8>(4 << 20);
  // Registers the files, then hands the 4 MiB buffer over. The draw scores are zeroed so that a
  // draw reads the same for both sides.
  Registered(const std::vector<std::string>& tables, bool compressed) {
    SetUpTablebases(tb_fixtures::FixtureDirectory(tables, compressed).c_str());
    SetBlockCacheMemory(cache.data(), cache.size());
    draw_result_score[0] = draw_result_score[1] = 0;
  }
  // The member vector is freed after this body, so the cache is detached while its memory still
  // exists. Two objects must not overlap in life: the first to go would unregister the other's
  // tables.
  ~Registered() {
    SetUpTablebases(nullptr);
    SetBlockCacheMemory(nullptr, 0);
  }
};

// The engine's probe of a table position, with the first-named side
// white, or (swapped) black on rank-flipped squares.
bool EngineProbe(SearchBlock* block, const std::vector<tb_fixtures::TbMan>& men, const TbPosition& p, bool swapped,
                 TbOutcome* out) {
  BoardMan board[6];
  for (size_t i = 0; i < men.size(); ++i) {
    const int side = (men[i].side == 0) != swapped ? kWhite : kBlack;
    // XOR with 56 flips the rank and keeps the file, so a2 (8) becomes a7 (48).
    board[i] = {side, men[i].kind, swapped ? p.squares[i] ^ 56 : p.squares[i]};
  }
  // 0 stands for no en passant square, which is unambiguous because a1 can never be one.
  const int ep = p.ep_square < 0 ? 0 : swapped ? p.ep_square ^ 56 : p.ep_square;
  tb_testing::PlaceMen(block, board, int(men.size()), ep);
  const int wtm = (p.side_to_move == 0) != swapped ? kWhite : kBlack;
  int score;
  // On a miss out is left as it was, so callers must look at the return value first.
  if (!LookUpTablebaseScore(block, 1, wtm, &score)) return false;
  *out = tb_testing::OutcomeOfScore(score);
  return true;
}

#ifdef TAMRIK_HAVE_GAVIOTA

// The Debian tables in one of their compressed forms, opened once.
bool OpenGaviota() {
  static const bool open = [] {
    const struct {
      const char* dir;
      int scheme;
    } forms[] = {{"gtb4", tb_CP4}, {"gtb2", tb_CP2}, {"gtb1", tb_CP1}, {"gtb3", tb_CP3}};
    for (const auto& form : forms) {
      const std::string dir = std::string(TAMRIK_GAVIOTA_TABLES) + "/" + form.dir;
      struct stat status;
      // The digit in the directory name is also the file suffix: gtb4 is checked for kqk.gtb.cp4.
      // The first form found is the one used.
      if (stat((dir + "/kqk.gtb." + (std::string("cp") + form.dir[3])).c_str(), &status) != 0) continue;
      const char** paths = tbpaths_init();
      paths = tbpaths_add(paths, dir.c_str());
      tb_init(0, form.scheme, paths);
      tbcache_init(16 << 20, 10);
      return tb_availability() != 0;
    }
    return false;
  }();
  return open;
}

// The Debian answer for the first-named side as white.
bool GaviotaProbe(const std::vector<tb_fixtures::TbMan>& men, const TbPosition& p, TbOutcome* out) {
  // Squares and kinds run in parallel for each side and are closed by an end marker, so five men
  // are the most a side can have.
  unsigned squares[2][6], end = 0;
  unsigned char kinds[2][6];
  int count[2] = {};
  for (size_t i = 0; i < men.size(); ++i) {
    const int side = men[i].side;
    squares[side][count[side]] = unsigned(p.squares[i]);
    // The kinds run from 1 for a pawn to 6 for a king, as the library's piece codes do, so a cast
    // is enough.
    kinds[side][count[side]++] = static_cast<unsigned char>(men[i].kind);
  }
  for (int side = 0; side < 2; ++side) {
    squares[side][count[side]] = tb_NOSQUARE;
    kinds[side][count[side]] = tb_NOPIECE;
  }
  (void)end;
  unsigned info = 0, plies = 0;
  const unsigned stm = p.side_to_move == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  // No en passant square is passed: with three men one side has a bare king, so the capture cannot
  // arise.
  if (!tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, squares[0], squares[1], kinds[0], kinds[1], &info, &plies))
    return false;
  if (info == tb_DRAW) {
    *out = {0, 0};
  } else if (info == tb_WMATE || info == tb_BMATE) {
    // The library names the winning colour and counts plies. For the winner 5 plies are (5 + 1) /
    // 2 = 3 moves; for the loser 4 plies are 2 moves, and 0 plies mean that side is already mated.
    const bool mover_wins = (info == tb_WMATE) == (p.side_to_move == 0);
    *out = mover_wins ? TbOutcome{1, int(plies + 1) / 2} : TbOutcome{-1, int(plies) / 2};
  } else {
    return false;
  }
  return true;
}

#endif

TEST(TablebaseOracle, EveryThreeManPositionAgreesWithTheDebianTables) {
#ifndef TAMRIK_HAVE_GAVIOTA
  GTEST_SKIP() << "the Debian tablebase library is not installed";
#else
  if (!OpenGaviota()) GTEST_SKIP() << "the Debian tables are not installed";
  auto block = testing_board::NewBlock();
  const std::vector<std::string> tables = {"kpk", "knk", "kbk", "krk", "kqk"};
  long compared = 0;
  for (bool compressed : {false, true}) {
    // Lives for one pass of the loop, so the plain files are unregistered before the compressed
    // ones go in.
    Registered files(tables, compressed);
    for (const std::string& table : tables) {
      const auto men = tb_fixtures::TableMen(table);
      int failures = 0;
      tb_fixtures::ForEachLegalPosition(table, [&](const TbPosition& p) {
        TbOutcome oracle, engine, swapped;
        if (!GaviotaProbe(men, p, &oracle)) {
          // Reports stop after four per table, but the count goes on and is checked after the
          // enumeration.
          if (++failures < 5) ADD_FAILURE() << table << ": no Debian answer";
          return;
        }
        // Outcomes are given from the mover's view, so exchanging the colours and flipping the
        // board must leave the answer the same.
        const bool hit = EngineProbe(block.get(), men, p, false, &engine);
        const bool hit_swapped = EngineProbe(block.get(), men, p, true, &swapped);
        if ((!hit || !(engine == oracle) || !hit_swapped || !(swapped == oracle)) && ++failures < 5) {
          ADD_FAILURE() << table << (compressed ? " compressed" : " plain") << " squares "
                        << testing::PrintToString(p.squares) << " side " << p.side_to_move << ": Debian "
                        << oracle.result << "/" << oracle.moves << ", engine " << hit << " " << engine.result << "/"
                        << engine.moves << ", swapped " << hit_swapped << " " << swapped.result << "/"
                        << swapped.moves;
        }
        ++compared;
      });
      EXPECT_EQ(failures, 0) << table;
    }
  }
  EXPECT_GT(compared, 2 * 1900000);
#endif
}

// The compressed files give what the plain ones give.
TEST(TablebaseOracle, CompressedFilesProbeLikePlainOnes) {
  auto block = testing_board::NewBlock();
  const std::vector<std::string> tables = {"kpk", "knk", "kbk", "krk", "kqk"};
  std::vector<std::pair<std::string, TbPosition>> positions;
  std::vector<TbOutcome> expected;
  std::mt19937 random(11);
  for (const std::string& table : tables)
    tb_fixtures::ForEachLegalPosition(table, [&](const TbPosition& p) {
      if (random() % 23 == 0) positions.push_back({table, p});
    });
  {
    // This inner scope ends the plain registration before the compressed one begins. expected is
    // filled in the order of positions, so one index serves both.
    Registered plain(tables, false);
    for (const auto& [table, p] : positions) {
      TbOutcome o{2, 0};
      EXPECT_TRUE(EngineProbe(block.get(), tb_fixtures::TableMen(table), p, false, &o)) << table;
      EXPECT_EQ(o, tb_fixtures::SolvedOutcome(table, p)) << table;
      expected.push_back(o);
    }
  }
  Registered compressed(tables, true);
  for (size_t i = 0; i < positions.size(); ++i) {
    TbOutcome o{2, 0};
    const auto& [table, p] = positions[i];
    // Odd samples are probed with colours exchanged against an answer taken without, so this
    // covers the flip as well.
    EXPECT_TRUE(EngineProbe(block.get(), tb_fixtures::TableMen(table), p, i % 2 == 1, &o)) << table;
    ASSERT_EQ(o, expected[i]) << table << " " << testing::PrintToString(p.squares);
  }
}

// ---- Four men: the engine's own moves and a forward mate search ----

std::string FenOf(const std::vector<tb_fixtures::TbMan>& men, const TbPosition& p) {
  char board[64];
  for (char& c : board) c = 0;
  // Setting bit 0x20 turns a capital letter into its small one, which FEN uses for black.
  for (size_t i = 0; i < men.size(); ++i) board[p.squares[i]] = "?PNBRQK"[men[i].kind] | (men[i].side ? 0x20 : 0);
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  fen += p.side_to_move == 0 ? " w - " : " b - ";
  // Square 42 has file 42 & 7 = 2 and rank 42 >> 3 = 5, giving "c6".
  fen += p.ep_square < 0 ? std::string("-") : std::string{char('a' + (p.ep_square & 7)), char('1' + (p.ep_square >> 3))};
  return fen + " 0 1";
}

// Filters the generated moves by playing each one and asking whether the mover's own king is then
// attacked. The result is the count; moves needs room for kMaxMovesPerPosition entries. Each trial
// move is taken back before the next.
int LegalMoves(SearchBlock* block, int ply, int side, MoveWord* moves) {
  MoveWord all[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, ply, side, all);
  end = ListNonCaptureMoves(block, ply, side, end);
  int count = 0;
  for (MoveWord* m = all; m < end; ++m) {
    PlayMove(block, ply, *m, side);
    if (!SquareAttackedBy(block, block->position.king_location[side], !side)) moves[count++] = *m;
    TakeBackMove(block, ply, *m, side);
  }
  return count;
}

// Whether side can force mate within n of its moves, by full search.
bool ForcesMate(SearchBlock* block, int ply, int side, int n) {
  // n must be at least 1. A mating move is accepted before n is looked at, so n = 0 would still
  // find a mate in one.
  MoveWord moves[kMaxMovesPerPosition];
  const int count = LegalMoves(block, ply, side, moves);
  for (int i = 0; i < count; ++i) {
    PlayMove(block, ply, moves[i], side);
    MoveWord replies[kMaxMovesPerPosition];
    const int reply_count = LegalMoves(block, ply + 1, !side, replies);
    bool forced;
    // With no reply left it is mate only if the king is attacked; stalemate does not count.
    if (reply_count == 0) {
      forced = SquareAttackedBy(block, block->position.king_location[!side], side);
    } else {
      // With replies left and n = 1 the moves are used up. Otherwise every reply must run into a
      // mate within n - 1, and the loop stops at the first one that escapes.
      forced = n > 1;
      for (int r = 0; r < reply_count && forced; ++r) {
        PlayMove(block, ply + 1, replies[r], !side);
        forced = ForcesMate(block, ply + 2, side, n - 1);
        TakeBackMove(block, ply + 1, replies[r], !side);
      }
    }
    // Taken back before the early return, so the position is restored on success too.
    TakeBackMove(block, ply, moves[i], side);
    if (forced) return true;
  }
  return false;
}

TEST(TablebaseOracle, FourManSamplesAgreeWithTheEngineMovesAndAMateSearch) {
  const std::string table = "kbnk";
  const auto men = tb_fixtures::TableMen(table);
  // A capture in kbnk leaves kbk or knk, so these tables are needed to probe the children.
  Registered plain({"kbk", "knk", table}, false);
  std::vector<TbPosition> consistency, short_mates;
  std::mt19937 random(5);
  tb_fixtures::ForEachLegalPosition(table, [&](const TbPosition& p) {
    if (random() % 3000 == 0) consistency.push_back(p);
    // The cap of 40 bounds the work, as the wins and losses kept here are later searched in full.
    if (random() % 64 != 0 || short_mates.size() >= 40) return;
    const TbOutcome o = tb_fixtures::SolvedOutcome(table, p);
    // Draws are left out; a loss in 0, a side already mated, is let in.
    if (o.result != 0 && o.moves <= 3 && random() % 4 == 0) short_mates.push_back(p);
  });
  ASSERT_GT(consistency.size(), 500u);
  ASSERT_GT(short_mates.size(), 20u);
  auto block = testing_board::NewBlock();

  // Each sample's value follows from its children's by one ply of the
  // engine's own move generation.
  int checked_wins = 0;
  for (const TbPosition& p : consistency) {
    const int side = testing_board::SetUpFen(block.get(), FenOf(men, p));
    block->position = testing_board::Recompute(block.get(), 1);
    // Play starts at ply 1, so the status set up for ply 0 has to be there as well.
    block->ply_status[1] = block->ply_status[0];
    const TbOutcome own = tb_fixtures::SolvedOutcome(table, p);
    MoveWord moves[kMaxMovesPerPosition];
    const int count = LegalMoves(block.get(), 1, side, moves);
    TbOutcome best{-2, 0};
    for (int i = 0; i < count; ++i) {
      PlayMove(block.get(), 1, moves[i], side);
      int score = 0;
      TbOutcome child{0, 0};
      if (block->position.TotalAllPieces > 2) {
        EXPECT_TRUE(LookUpTablebaseScore(block.get(), 2, !side, &score));
        child = tb_testing::OutcomeOfScore(score);
      }
      TakeBackMove(block.get(), 1, moves[i], side);
      // The child's outcome seen from here: a loss there is a win one move
      // longer here; prefer quick wins and slow losses.
      const TbOutcome mine = child.result < 0   ? TbOutcome{1, child.moves + 1}
                             : child.result > 0 ? TbOutcome{-1, child.moves}
                                                : TbOutcome{0, 0};
      // A win in 3 ranks 997, above a win in 5 at 995; a loss in 10 ranks -990, above a loss in 2
      // at -998; a draw is 0 between them.
      const auto rank = [](const TbOutcome& o) { return o.result == 1 ? 1000 - o.moves : o.result == 0 ? 0 : o.result == -1 ? -1000 + o.moves : -5000; };
      if (rank(mine) > rank(best)) best = mine;
    }
    if (count == 0) best = SquareAttackedBy(block.get(), block->position.king_location[side], !side) ? TbOutcome{-1, 0} : TbOutcome{0, 0};
    EXPECT_EQ(own, best) << FenOf(men, p);
    checked_wins += own.result == 1;
  }
  EXPECT_GT(checked_wins, 100);

  // Short mates: found by search at their length and not one move sooner.
  for (const TbPosition& p : short_mates) {
    const int side = testing_board::SetUpFen(block.get(), FenOf(men, p));
    block->position = testing_board::Recompute(block.get(), 1);
    block->ply_status[1] = block->ply_status[0];
    const TbOutcome o = tb_fixtures::SolvedOutcome(table, p);
    if (o.result == 1) {
      EXPECT_TRUE(ForcesMate(block.get(), 1, side, o.moves)) << FenOf(men, p) << " mate in " << o.moves;
      if (o.moves > 1) {
        EXPECT_FALSE(ForcesMate(block.get(), 1, side, o.moves - 1)) << FenOf(men, p);
      }
    } else if (o.moves == 0) {
      MoveWord moves[kMaxMovesPerPosition];
      EXPECT_EQ(LegalMoves(block.get(), 1, side, moves), 0) << FenOf(men, p);
      EXPECT_TRUE(SquareAttackedBy(block.get(), block->position.king_location[side], !side)) << FenOf(men, p);
    } else {
      // Lost in n: every reply lets the other side mate within n.
      MoveWord moves[kMaxMovesPerPosition];
      const int count = LegalMoves(block.get(), 1, side, moves);
      bool all_mated = true, one_lasts = false;
      for (int i = 0; i < count; ++i) {
        PlayMove(block.get(), 1, moves[i], side);
        all_mated = all_mated && ForcesMate(block.get(), 2, !side, o.moves);
        // At least one reply has to hold out for the full length. For a loss in 1 nothing is
        // shorter, so any reply will do and the search is not called with n = 0.
        one_lasts = one_lasts || (o.moves == 1 || !ForcesMate(block.get(), 2, !side, o.moves - 1));
        TakeBackMove(block.get(), 1, moves[i], side);
      }
      EXPECT_TRUE(all_mated && one_lasts) << FenOf(men, p) << " lost in " << o.moves;
    }
  }
}

}  // namespace

namespace {

// kpkp with its en passant positions: its tables need every other
// four-man table, which takes minutes to solve, so this is disabled;
// .ci/run runs it in its release pass (--gtest_also_run_disabled_tests).
TEST(TablebaseOracle, DISABLED_KpkpSamplesFollowFromTheirChildren) {
  const std::string table = "kpkp";
  const auto men = tb_fixtures::TableMen(table);
  tb_fixtures::SolveTable(table);
  // A capture in kpkp leads to kpk and a promotion to kqkp, krkp, kbkp or knkp, so these tables
  // must be registered for the children to be found.
  const std::vector<std::string> tables = {"kqk", "krk", "kbk", "knk", "kpk", "kqkq", "kqkr", "kqkb", "kqkn",
                                           "krkr", "krkb", "krkn", "kbkb", "kbkn", "knkn", "kqkp", "krkp",
                                           "kbkp", "knkp", "kpkp"};
  Registered plain(tables, false);
  auto block = testing_board::NewBlock();
  std::mt19937 random(9);
  int en_passant = 0, checked = 0;
  tb_fixtures::ForEachLegalPosition(table, [&](const TbPosition& p) {
    // En passant positions are all kept; of the rest about one in 2000 is.
    if (p.ep_square < 0 && random() % 2000 != 0) return;
    const int side = testing_board::SetUpFen(block.get(), FenOf(men, p));
    block->position = testing_board::Recompute(block.get(), 1);
    block->ply_status[1] = block->ply_status[0];
    int score;
    // A failed ASSERT returns from this lambda alone, so the enumeration goes on with the next
    // position.
    ASSERT_TRUE(LookUpTablebaseScore(block.get(), 1, side, &score)) << FenOf(men, p);
    const TbOutcome own = tb_testing::OutcomeOfScore(score);
    MoveWord moves[kMaxMovesPerPosition];
    const int count = LegalMoves(block.get(), 1, side, moves);
    int best = -5000;
    for (int i = 0; i < count; ++i) {
      PlayMove(block.get(), 1, moves[i], side);
      TbOutcome child{0, 0};
      if (block->position.TotalAllPieces > 2) {
        EXPECT_TRUE(LookUpTablebaseScore(block.get(), 2, !side, &score)) << FenOf(men, p);
        child = tb_testing::OutcomeOfScore(score);
      }
      TakeBackMove(block.get(), 1, moves[i], side);
      // The same order as in the four-man test, as plain numbers: a child lost in 4 gives 995, a
      // win in 5 here, and a child won in 4 gives -996.
      best = std::max(best, child.result < 0 ? 1000 - child.moves - 1 : child.result > 0 ? -1000 + child.moves : 0);
    }
    if (count == 0) best = SquareAttackedBy(block.get(), block->position.king_location[side], !side) ? -1000 : 0;
    const int own_rank = own.result == 1 ? 1000 - own.moves : own.result == 0 ? 0 : -1000 + own.moves;
    EXPECT_EQ(own_rank, best) << FenOf(men, p);
    en_passant += p.ep_square >= 0;
    ++checked;
  });
  // Makes sure that en passant positions were really among those checked.
  EXPECT_GT(en_passant, 1000);
  EXPECT_GT(checked, 3000);
}

}  // namespace
