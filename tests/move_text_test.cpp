/*
 * Tests the translation between moves and text in both directions: reading typed moves, game-score
 * tokens and files, and writing short, long and coordinate notation. The tests load a FEN into the
 * fixture's search block where they need a position, call the reader or writer on it, and compare
 * moves, printed output and often the raw position bytes. Helpers that list legal moves by playing
 * and taking them back give the tests a way to name moves independent of the text reader. The last
 * part walks whole move trees and checks the writer against the reader, with check marks worked
 * out from the replies. Some behaviour depends on globals outside the block, so these are reset
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fen_fixture.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"

namespace {

// Adds to the FEN fixture a legal move list, lookup by coordinates, and two wrappers around
// ParseMoveText: Parse captures what is printed, Quiet suppresses it and works at any ply.
class MoveText : public FenFixture {
 protected:
  void TearDown() override {
    // These globals outlive a test: SanOutput ends with output_long at 1 and the restricted
    // parsing test leaves four ponder replies. Without the reset, later tests would write long
    // forms or start with a stale reply count.
    output_long = 0;
    ponder_reply_count = 0;
    FenFixture::TearDown();
  }

  // The legal moves of side at ply, in generation order.
  std::vector<MoveWord> LegalMoves(int ply, int side) {
    // One buffer serves both generators: the second starts writing where the first stopped, so
    // captures come before the other moves.
    MoveWord list[kMaxMovesPerPosition];
    MoveWord* end = ListCaptureMoves(block, ply, side, list);
    end = ListNonCaptureMoves(block, ply, side, end);
    std::vector<MoveWord> legal;
    for (MoveWord* m = list; m < end; ++m) {
      // The generators may offer moves that leave the own king attacked, so each is tried on the
      // board. The king's square is read after the move is played, which makes king moves count
      // from their new square. The move is taken back whether or not it was kept.
      PlayMove(block, ply, *m, side);
      if (!SquareAttackedBy(block, block->position.king_location[side], side ^ 1)) legal.push_back(*m);
      TakeBackMove(block, ply, *m, side);
    }
    return legal;
  }

  // Looks a move up among the legal ones at ply 0 by its coordinate text. Promotions need their
  // capital letter, as in "e7d8Q", which tells the four choices apart. A miss is recorded as a
  // non-fatal failure and yields 0, so the calling test runs on with no move.
  MoveWord Find(const char* coordinates) {
    for (MoveWord m : LegalMoves(0, side_to_move)) {
      if (std::strcmp(FormatMoveCoordinates(m), coordinates) == 0) return m;
    }
    ADD_FAILURE() << "no legal move " << coordinates;
    return 0;
  }

  // Parses a copy of text loudly at ply 0; returns the move's coordinates
  // ("" for none) and what was printed.
  std::pair<std::string, std::string> Parse(const char* text, int restricted = 0) {
    // The parser shortens its text in place, so it gets a writable copy; the extra 1 brings the
    // terminating zero along.
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    ::testing::internal::CaptureStdout();
    MoveWord m = ParseMoveText(block, copy.data(), 0, side_to_move, 0, restricted);
    std::string printed = ::testing::internal::GetCapturedStdout();
    // The coordinates go into a string here, so the result does not depend on the formatter's
    // buffer lasting.
    return {m ? FormatMoveCoordinates(m) : "", printed};
  }

  // Silent counterpart of Parse: the fifth argument is 1, which keeps a refusal from printing. Ply
  // and side are parameters because the tree walk calls it below the root.
  MoveWord Quiet(const std::string& text, int ply, int side) {
    std::vector<char> copy(text.begin(), text.end());
    // Copying a string's characters leaves out its terminator, which the parser needs.
    copy.push_back(0);
    return ParseMoveText(block, copy.data(), ply, side, 1, 0);
  }
};

struct Spelling {
  const char* fen;
  const char* text;
  const char* move;   // coordinates, "" when refused
  // The entire expected output, empty when the move is accepted. A refusal quotes the text as it
  // stands after cutting, so "e5?" is reported as "e5".
  const char* printed;
};

// Both knights reach d2, so "Nd2" is ambiguous, while g3 can be reached from f1 alone and needs no
// qualifier.
constexpr const char* kKnights = "4k3/8/8/8/8/8/8/1N2KN2 w - -";
// The bishop stands on the b-file, so this separates the two meanings of the letter: "Bc3" is the
// bishop move, but lower-case "bc3" is refused.
constexpr const char* kBishopFen = "4k3/8/8/8/8/8/1B6/4K3 w - -";
// The black king on e8 blocks the e7 pawn, leaving the capture on d8 with its four promotions.
// That makes a bare "exd8" ambiguous. A queen or rook on d8 gives check; a bishop or knight does
// not.
constexpr const char* kPromotion = "3rk3/4P3/8/8/8/8/8/4K3 w - -";
constexpr const char* kCastling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
constexpr const char* kCastlingBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
// Black's own pawns shut the king in, so Ra8 is mate. The reader must take it with "+", with "#"
// or with no mark.
constexpr const char* kMate = "6k1/5ppp/8/8/8/8/8/R5K1 w - -";

TEST_F(MoveText, SpellingsAndRejections) {
  // A check mark may be left out, but a wrong one refuses the move: "e4+" gives no check. "Nf"
  // names a single move, while "N3" fits a3, c3, f3 and h3 and is ambiguous. When both squares of
  // a pawn move are written without a piece letter, whatever follows is read as the promotion, so
  // "e2e4+" fails and "e7d8" fails for lack of one.
  const Spelling cases[] = {
      {kStartFen, "e4", "e2e4", ""},
      {kStartFen, "e2e4", "e2e4", ""},
      {kStartFen, "e2-e4", "e2e4", ""},
      {kStartFen, "Pe4", "e2e4", ""},
      {kStartFen, "pe4", "e2e4", ""},
      {kStartFen, "ee4", "e2e4", ""},
      {kStartFen, "e4!?", "e2e4", ""},
      {kStartFen, "e4?!", "e2e4", ""},
      {kStartFen, "e4+", "", "Illegal move: e4+\n"},
      {kStartFen, "e5?", "", "Illegal move: e5\n"},
      {kStartFen, "e-e4", "", "Illegal move: e-e4\n"},
      {kStartFen, "Nf3", "g1f3", ""},
      {kStartFen, "nf3", "g1f3", ""},
      {kStartFen, "Ngf3", "g1f3", ""},
      {kStartFen, "N1f3", "g1f3", ""},
      {kStartFen, "Ng1f3", "g1f3", ""},
      {kStartFen, "Ng1-f3", "g1f3", ""},
      {kStartFen, "g1f3", "g1f3", ""},
      {kStartFen, "Nf", "g1f3", ""},
      {kStartFen, "Ng-f3", "", "Illegal move: Ng-f3\n"},
      {kStartFen, "N3", "", "Illegal move (ambiguous): N3\n"},
      {kStartFen, "Nxf3", "", "Illegal move: Nxf3\n"},
      {kStartFen, "e2e4+", "", "Illegal move: e2e4+\n"},
      {kStartFen, "e2e5", "", "Illegal move: e2e5\n"},
      {kStartFen, "Qd8", "", "Illegal move: Qd8\n"},
      {kStartFen, "Zf3", "", "Illegal move: Zf3\n"},
      {kStartFen, "", "", "Illegal move: \n"},   // an empty text names no move
      {kKnights, "Nbd2", "b1d2", ""},
      {kKnights, "Nfd2", "f1d2", ""},
      {kKnights, "Nd2", "", "Illegal move (ambiguous): Nd2\n"},
      {kBishopFen, "Bc3", "b2c3", ""},
      {kBishopFen, "Bb2c3", "b2c3", ""},
      {kBishopFen, "bc3", "", "Illegal move: bc3\n"},
      {kPromotion, "exd8", "", "Illegal move (ambiguous): exd8\n"},
      {kPromotion, "ed", "", "Illegal move (ambiguous): ed\n"},
      {kPromotion, "exd8=Q", "e7d8Q", ""},
      {kPromotion, "exd8=Q+", "e7d8Q", ""},
      {kPromotion, "exd8Q", "e7d8Q", ""},
      {kPromotion, "exd8q", "e7d8Q", ""},
      {kPromotion, "exd8b", "e7d8B", ""},
      {kPromotion, "ed8=R", "e7d8R", ""},
      {kPromotion, "exd8=N+", "", "Illegal move: exd8=N+\n"},
      {kPromotion, "e7d8n", "e7d8N", ""},
      {kPromotion, "e7d8=N", "e7d8N", ""},
      {kPromotion, "e7d8", "", "Illegal move: e7d8\n"},
      {kPromotion, "e7d8=", "", "Illegal move: e7d8=\n"},
      {kPromotion, "e7d8x", "", "Illegal move: e7d8x\n"},
      {kPromotion, "exd8=", "", "Illegal move: exd8=\n"},
      {kPromotion, "exd8=X", "", "Illegal move: exd8=X\n"},
      {kPromotion, "exd8=K", "", "Illegal move: exd8=K\n"},
      {kCastling, "O-O", "e1g1", ""},
      {kCastling, "o-o", "e1g1", ""},
      {kCastling, "0-0", "e1g1", ""},
      {kCastling, "O-O+", "e1g1", ""},
      {kCastling, "Kg1", "e1g1", ""},
      {kCastling, "e1g1", "e1g1", ""},
      {kCastling, "O-O-O", "e1c1", ""},
      {kCastling, "o-o-o", "e1c1", ""},
      {kCastling, "0-0-0+", "e1c1", ""},
      {kCastling, "OO", "", "Illegal move: OO\n"},
      {kCastlingBlack, "O-O", "e8g8", ""},
      {kCastlingBlack, "0-0-0", "e8c8", ""},
      {kMate, "Ra8", "a1a8", ""},
      {kMate, "Ra8+", "a1a8", ""},
      {kMate, "Ra8#", "a1a8", ""},
      // A pinned man's moves are not candidates.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", "Nc3", "", "Illegal move: Nc3\n"},
  };
  for (const Spelling& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.text);
    Load(c.fen);
    BoardState before = block->position;
    auto [move, printed] = Parse(c.text);
    EXPECT_EQ(move, c.move);
    EXPECT_EQ(printed, c.printed);
    // Parsing must leave the position byte for byte as it was, for refused texts as well as
    // accepted ones.
    EXPECT_EQ(std::memcmp(&before, &block->position, sizeof before), 0);
  }
}

TEST_F(MoveText, TextIsCutInPlaceAtTheFirstMark) {
  Load(kStartFen);
  // These are arrays, not pointers to literals, because the parser writes into them: "e4!?"
  // becomes "e4" when a zero replaces the first mark.
  char text[] = "e4!?";
  EXPECT_NE(ParseMoveText(block, text, 0, kWhite, 1, 0), 0u);
  EXPECT_STREQ(text, "e4");
  char query[] = "Nf3?!";
  EXPECT_NE(ParseMoveText(block, query, 0, kWhite, 1, 0), 0u);
  EXPECT_STREQ(query, "Nf3");
  // Nothing but a mark names no move, even where only one move is legal.
  Load("7k/8/8/8/8/8/r7/1r5K w - -");
  for (const char* marks : {"??", "!", "?!", ""}) {
    char copy[8];
    std::strcpy(copy, marks);
    EXPECT_EQ(ParseMoveText(block, copy, 0, kWhite, 1, 0), 0u) << marks;
  }
}

TEST_F(MoveText, LongTextsAreRefusedWithoutOverrun) {
  Load(kStartFen);
  // Up to 126 characters the work area holds the text.
  std::string fits = "e2e4" + std::string(122, ' ');
  EXPECT_EQ(Parse(fits.c_str()).first, "e2e4");
  // 127 is the first length refused, one more than the 126 characters accepted above; 400 is far
  // past it.
  for (size_t length : {127u, 128u, 400u}) {
    SCOPED_TRACE(length);
    // The same move as in the accepted text, padded with blanks, so that length is the one thing
    // that can cause the refusal.
    std::string coordinate = "e2e4" + std::string(length - 4, ' ');
    EXPECT_EQ(Parse(coordinate.c_str()).first, "");
    // The piece-letter form reaches the limit by another route: length - 2 letters plus "f3" make
    // exactly length characters. The refusal must still print the whole text, uncut.
    std::string san = std::string(length - 2, 'N') + "f3";
    auto [move, printed] = Parse(san.c_str());
    EXPECT_EQ(move, "");
    EXPECT_EQ(printed, "Illegal move: " + san + "\n");
  }
  // The two other entry points get an overlong text as well and must report no move. ReadMoveToken
  // is given a writable, terminated copy, while ParsedMovePieceType takes const text.
  std::string huge(300, 'e');
  EXPECT_EQ(ParsedMovePieceType(block, huge.c_str(), 0, kWhite), 0);
  std::vector<char> token(huge.begin(), huge.end());
  token.push_back(0);
  EXPECT_EQ(ReadMoveToken(block, token.data(), 0, kWhite), 0);
}

TEST_F(MoveText, SilentFailuresPrintNothing) {
  Load(kStartFen);
  ::testing::internal::CaptureStdout();
  // Covers an ambiguous text, a pawn move out of reach, an illegal coordinate move and a promotion
  // with no piece letter; with the fifth argument at 1 none of them may print.
  for (const char* text : {"N3", "e5", "e2e5", "e7e8="}) {
    char copy[16];
    std::strcpy(copy, text);
    EXPECT_EQ(ParseMoveText(block, copy, 0, kWhite, 1, 0), 0u);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(MoveText, RestrictedParsingReadsThePonderReplies) {
  Load(kStartFen);
  const MoveWord e4 = Find("e2e4");
  const MoveWord nf3 = Find("g1f3");
  const MoveWord d4 = Find("d2d4");
  // Taken as legal: a king move the generator would never offer.
  const MoveWord phantom = MakeMove(4, 12, kKing);
  move_text_scratch[0] = e4;
  // A zero slot is skipped and does not end the list: the knight move after it must still be
  // found.
  move_text_scratch[1] = 0;  // removed
  move_text_scratch[2] = nf3;
  move_text_scratch[3] = phantom;
  move_text_scratch[4] = d4;
  // The count covers slots 0 to 3, removed entry included, so d4 in slot 4 lies just past the end.
  // It is therefore refused in restricted mode although it is legal, and accepted once the
  // restriction is off.
  ponder_reply_count = 4;
  EXPECT_EQ(Parse("e4", 1).first, "e2e4");
  EXPECT_EQ(Parse("Nf3+", 1).first, "g1f3");  // no check test either
  EXPECT_EQ(Parse("Ke2", 1).first, "e1e2");
  EXPECT_EQ(Parse("g1f3", 1).first, "g1f3");
  EXPECT_EQ(Parse("d4", 1), std::make_pair(std::string(), std::string("Illegal move: d4\n")));
  EXPECT_EQ(Parse("Nc3", 1).first, "");
  EXPECT_EQ(Parse("d4", 0).first, "d2d4");
}

TEST_F(MoveText, ParsedPieceTypeLeavesTheTextAlone) {
  Load(kKnights);
  const char text[] = "Nbd2!";
  EXPECT_EQ(ParsedMovePieceType(block, text, 0, kWhite), kKnight);
  EXPECT_STREQ(text, "Nbd2!");
  EXPECT_EQ(ParsedMovePieceType(block, "Ke2", 0, kWhite), kKing);
  // An ambiguous text and one that fits no move give the same 0, so callers cannot tell the two
  // apart from the result.
  EXPECT_EQ(ParsedMovePieceType(block, "Nd2", 0, kWhite), 0);
  EXPECT_EQ(ParsedMovePieceType(block, "Nd3", 0, kWhite), 0);
}

struct Token {
  const char* fen;
  const char* text;
  const char* move;  // coordinates; "0" for no move, "-1" for exit
};

TEST_F(MoveText, ReadMoveTokenSkipsNumbersAndResults) {
  // A move number with its dots is stripped before the move is read, and a bare number leaves no
  // move. Results such as "1-0" and "0-1" must not be confused with castling written in zeros,
  // which the "0-0" rows cover.
  const Token cases[] = {
      {kStartFen, "1.e4", "e2e4"},
      {kStartFen, "1...e4", "e2e4"},
      {kStartFen, "e4", "e2e4"},
      {kStartFen, "12.", "0"},
      {kStartFen, "1-0", "0"},
      {kStartFen, "0-1", "0"},
      {kStartFen, "1/2-1/2", "0"},
      {kStartFen, "*", "0"},
      {kStartFen, "{comment}", "0"},
      {kStartFen, "exit", "-1"},
      {kStartFen, "N3", "0"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", "12...Nf6", "g8f6"},
      {kCastling, "0-0", "e1g1"},
      {kCastling, "0-0-0", "e1c1"},
      {kCastling, "12.O-O", "e1g1"},
  };
  for (const Token& c : cases) {
    SCOPED_TRACE(c.text);
    Load(c.fen);
    char copy[32];
    std::strcpy(copy, c.text);
    ::testing::internal::CaptureStdout();
    i32 result = ReadMoveToken(block, copy, 0, side_to_move);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The exit code -1 is sorted out before the cast, since it is not a move and must not reach
    // the formatter.
    std::string got = result == -1 ? "-1" : result == 0 ? "0" : FormatMoveCoordinates(MoveWord(result));
    EXPECT_EQ(got, c.move);
  }
}

struct SanCase {
  const char* fen;
  const char* move;  // coordinates
  const char* san;
  int long_form;
};

TEST_F(MoveText, SanOutput) {
  // Disambiguation prefers the file, then the rank, then both. With queens on b1, b3 and d1 all
  // reaching d3, the one on d1 needs its file (Qdd3). The one on b3 shares its file with b1 and
  // uses its rank (Q3d3). The one on b1 shares file and rank and needs both (Qb1d3). The long form
  // writes the from square in full, though castling keeps its usual text.
  const SanCase cases[] = {
      {kStartFen, "e2e4", "e4", 0},
      {kStartFen, "g1f3", "Nf3", 0},
      {kKnights, "b1d2", "Nbd2", 0},
      {kKnights, "f1d2", "Nfd2", 0},
      {kKnights, "f1g3", "Ng3", 0},
      {"4k3/8/8/8/1N6/8/1N6/4K3 w - -", "b2d3", "N2d3", 0},
      {"4k3/8/8/8/1N6/8/1N6/4K3 w - -", "b4d3", "N4d3", 0},
      {"4k3/8/8/8/8/1Q6/8/1Q1QK3 w - -", "b1d3", "Qb1d3", 0},
      {"4k3/8/8/8/8/1Q6/8/1Q1QK3 w - -", "b3d3", "Q3d3", 0},
      {"4k3/8/8/8/8/1Q6/8/1Q1QK3 w - -", "d1d3", "Qdd3", 0},
      {kPromotion, "e7d8Q", "exd8=Q+", 0},
      {kPromotion, "e7d8R", "exd8=R+", 0},
      {kPromotion, "e7d8B", "exd8=B", 0},
      {kPromotion, "e7d8N", "exd8=N", 0},
      {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8Q", "b8=Q+", 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6", 0},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", "O-O", 0},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", "O-O-O", 0},
      {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", "O-O+", 0},
      {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", "O-O-O", 0},
      {kMate, "a1a8", "Ra8#", 0},
      {"3k4/8/8/3p4/4P3/8/8/4K2R w K -", "h1h8", "Rh1h8+", 1},
      {"3k4/8/8/3p4/4P3/8/8/4K2R w K -", "e4d5", "e4xd5", 1},
      {"3k4/8/8/3p4/4P3/8/8/4K2R w K -", "e1f2", "Ke1f2", 1},
      {"3k4/8/8/3p4/4P3/8/8/4K2R w K -", "e1g1", "O-O", 1},
      {"3k4/8/8/3p4/4P3/8/8/4K2R w K -", "e4e5", "e4e5", 1},
      {kPromotion, "e7d8Q", "e7xd8=Q+", 1},
  };
  for (const SanCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.move);
    Load(c.fen);
    // Set for each row, so a long-form case does not carry over into a short one.
    output_long = c.long_form;
    EXPECT_STREQ(MoveToSAN(block, Find(c.move), 0, side_to_move), c.san);
  }
}

TEST_F(MoveText, MovesThatDoNotFitAreWrittenLongAndNeverPlayed) {
  Load(kStartFen);
  EXPECT_STREQ(MoveToSAN(block, 0, 0, kWhite), "null");
  BoardState before = block->position;
  // The ply status is kept apart from the position, so it needs its own copy to prove that the
  // writer did not play the move.
  PlyStatus status = block->ply_status[0];
  // The arguments are from, to, piece, captured and promotion; 28 to 36 is e4 to e5. The text
  // comes from the move word's own fields: "Bg1f3" names a bishop although a knight stands there.
  // The from square is written out even with output_long at 0, and no check mark is added, even
  // for a queen landing beside the king on d8.
  struct {
    MoveWord move;
    const char* text;
  } misfits[] = {
      {MakeMove(28, 36, kPawn), "e4e5"},                  // no pawn on e4
      {MakeMove(12, 20, kPawn, kQueen), "e2xe3"},         // nothing to take
      {MakeMove(6, 21, kBishop), "Bg1f3"},                // the man is a knight
      {MakeMove(3, 59, kQueen, kQueen), "Qd1xd8"},        // blocked
      {MakeMove(11, 19, kPawn, 0, kQueen), "d2d3=Q"},     // not the last rank
      {MakeMove(4, 6, kKing), "O-O"},                     // f1 and g1 occupied
      {MakeMove(52, 36, kPawn), "e7e5"},                  // the other side's man
  };
  for (const auto& m : misfits) {
    SCOPED_TRACE(m.text);
    EXPECT_STREQ(MoveToSAN(block, m.move, 0, kWhite), m.text);
    EXPECT_EQ(std::memcmp(&before, &block->position, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&status, &block->ply_status[0], sizeof status), 0);
  }
}

TEST_F(MoveText, CoordinateFormatter) {
  EXPECT_STREQ(FormatMoveCoordinates(MakeMove(12, 28, kPawn)), "e2e4");
  // Coordinate text does not show the capture, and the promotion letter follows directly without
  // "=".
  EXPECT_STREQ(FormatMoveCoordinates(MakeMove(52, 59, kPawn, kRook, kQueen)), "e7d8Q");
  EXPECT_STREQ(FormatMoveCoordinates(MakeMove(52, 60, kPawn, 0, kKnight)), "e7e8N");
}

// Worker threads print root moves and lines too: a text handed out in one
// thread stays as it was whatever another thread formats.
TEST_F(MoveText, ThreadsDoNotShareTheTextBuffers) {
  Load(kStartFen);
  // Both moves are looked up before any text is taken, because Find calls FormatMoveCoordinates
  // itself and could overwrite a text this thread is still holding.
  const MoveWord knight = Find("g1f3"), pawn = Find("e2e4");
  const char* san = MoveToSAN(block, knight, 0, kWhite);
  const char* coordinates = FormatMoveCoordinates(knight);
  std::string their_san, their_coordinates;
  std::thread worker([&] {
    // The worker copies its results into strings, so they stay valid after the thread and its
    // buffers are gone.
    their_san = MoveToSAN(block, pawn, 0, kWhite);
    their_coordinates = FormatMoveCoordinates(pawn);
  });
  // Joining at once keeps the two threads from using the block together and makes the worker's
  // strings ready to read.
  worker.join();
  EXPECT_EQ(their_san, "e4");
  EXPECT_EQ(their_coordinates, "e2e4");
  EXPECT_STREQ(san, "Nf3");
  EXPECT_STREQ(coordinates, "g1f3");
}

TEST_F(MoveText, ReadMovesFromFileTakesTheFirstMove) {
  Load(kStartFen);
  auto read = [&](const char* content, int one_token) {
    FILE* f = std::tmpfile();
    std::fputs(content, f);
    // Reading has to start at the beginning again; the C library also requires a reposition
    // between writing to a stream and reading from it.
    std::rewind(f);
    i32 result = ReadMovesFromFile(block, f, kWhite, one_token);
    std::fclose(f);
    return result;
  };
  EXPECT_EQ(read("1. e4 e5 2. Nf3", 0), i32(Find("e2e4")));
  EXPECT_EQ(read("  \n 12.Nf3", 0), i32(Find("g1f3")));
  // With one_token set the first token decides: "1." holds no move, so the answer is 0 and e4 is
  // not reached.
  EXPECT_EQ(read("1. e4", 1), 0);
  EXPECT_EQ(read("d4 e4", 1), i32(Find("d2d4")));
  // "exit" ends the search before the legal e4 behind it. The next line gets the same -1 by
  // reaching the end of the file without finding a legal move.
  EXPECT_EQ(read("xyz exit e4", 0), -1);
  EXPECT_EQ(read("xyz Ke7", 0), -1);
  // A token of 500 characters must be skipped as a whole, with no part of it taken for a move, and
  // reading must carry on to e4.
  EXPECT_EQ(read((std::string(500, 'N') + " e4").c_str(), 0), i32(Find("e2e4")));
}

// ---- Round trip over the trees of the perft positions ----

struct TreeStats {
  // Legal moves counted at the deepest ply, for comparison with the known perft number.
  long moves_at_last_ply = 0;
};

class SanRoundTrip : public MoveText {
 protected:
  // The forms the writer may use, shortest disambiguation first.
  std::vector<std::string> Forms(MoveWord m) {
    // Indexed by piece code, so the letters must follow the order of the piece constants; the
    // blank fills code 0, which means no piece.
    static const char* const kLetters = " PNBRQK";
    const int piece = MovePiece(m), from = MoveFrom(m), to = MoveTo(m);
    // File is the remainder by 8 and rank the quotient: 12 gives file 4 and rank 1, hence "e2".
    auto square = [](int s) { return std::string{char('a' + s % 8), char('1' + s / 8)}; };
    std::string tail = (MoveCaptured(m) ? "x" : "") + square(to);
    if (MovePromote(m)) tail += std::string("=") + kLetters[MovePromote(m)];
    const std::string file(1, char('a' + from % 8)), rank(1, char('1' + from / 8));
    const std::string letter(1, kLetters[piece]);
    const std::string full = (piece == kPawn ? "" : letter) + square(from) + tail;
    // A pawn capture has no form without its file, so the list starts at "exd6", followed by
    // "e5xd6".
    if (piece == kPawn && MoveCaptured(m)) return {file + tail, full};
    if (piece == kPawn) return {tail, file + tail, full};
    // For a knight from b1 to d2 this gives "Nd2", "Nbd2", "N1d2" and "Nb1d2". The order matters,
    // since Check takes the first form that reads back as the move.
    return {letter + tail, letter + file + tail, letter + rank + tail, full};
  }

  // Tests one legal move in four ways: its text reads back as the same move, its mark matches the
  // replies, its body is the shortest form the reader accepts, and its long form reads back too.
  void Check(MoveWord m, int ply, int side) {
    const BoardState before = block->position;
    std::string san = MoveToSAN(block, m, ply, side);
    // A fatal assertion, because a changed board would make the remaining checks and the rest of
    // the walk meaningless.
    ASSERT_EQ(std::memcmp(&before, &block->position, sizeof before), 0) << san;

    EXPECT_EQ(Quiet(san, ply, side), m) << san;

    // The mark, from the replies.
    PlayMove(block, ply, m, side);
    bool check = SquareAttackedBy(block, block->position.king_location[side ^ 1], side);
    // The replies are listed while the move is still on the board, one ply deeper, and must be
    // found before it is taken back. Check without a reply is mate; no check means no mark, even
    // in stalemate.
    bool replies = !LegalMoves(ply + 1, side ^ 1).empty();
    TakeBackMove(block, ply, m, side);
    std::string mark = check ? (replies ? "+" : "#") : "";
    // Guards the subtraction below: were the text shorter than the mark, the unsigned difference
    // would wrap and substr would throw.
    ASSERT_GE(san.size(), mark.size());
    EXPECT_EQ(san.substr(san.size() - mark.size()), mark) << san;
    std::string body = san.substr(0, san.size() - mark.size());

    const int piece = MovePiece(m);
    // A king step changes the square number by 1, 7, 8 or 9, so a difference of 2 identifies
    // castling. File 2 is the c-file, the queen side.
    if (piece == kKing && (MoveTo(m) - MoveFrom(m) == 2 || MoveFrom(m) - MoveTo(m) == 2)) {
      EXPECT_EQ(body, MoveTo(m) % 8 == 2 ? "O-O-O" : "O-O");
    } else {
      // The first form that names the move, and no earlier one does.
      std::string expected;
      for (const std::string& form : Forms(m)) {
        // The forms carry no check mark, which works because the reader treats it as optional. If
        // no form names the move, expected stays empty and the comparison below fails.
        if (Quiet(form, ply, side) == m) {
          expected = form;
          break;
        }
      }
      EXPECT_EQ(body, expected) << FormatMoveCoordinates(m);
    }

    // Switched on for this one call and off again before the text is read back, so the rest of the
    // walk keeps to the short form.
    output_long = 1;
    std::string long_text = MoveToSAN(block, m, ply, side);
    output_long = 0;
    // A pawn push in the long form reads as coordinates, where a check mark
    // stands for a promotion letter: "e2e4+" names no move.
    bool coordinates_with_mark = piece == kPawn && !MoveCaptured(m) && !MovePromote(m) && !mark.empty();
    if (!coordinates_with_mark) {
      EXPECT_EQ(Quiet(long_text, ply, side), m) << long_text;
    }
  }

  // Checks the moves at each level on the way down, not just the last. The moves of a node sit in
  // their own vector, so the recursion does not disturb the loop.
  void Walk(int ply, int side, int depth, TreeStats& stats) {
    for (MoveWord m : LegalMoves(ply, side)) {
      Check(m, ply, side);
      // A fatal assertion returns from Check alone, so the walk has to look for it here and again
      // after the recursion, where the move has already been taken back.
      if (HasFatalFailure()) return;
      // At the last ply a legal move counts as one leaf and need not be played.
      if (depth == 1) {
        ++stats.moves_at_last_ply;
        continue;
      }
      PlayMove(block, ply, m, side);
      Walk(ply + 1, side ^ 1, depth - 1, stats);
      TakeBackMove(block, ply, m, side);
      if (HasFatalFailure()) return;
    }
  }
};

TEST_F(SanRoundTrip, EveryMoveToDepthThreeOfThePerftPositions) {
  const struct {
    const char* fen;
    long leaves;
  } positions[] = {
      {kStartFen, 8902},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 2812},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 62379},
  };
  for (const auto& p : positions) {
    SCOPED_TRACE(p.fen);
    Load(p.fen);
    TreeStats stats;
    Walk(0, side_to_move, 3, stats);
    if (HasFatalFailure()) return;
    // The perft count proves that the walk covered the full tree: from the start position there
    // are 20 first moves, 400 positions after two plies and 8902 move sequences of three.
    EXPECT_EQ(stats.moves_at_last_ply, p.leaves);
  }
}

}  // namespace
