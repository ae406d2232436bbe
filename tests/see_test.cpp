/*
 * Compares StaticExchangeEval with known results for captures, pawn pushes and a quiet move, for
 * both colours. Each row is set up on a fresh board, its move is looked up there, and the value is
 * taken from the mover's side.
 */
#include <gtest/gtest.h>

#include "position/exchange.h"
#include "tests/fen_board.h"

using namespace testing_board;

namespace {

TEST(StaticExchange, Cases) {
  struct Case {
    const char* what;
    const char* fen;
    const char* move;
    // Net gain in points, with pawn 100, knight and bishop 300, rook 500 and queen 900. When the
    // bishop takes on e5 it wins 100, is lost for 300, and the queen behind wins another 100:
    // -100. Without that queen it is -200.
    int expected;
  } const cases[] = {
      {"knight takes a pawn defended by a pawn", "4k3/8/8/3p4/4p3/8/5N2/4K3 w - -", "f2e4", 100 - 300},
      {"queen takes an undefended rook", "4k3/8/8/8/3r4/8/8/3QK3 w - -", "d1d4", 500},
      {"the rook behind the capturing rook counts", "k7/4r3/4r3/8/8/8/4R3/4R1K1 w - -", "e2e6", 500},
      {"a push onto a square only an enemy pawn attacks", "4k3/8/8/3p4/8/4P3/8/4K3 w - -", "e3e4", -100},
      {"the push uncovers the own rook behind it", "4k3/8/8/3p4/8/4P3/8/4RK2 w - -", "e3e4", 0},
      {"the king does not take into a defended square", "4k3/5p2/8/8/2B5/5Q2/8/4K3 w - -", "f3f7", 100},
      {"the king takes an undefended queen", "4k3/5p2/8/8/8/5Q2/8/4K3 w - -", "f3f7", 100 - 900},
      {"least valuable attacker first, each side stops when it pays", "4k3/8/2p1p3/3n4/5N2/8/8/3RK3 w - -",
       "d1d5", 300 - 500},
      {"the queen behind the bishop recaptures", "4k3/8/3p4/4p3/8/8/1B6/Q3K3 w - -", "b2e5", -100},
      {"without the queen behind", "4k3/8/3p4/4p3/8/8/1B6/4K3 w - -", "b2e5", -200},
      {"a quiet move to a safe square", "4k3/8/8/8/8/8/8/1N2K3 w - -", "b1c3", 0},
      {"black: knight takes a pawn defended by a pawn", "4k3/5n2/8/4P3/3P4/8/8/4K3 b - -", "f7e5", 100 - 300},
      {"black: queen x-rays behind its rook", "3qk3/8/8/3r4/8/8/3R4/3R3K b - -", "d5d2", 500},
  };
  for (const Case& c : cases) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    const MoveWord move = FindMove(block.get(), 0, side, c.move);
    // A move not found ends the whole test, while a wrong value below lets the remaining rows run.
    ASSERT_NE(move, 0u) << c.what;
    EXPECT_EQ(StaticExchangeEval(block.get(), move, side), c.expected) << c.what;
  }
}

}  // namespace
