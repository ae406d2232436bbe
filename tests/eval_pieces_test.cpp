// Piece terms: mobility values and caches, trapped pieces, outposts, king
// shelter by castling rights, king tables and development.
#include <random>

#include "eval_test_support.h"
#include "evaluation/evaluate.h"
#include "evaluation/king_safety.h"
#include "evaluation/pawns.h"
#include "evaluation/pieces.h"
#include "evaluation/weights.h"

namespace {

using evaltest::EvalTest;
using evaltest::NewBlock;
using evaltest::ScopedValue;
using evaltest::SetupFen;
using evaltest::Sq;

class Pieces : public EvalTest {
 protected:
  // mg and eg of one term function for one side, from cleared sums.
  template <typename Fn>
  std::pair<int, int> Term(Fn fn) {
    ClearSums();
    fn(block_.get());
    return {block_->mg_total, block_->eg_total};
  }
};

TEST_F(Pieces, RookMobilityOnAnOpenBoardAndBoxedIn) {
  // h1 with nothing else on its rank and file: 15 squares, weighted 27.
  Setup("k7/8/8/8/8/8/K7/7R w - -");
  Term([](SearchBlock* b) { ScoreRookTerms(b, kWhite); });
  EXPECT_EQ(block_->rook_mobility_mg[7], 11);
  EXPECT_EQ(block_->rook_mobility_eg[7], 27);
  // a1 shut in by its own knight and pawn: only its own square.
  Setup("k7/8/8/8/8/8/P7/RN5K w - -");
  Term([](SearchBlock* b) { ScoreRookTerms(b, kWhite); });
  EXPECT_EQ(block_->rook_mobility_mg[0], -27);
  EXPECT_EQ(block_->rook_mobility_eg[0], -15);
}

TEST_F(Pieces, RookMobilityIndexStaysInsideItsTable) {
  Setup("k7/8/8/8/8/8/K7/7R w - -");
  {
    ScopedValue<int> huge(rook_mobility_weights[3], 1000);
    Term([](SearchBlock* b) { ScoreRookTerms(b, kWhite); });
    EXPECT_EQ(block_->rook_mobility_mg[7], 32);
  }
  ResetMobilityCaches(block_.get());
  ScopedValue<int> negative(rook_mobility_weights[0], -1000);
  Term([](SearchBlock* b) { ScoreRookTerms(b, kWhite); });
  EXPECT_EQ(block_->rook_mobility_mg[7], -27);
}

TEST_F(Pieces, KnightInTheCorner) {
  Setup("k7/8/8/8/8/8/8/N6K w - -");
  Term([](SearchBlock* b) { ScoreKnightTerms(b, kWhite); });
  EXPECT_EQ(block_->knight_mobility_score[0], 2 * 2 - 16);
  Setup("k7/8/8/8/8/1P6/8/N6K w - -");  // b3 taken by an own pawn
  Term([](SearchBlock* b) { ScoreKnightTerms(b, kWhite); });
  EXPECT_EQ(block_->knight_mobility_score[0], 2 - 16);
}

TEST_F(Pieces, TrappedRookBesideItsKing) {
  struct Case {
    const char* fen;
    int side;
    bool trapped;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/RK6 w - -", kWhite, true},
      {"4k3/8/8/8/8/8/8/R2K4 w - -", kWhite, false},   // a d-file king traps nothing
      {"4k3/8/8/8/8/8/8/5K1R w - -", kWhite, true},
      {"4k3/8/8/8/8/8/8/R5K1 w - -", kWhite, false},   // rook on the other wing
      {"4k3/8/8/8/8/8/K7/R7 w - -", kWhite, false},    // king not on the rank
      {"6kr/8/8/8/8/8/8/4K3 w - -", kBlack, true},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    const int side = c.side;
    const auto with = Term([side](SearchBlock* b) { ScoreRookTerms(b, side); });
    ScopedValue<int> off(rook_trapped_value, 0);
    const auto without = Term([side](SearchBlock* b) { ScoreRookTerms(b, side); });
    const int expected = c.trapped ? 60 * side_sign[side] : 0;
    EXPECT_EQ(without.first - with.first, expected) << c.fen;
    EXPECT_EQ(without.second - with.second, expected) << c.fen;
  }
}

TEST_F(Pieces, TrappedBishopOnTheSeventh) {
  struct Case {
    const char* fen;
    int side;
    bool trapped;
  } cases[] = {
      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", kWhite, true},
      {"4k3/B7/8/1p6/8/8/8/4K3 w - -", kWhite, false},   // -1 is no outpost either
      {"4k3/7B/6p1/8/8/8/8/4K3 w - -", kWhite, true},
      {"4k3/8/8/8/8/1P6/b7/4K3 w - -", kBlack, true},    // black's a7 is a2
      {"4k3/8/8/8/8/8/b7/4K3 w - -", kBlack, false},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    const int side = c.side;
    const auto with = Term([side](SearchBlock* b) { ScoreBishopTerms(b, side); });
    ScopedValue<int> off(bishop_trapped_value, 0);
    const auto without = Term([side](SearchBlock* b) { ScoreBishopTerms(b, side); });
    const int expected = c.trapped ? 174 * side_sign[side] : 0;
    EXPECT_EQ(without.first - with.first, expected) << c.fen;
    EXPECT_EQ(without.second - with.second, expected) << c.fen;
  }
}

TEST_F(Pieces, KnightOutpostTiers) {
  // Knight on e5 (a dark square), table value 8.
  struct Case {
    const char* fen;
    int bonus;
  } cases[] = {
      {"4k3/8/8/4N3/8/8/8/4K3 w - -", 8},             // safe from pawns
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", 8 + 4 + 8},   // defended, no enemy minor
      {"4k3/2b5/8/4N3/3P4/8/8/4K3 w - -", 8 + 4},     // a dark bishop can take it
      {"4k3/3b4/8/4N3/3P4/8/8/4K3 w - -", 8 + 4 + 8}, // a light one can not
      {"4k3/2n5/8/4N3/3P4/8/8/4K3 w - -", 8 + 4},     // knights count when on dark squares: c7
      {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - -", 0},         // f7 can come to f6
      {"4k3/8/3p4/4N3/3P4/8/8/4K3 w - -", 0},         // d6 attacks it now
      {"4k3/8/8/4N3/3P1p2/8/8/4K3 w - -", 8 + 4 + 8}, // f4 is past it
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    const auto with = Term([](SearchBlock* b) { ScoreKnightTerms(b, kWhite); });
    ScopedValue<int> off(knight_outpost_values[kWhite][Sq("e5")], 0);
    const auto without = Term([](SearchBlock* b) { ScoreKnightTerms(b, kWhite); });
    EXPECT_EQ(with.first - without.first, c.bonus) << c.fen;
    EXPECT_EQ(with.second - without.second, c.bonus) << c.fen;
  }
}

class KingShelter : public Pieces {
 protected:
  // The white king's middlegame safety term with no tropism against it.
  int Safety(int rights, int pressure = 0) {
    block_->ply_status[2].castle_rights[kWhite] = i8(rights);
    ClearSums();
    block_->king_danger_flag[kBlack] = 1;
    block_->king_pressure[kBlack] = pressure;
    ScoreKingTerms(block_.get(), 2, kWhite);
    return block_->mg_total;
  }
  void Prepare(const std::string& fen) {
    Setup(fen);
    block_->pawn_entry_copy.key = 0;
    LoadPawnEntry(block_.get());
  }
};

TEST_F(KingShelter, CastlingRightsChooseTheShelterCounted) {
  // f2 g2 h2: kside 5, efile 9, qside 15. Penalties with no tropism:
  // [5][0] = 63, [9][0] = 113.
  Prepare("3qk2r/8/8/8/8/8/5PPP/4K3 w - -");
  EXPECT_EQ(Safety(0), -113);   // no rights: the e-file window
  EXPECT_EQ(Safety(1), -63);    // king side: min(kside, efile)
  EXPECT_EQ(Safety(2), -113);   // queen side: min(qside, efile)
  EXPECT_EQ(Safety(3), -63);    // both: the best of the three
  EXPECT_EQ(Safety(-4), -113);  // castled during the search: by the file
}

TEST_F(KingShelter, AGoodShelterWithRightsLeftStillCountsThree) {
  // f7 g7 h7 storm nothing: kside 0. With rights the minimum counts as 3
  // ([3][0] = 37); castled on g1 it is 0.
  Prepare("3qk2r/5ppp/8/8/8/8/5PPP/6K1 w - -");
  EXPECT_EQ(Safety(1), -37);
  EXPECT_EQ(Safety(0), 0);
}

TEST_F(KingShelter, TropismIsClampedAndWrittenBack) {
  Prepare("3qk2r/5ppp/8/8/8/8/5PPP/6K1 w - -");
  EXPECT_EQ(Safety(0, 40), -shelter_tropism_penalty[0][15]);
  EXPECT_EQ(block_->king_pressure[kBlack], 15);
  EXPECT_EQ(Safety(0, -3), 0);
  EXPECT_EQ(block_->king_pressure[kBlack], 0);
  // Without the enemy's danger flag there is no safety term at all.
  block_->ply_status[2].castle_rights[kWhite] = 0;
  ClearSums();
  ScoreKingTerms(block_.get(), 2, kWhite);
  EXPECT_EQ(block_->mg_total, 0);
}

TEST_F(KingShelter, TrojanThreatChargesTheRootSide) {
  Prepare("3qk2r/5pp1/8/8/8/8/5PP1/6K1 w - -");
  const int base = Safety(0);
  ScopedValue<i32> watch(trojan_watch, 1);
  ScopedValue<int> root(root_side, kWhite);
  EXPECT_EQ(Safety(0), base - 600);
  root_side = kBlack;
  EXPECT_EQ(Safety(0), base);
  root_side = kWhite;
  Prepare("3qk2r/5pp1/8/8/8/8/5PPP/6K1 w - -");  // an h-pawn closes the file
  EXPECT_EQ(Safety(0), -shelter_tropism_penalty[block_->pawn_entry_copy.kside_shelter_gaps[kWhite]][0]);
}

TEST_F(Pieces, KingTableFollowsThePawnWings) {
  struct Case {
    const char* fen;
    int eg;
  } cases[] = {
      {"4k3/8/8/8/8/8/5P2/6K1 w - -", -20},   // pawns only on e-h: kside table
      {"4k3/8/8/8/8/8/1P6/6K1 w - -", -40},   // only on a-d: qside table
      {"4k3/8/8/8/8/8/1P3P2/6K1 w - -", -40}, // both wings: normal table
      {"4k3/8/8/8/8/8/8/6K1 w - -", 0},       // no pawns: nothing
      {"4k3/8/8/8/3K4/8/1P3P2/8 w - -", 40},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    const auto term = Term([](SearchBlock* b) { ScoreKingTerms(b, 1, kWhite); });
    EXPECT_EQ(term.second, c.eg) << c.fen;
    EXPECT_EQ(term.first, 0) << c.fen;
  }
}

TEST_F(Pieces, DevelopmentTerms) {
  struct Case {
    const char* fen;
    int root_rights, rights;
    int mg;
  } cases[] = {
      {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", 0, 0, -12},        // c-pawn blocked behind c3
      {"4k3/8/8/8/3PP3/2N5/2P5/4K3 w - -", 0, 0, 0},         // e4 frees it
      {"3qk3/8/8/8/8/8/8/4K3 w - -", 3, 3, -3 * 20},         // not castled, enemy queen
      {"4k3/8/8/8/8/8/8/4K3 w - -", 3, 3, -20},              // no enemy queen
      {"3qk3/8/8/8/8/8/8/4K3 w - -", 3, 0, -3 * 20},         // rights lost
      {"3qk3/8/8/8/8/8/8/4K3 w - -", 3, 1, -(3 * 20) / 2},   // one right lost
      {"3qk3/8/8/8/8/8/8/4K3 w - -", 3, -2, 0},              // castled
      {"3qk3/8/8/8/8/8/8/4K3 w - -", 0, 0, 0},               // no rights at the root
      {"4k3/8/8/8/8/8/8/RN2K1NR w - -", 0, 0, -2 * 12},      // knights still home
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    block_->ply_status[1].castle_rights[kWhite] = i8(c.root_rights);
    block_->ply_status[3].castle_rights[kWhite] = i8(c.rights);
    const auto term = Term([](SearchBlock* b) { ScoreDevelopmentTerms(b, 3, kWhite); });
    EXPECT_EQ(term.first, c.mg) << c.fen << " " << c.root_rights << "/" << c.rights;
    EXPECT_EQ(term.second, 0) << c.fen;
  }
  // Black's squares are the rank mirrors.
  Setup("rn2k1nr/2p5/2n5/3p4/8/8/8/4K3 b - -");
  const auto black = Term([](SearchBlock* b) { ScoreDevelopmentTerms(b, 1, kBlack); });
  EXPECT_EQ(black.first, 12 + 2 * 12);
}

TEST_F(Pieces, EveryNewBlockAndSetUpStartsWithInvalidKeys) {
  auto block = NewBlock();
  for (int s = 0; s < 64; ++s) {
    ASSERT_EQ(block->knight_mobility_key[s], kInvalidMobilityKey);
    ASSERT_EQ(block->bishop_mobility_key[0][s], kInvalidMobilityKey);
    ASSERT_EQ(block->rook_mobility_key[0][s], kInvalidMobilityKey);
    ASSERT_EQ(block->rook_mobility_key[1][s], kInvalidMobilityKey);
  }
  // Keys of 0 are real: a bishop alone on empty diagonals has both keys 0.
  std::memset(block->bishop_mobility_key, 0, sizeof block->bishop_mobility_key);
  std::memset(block->bishop_mobility_score, 0, sizeof block->bishop_mobility_score);
  SetupFen(block.get(), "k7/8/8/8/3B4/8/8/7K w - -");
  EXPECT_EQ(block->bishop_mobility_key[0][Sq("d4")], kInvalidMobilityKey);
  ScoreBishopTerms(block.get(), kWhite);
  EXPECT_EQ(block->bishop_mobility_key[0][Sq("d4")], 0u);
  EXPECT_NE(block->bishop_mobility_score[Sq("d4")], 0);
}

// Random walks over sparse and crowded boards: a block that carries its
// caches along must score every position as a block that starts afresh.
TEST_F(Pieces, CachedMobilityAgreesWithFreshMobility) {
  std::mt19937 random(20261227);
  auto carried = NewBlock();
  auto fresh = NewBlock();
  i8 board[64];
  auto random_square = [&](int lo, int hi) { return int(random() % unsigned(hi - lo + 1)) + lo; };
  for (int game = 0; game < 40; ++game) {
    std::memset(board, 0, sizeof board);
    board[random_square(0, 63)] = kKing;
    int black_king;
    do black_king = random_square(0, 63);
    while (board[black_king]);
    board[black_king] = -kKing;
    const int men = random_square(2, 24);
    for (int i = 0; i < men; ++i) {
      const int kind = random_square(kPawn, kQueen);
      const int square = kind == kPawn ? random_square(8, 55) : random_square(0, 63);
      if (!board[square]) board[square] = i8(random() & 1 ? kind : -kind);
    }
    for (int step = 0; step < 50; ++step) {
      // Move one man (never a king) to an empty square.
      const int from = random_square(0, 63), to = random_square(0, 63);
      const int kind = board[from] > 0 ? board[from] : -board[from];
      if (kind && kind != kKing && !board[to] && !(kind == kPawn && (to < 8 || to > 55))) {
        board[to] = board[from];
        board[from] = 0;
      }
      // The fresh block is set up (which resets its caches); the carried
      // block only receives the position, as a search moving along does.
      std::memcpy(fresh->position.board, board, sizeof board);
      fresh->ply_status[0] = fresh->ply_status[1] = PlyStatus{};
      RebuildPositionFromBoard(fresh.get());
      carried->position = fresh->position;
      carried->ply_status[0] = carried->ply_status[1] = PlyStatus{};
      const int wtm = step & 1;
      const int expected = ComputeStaticScore(fresh.get(), 1, wtm, -99999, 99999);
      ASSERT_EQ(ComputeStaticScore(carried.get(), 1, wtm, -99999, 99999), expected) << game << "/" << step;
    }
  }
}

}  // namespace
