/*
 * Feeds FEN texts to the position loader and compares the whole printed output, the position read
 * back and the reset state with what is expected, then turns to the consistency self-test and the
 * small printers. In the fixture tests a text passes through Load into one block that outlives the
 * tests, so each case starts from whatever the one before left there. The loader also reads and
 * writes globals: setup_fen decides which position replaces a refused one, and message_log
 * receives a copy of the verdict. The self-test ends the program when it finds a mismatch, so its
 * failures are provoked in a child process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "book/learning.h"
#include "fen_fixture.h"
#include "base/messages.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/zobrist.h"

namespace {

// The wording that goes with an empty setup_fen, which the fixture guarantees at the start of each
// test. With a stored set-up position a refused typed text prints a different last line.
const std::string kFallback = "Illegal position, using normal initial chess position\n";

// Builds the full text of a refusal: the single complaints first, each ending in its own newline,
// then the quoted string, then the fallback line. For typed input the quoted string is the first
// field only; for a stored set-up it is the whole text, so that caller passes all of it.
std::string Rejected(const std::string& messages, const std::string& placement) {
  return messages + "bad string = \"" + placement + "\"\n" + kFallback;
}

struct FenCase {
  const char* fen;
  std::string output;   // everything printed, in order
  // Written the way CurrentFen writes it: four fields without move counters, and "-" for an en
  // passant square that was not kept.
  const char* result;   // the position afterwards
};

class FenSetup : public FenFixture {};

// The cases share one block and run in order, so a refused text must replace the position of the
// case before with the start position, and an accepted one must clear its rights and en passant
// square.
TEST_F(FenSetup, EveryMessageAndFallback) {
  // The limits on men depend on the pawns, because an extra piece costs a promotion. Two knights
  // beside 8 pawns make 10 and fit, while 3 knights with 8 pawns make 11 and do not; 9 pawns with
  // 2 knights also make 11, which is why that case reports both. The case with 5 knights, 5
  // bishops and 6 rooks has no pawns, so no kind is too many, but with the king it comes to 17
  // men.
  const FenCase cases[] = {
      {kStartFen, "", kStartFen},
      // En passant squares survive only when the side to move can take.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
      {"rnbqkbnr/ppppp1pp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3", "",
       "rnbqkbnr/ppppp1pp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6", "", "4k3/8/8/4p3/8/8/8/4K3 w - -"},
      // A pawn on h3 is no neighbour of a pawn on a4.
      {"4k3/8/8/8/P7/7p/8/4K3 b - a3", "", "4k3/8/8/8/P7/7p/8/4K3 b - -"},
      {"8/8/8/8/8/8/8/K6k w - -", "", "8/8/8/8/8/8/8/K6k w - -"},
      // "-" fields and a castling word that begins with "-" say nothing.
      {"4k3/8/8/8/8/8/8/4K3 w -x -x", "", "4k3/8/8/8/8/8/8/4K3 w - -"},
      {"4k3/8/8/8/8/8/8/4K3 w", "", "4k3/8/8/8/8/8/8/4K3 w - -"},
      // The digit 9 ends the placement field.
      {"4k3/8/8/8/8/8/8/4K39/p w - -", "", "4k3/8/8/8/8/8/8/4K3 w - -"},
      // Rights that do not fit the board are dropped, the rest kept.
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -", "ERROR-- castling status does not match board position\n",
       "r3k2r/8/8/8/8/8/8/R3K3 w Qkq -"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", "ERROR-- castling status does not match board position\n",
       "r3k2r/8/8/8/8/8/8/R2K3R w kq -"},
      {"r3k3/8/8/8/8/8/8/R3K2R w KQkq -", "ERROR-- castling status does not match board position\n",
       "r3k3/8/8/8/8/8/8/R3K2R w KQq -"},
      {"4k3/8P/8/8/8/8/8/4K3 w - -", Rejected("more than 8 squares on one rank\n", "4k3/8P/8/8/8/8/8/4K3"),
       kStartFen},
      {"4k3/8/8/8/8/8/8/2K5N w - -", Rejected("more than 8 squares on one rank\n", "4k3/8/8/8/8/8/8/2K5N"),
       kStartFen},
      {"4k3/27/8/8/8/8/8/4K3 w - -", Rejected("more than 8 squares on one rank\n", "4k3/27/8/8/8/8/8/4K3"),
       kStartFen},
      {"4k3/8/8/8/8/8/8/4K3", Rejected("side to move is bad\n", "4k3/8/8/8/8/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/8/8/8/4K3 x - -", Rejected("side to move is bad\n", "4k3/8/8/8/8/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/8/8/8/4K3 w x -", Rejected("castling status is bad.\n", "4k3/8/8/8/8/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/8/8/8/4K3 w - e9", Rejected("enpassant status is bad.\n", "4k3/8/8/8/8/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/8/8/8/4K3 w - 3e", Rejected("enpassant status is bad.\n", "4k3/8/8/8/8/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/4p3/8/8/4K3 w - e4",
       Rejected("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/8/8/4p3/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/8/8/8/4K3 w - e6",
       Rejected("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/8/8/8/8/8/4K3"), kStartFen},
      // The double step must be the last move of the side not to move,
      // across two empty squares.
      {"4k3/8/8/4p3/3P4/8/8/4K3 b - e6",
       Rejected("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/8/4p3/3P4/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/3pP3/8/8/4K3 w - e3",
       Rejected("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/8/8/3pP3/8/8/4K3"), kStartFen},
      {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6",
       Rejected("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/4n3/3Pp3/8/8/8/4K3"), kStartFen},
      {"4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6",
       Rejected("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/4n3/8/3Pp3/8/8/8/4K3"), kStartFen},
      // Every bad field is reported in one pass.
      {"4k3/8/8/8/8/8/8/4K3 x y z9",
       Rejected("side to move is bad\ncastling status is bad.\nenpassant status is bad.\n", "4k3/8/8/8/8/8/8/4K3"),
       kStartFen},
      {"4k3/8/8/8/8/8/8/8 w - -", Rejected("illegal position, no white king\n", "4k3/8/8/8/8/8/8/8"), kStartFen},
      {"8/8/8/8/8/8/8/4K3 w - -", Rejected("illegal position, no black king\n", "8/8/8/8/8/8/8/4K3"), kStartFen},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", Rejected("illegal position, too many white kings\n", "4k3/8/8/8/8/8/8/3KK3"),
       kStartFen},
      {"3kk3/8/8/8/8/8/8/4K3 b - -", Rejected("illegal position, too many black kings\n", "3kk3/8/8/8/8/8/8/4K3"),
       kStartFen},
      {"4k3/4R3/8/8/8/8/8/4K3 w - -", Rejected("ERROR side not on move is in check!\n", "4k3/4R3/8/8/8/8/8/4K3"),
       kStartFen},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",
       Rejected("illegal position, too many white pawns\n", "4k3/8/8/8/8/P7/PPPPPPPP/4K3"), kStartFen},
      {"4k3/8/8/8/8/PNN5/PPPPPPPP/4K3 w - -",
       Rejected("illegal position, too many white pawns\nillegal position, too many white knights\n",
                "4k3/8/8/8/8/PNN5/PPPPPPPP/4K3"),
       kStartFen},
      {"4k3/8/8/8/8/NNN5/PPPPPPPP/4K3 w - -",
       Rejected("illegal position, too many white knights\n", "4k3/8/8/8/8/NNN5/PPPPPPPP/4K3"), kStartFen},
      {"4k3/8/8/8/8/BBB5/PPPPPPPP/4K3 w - -",
       Rejected("illegal position, too many white bishops\n", "4k3/8/8/8/8/BBB5/PPPPPPPP/4K3"), kStartFen},
      {"4k3/8/8/8/8/RRR5/PPPPPPPP/4K3 b - -",
       Rejected("illegal position, too many white rooks\n", "4k3/8/8/8/8/RRR5/PPPPPPPP/4K3"), kStartFen},
      {"4k3/8/8/8/8/QQQ5/PPPPPPPP/4K3 b - -",
       Rejected("illegal position, too many white queens\n", "4k3/8/8/8/8/QQQ5/PPPPPPPP/4K3"), kStartFen},
      {"4K3/8/8/8/8/nnn5/pppppppp/4k3 w - -",
       Rejected("illegal position, too many black knights\n", "4K3/8/8/8/8/nnn5/pppppppp/4k3"), kStartFen},
      {"NNNNNBBB/BBRRRRRR/8/8/8/8/8/k3K3 w - -",
       Rejected("illegal position, too many white pieces\n", "NNNNNBBB/BBRRRRRR/8/8/8/8/8/k3K3"), kStartFen},
      {"P3k3/8/8/8/8/8/8/p3K3 w - -",
       Rejected("illegal position, white pawns on first/eighth rank(s)\n"
                "illegal position, black pawns on first/eighth rank(s)\n",
                "P3k3/8/8/8/8/8/8/p3K3"),
       kStartFen},
  };
  for (const FenCase& c : cases) {
    SCOPED_TRACE(c.fen);
    // Exact equality also catches extra lines, so the cases with empty output prove that a good
    // position loads silently.
    EXPECT_EQ(LoadCapturing(c.fen), c.output);
    EXPECT_EQ(CurrentFen(), c.result);
  }
}

// An empty text gives a word count of 0. The side to move and both kings are missed, but absent
// castling and en passant fields draw no complaint.
TEST_F(FenSetup, EmptyWordListFallsBack) {
  EXPECT_EQ(LoadCapturing(""),
            Rejected("side to move is bad\nillegal position, no white king\nillegal position, no black king\n", ""));
  EXPECT_EQ(CurrentFen(), kStartFen);
}

TEST_F(FenSetup, MissingOrDashEnPassantFieldClearsTheOldSquare) {
  const char* with_square = "4k3/8/8/3Pp3/8/8/8/4K3 w - e6";
  // The same pawns stand on d5 and e5 in both texts, so a capture on e6 would still fit the board.
  // Only the field, given as a dash or left out, can make the square go away.
  for (const char* next : {"4k3/8/8/3Pp3/8/8/8/4K3 w - -", "4k3/8/8/3Pp3/8/8/8/4K3 w -"}) {
    SCOPED_TRACE(next);
    Load(with_square);
    // e6 is rank index 5 and file index 4, so 5 * 8 + 4 = 44. Without this assertion the later
    // test for 0 could pass although no square had ever been set.
    ASSERT_EQ(block->ply_status[0].ep_square, 44);
    Load(next);
    EXPECT_EQ(block->ply_status[0].ep_square, 0);
  }
}

// Builds the key independently of the loader. A castling key is mixed in for a right that is
// absent, so the white king on d1 brings in both white keys, while black's two rights add nothing.
TEST_F(FenSetup, KeysIncludeOnlyTheFittingRights) {
  Load("r3k2r/8/8/8/8/8/8/R2K3R w KQkq -");
  // Both white rights absent, both black present.
  u64 expected = castle_keys[kWhite] ^ castle_keys[kWhite + 2];
  for (int sq = 0; sq < 64; ++sq) {
    int code = block->position.board[sq];
    // Positive codes are white men and index side 1, negative ones are black and index side 0; the
    // kind is the code without its sign.
    if (code) expected ^= piece_keys[code > 0][code > 0 ? code : -code][sq];
  }
  EXPECT_EQ(block->position.hash_key, expected);
}

// The stored text is itself the game's initial position, so when it is refused it cannot serve as
// the fallback, and the standard array has to be used.
TEST_F(FenSetup, RejectedStoredFenUsesTheStandardArray) {
  std::strcpy(setup_fen, "4k3/8/8/8/8/8/8/8 w - -");
  EXPECT_EQ(LoadCapturing(setup_fen, 1),
            Rejected("illegal position, no white king\n", "4k3/8/8/8/8/8/8/8 w - -"));
  EXPECT_EQ(CurrentFen(), kStartFen);
  // A refusal leaves the stored text as it was, even though the board now shows another position.
  EXPECT_STREQ(setup_fen, "4k3/8/8/8/8/8/8/8 w - -");
}

TEST_F(FenSetup, RejectedTypedFenUsesTheGamesInitialPositionAndSaysWhich) {
  // With a set-up position stored, that is the game's start, and the
  // message must not claim the normal initial position.
  std::strcpy(setup_fen, "4k3/8/8/8/8/8/8/4K2R w K -");
  std::string output = LoadCapturing("4k3/8/8/8/8/8/8/8 w - -");
  EXPECT_EQ(output, "illegal position, no white king\nbad string = \"4k3/8/8/8/8/8/8/8\"\n"
                    "Illegal position, using the last set-up position\n");
  // The K right comes back as well, so the stored text is loaded with all its fields and not just
  // its placement.
  EXPECT_EQ(CurrentFen(), "4k3/8/8/8/8/8/8/4K2R w K -");
}

// A snapshot of what a new game history should clear, taken after a load so that the tests can
// compare it with the values Dirty wrote.
struct ResetMarks {
  i32 killer;
  int pathl, depth, path0_pathl, path0_depth, book_distance, mate_seen, fill0, fill1, fifty;
};

ResetMarks Marks(SearchBlock* block) {
  // The values are matched to the fields of ResetMarks by position, so both lists must change
  // together. One killer entry stands for the whole table.
  return {block->killer_moves[7].newest,
          previous_variation.pathl,
          previous_variation.found_at_depth,
          block->ply_path[0].pathl,
          block->ply_path[0].found_at_depth,
          moves_since_book,
          mate_score_seen,
          block->repetition_fill[0],
          block->repetition_fill[1],
          block->ply_status[0].fifty_move_count};
}

// Puts a non-zero value in each place that Marks reads. The values differ from one another, so a
// field that was cleared or mixed up with another shows at once. Part of this state lies in the
// block and part in globals.
void Dirty(SearchBlock* block) {
  block->killer_moves[7].newest = 1234;
  previous_variation.pathl = 5;
  previous_variation.found_at_depth = 6;
  block->ply_path[0].pathl = 7;
  block->ply_path[0].found_at_depth = 8;
  moves_since_book = 9;
  mate_score_seen = 1;
  block->repetition_fill[0] = 3;
  block->repetition_fill[1] = 4;
  block->ply_status[0].fifty_move_count = 17;
}

TEST_F(FenSetup, TypedSetUpStartsANewHistory) {
  Dirty(block);
  Load("4k3/8/8/8/8/8/8/4K3 w - - 37 80");
  ResetMarks m = Marks(block);
  EXPECT_EQ(m.killer, 0);
  EXPECT_EQ(m.pathl, 0);
  EXPECT_EQ(m.depth, 0);
  EXPECT_EQ(m.path0_pathl, 0);
  EXPECT_EQ(m.path0_depth, 0);
  EXPECT_EQ(m.book_distance, 0);
  EXPECT_EQ(m.mate_seen, 0);
  EXPECT_EQ(m.fill0, 0);
  EXPECT_EQ(m.fill1, 0);
  // The text gives a half-move count of 37 and the block held 17, yet the result is 0: the loader
  // takes neither.
  EXPECT_EQ(m.fifty, 0);
}

// A stored set-up clears only what belongs to the played game, the repetition lists and the
// fifty-move count. What the search and the book have gathered stays.
TEST_F(FenSetup, StoredSetUpKeepsKillersVariationAndBookDistance) {
  Dirty(block);
  std::strcpy(setup_fen, "4k3/8/8/8/8/8/8/4K3 w - -");
  Load(setup_fen, 1);
  ResetMarks m = Marks(block);
  EXPECT_EQ(m.killer, 1234);
  EXPECT_EQ(m.pathl, 5);
  EXPECT_EQ(m.path0_pathl, 7);
  EXPECT_EQ(m.book_distance, 9);
  EXPECT_EQ(m.mate_seen, 1);
  EXPECT_EQ(m.fill0, 0);
  EXPECT_EQ(m.fill1, 0);
  EXPECT_EQ(m.fifty, 0);
}

TEST_F(FenSetup, RejectedSetUpResetsNothingOfTheHistory) {
  Dirty(block);
  // The output is captured only to keep the refusal off the console. The repetition and fifty-move
  // counts are not compared here.
  LoadCapturing("4k3/8/8/8/8/8/8/8 w - -");
  ResetMarks m = Marks(block);
  EXPECT_EQ(m.killer, 1234);
  EXPECT_EQ(m.pathl, 5);
  EXPECT_EQ(m.depth, 6);
  EXPECT_EQ(m.path0_pathl, 7);
  EXPECT_EQ(m.book_distance, 9);
  EXPECT_EQ(m.mate_seen, 1);
}

// Reads the stream from its beginning, whatever was written last, and leaves it at its end. The
// flush and rewind are needed because C does not allow a read directly after a write on the same
// stream.
std::string ReadAll(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  // The character is held in an int, since EOF lies outside the range of byte values; a char could
  // confuse it with a real byte.
  for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
  return text;
}

TEST_F(FenSetup, LogGetsTheBoardOrTheRejection) {
  // message_log is a global that the rest of the program writes to, so the old stream is kept and
  // put back at the end. Each half gets its own temporary file, so the second log holds nothing of
  // the first load.
  FILE* saved = message_log;
  message_log = std::tmpfile();
  ASSERT_NE(message_log, nullptr);
  Load("4k3/8/8/8/8/8/8/4K3 w - -");
  std::string log = ReadAll(message_log);
  EXPECT_NE(log.find("<K>"), std::string::npos);
  EXPECT_NE(log.find("-K-"), std::string::npos);
  EXPECT_EQ(log.find("bad string"), std::string::npos);
  std::fclose(message_log);

  message_log = std::tmpfile();
  // The field errors go to the console only; the verdict is logged.
  LoadCapturing("4k3/8/8/8/8/8/8/4K3 q - -");
  log = ReadAll(message_log);
  EXPECT_EQ(log, "bad string = \"4k3/8/8/8/8/8/8/4K3\"\n" + kFallback);
  std::fclose(message_log);
  message_log = saved;
}

// ---- The consistency self-test ----

class ConsistencyCheck : public FenFixture {};

// Puts a backslash before each regular-expression sign, so that a message is matched literally:
// "board[0]=2" becomes "board\[0\]=2". Unescaped, the brackets would be read as a set of
// characters and the message would not match.
std::string EscapeRegex(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}

// There is nothing to assert, because a failed check ends the whole program; returning from the
// call is the pass. The second text mixes partial rights with an en passant square, so castling
// and en passant keys both take part in the hash.
TEST_F(ConsistencyCheck, ConsistentPositionsPass) {
  for (const char* fen : {kStartFen, "r3k2r/8/8/3Pp3/8/8/8/R3K2R w Kq e6", "8/8/8/8/8/8/8/K6k w - -"}) {
    SCOPED_TRACE(fen);
    Load(fen);
    CheckPositionConsistency(block, 0, 0, "test");
  }
}

TEST_F(ConsistencyCheck, CastledInTheSearchCountsAsNoRights) {
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // Each move is played at its ply and writes the status of the next one, so after two moves the
  // current status is that of ply 2. Leaving a1 takes white's rights from 3 to 1.
  PlayMove(block, 0, MakeMove(0, 1, kRook), kWhite);   // Rb1: white keeps only K
  PlayMove(block, 1, MakeMove(60, 62, kKing), kBlack);  // O-O at ply 1
  // In two's complement -1 has both low bits set, so read as plain bits it would mean that both
  // rights are present. The check must treat it as none, or the recomputed key would lack black's
  // two castling keys. At ply 1 black still has both rights, which is why the check below fails.
  ASSERT_EQ(block->ply_status[2].castle_rights[kBlack], -1);
  ASSERT_EQ(block->ply_status[2].castle_rights[kWhite], 1);
  CheckPositionConsistency(block, 2, MakeMove(60, 62, kKing), "test");
  // The same position read at a ply whose status disagrees is caught.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        CheckPositionConsistency(block, 1, 0, "test");
      },
      ::testing::ExitedWithCode(1), "ERROR!  hash_key is bad\\.");
}

TEST_F(ConsistencyCheck, EveryCorruptionIsDiagnosedAndEndsTheProgram) {
  struct Corruption {
    const char* name;
    // Changes one thing in a freshly loaded start position, leaving the redundant data that
    // describes it untouched, so that the two disagree.
    std::function<void(SearchBlock*)> damage;
    std::string message;
  };
  // Most damage hits a single copy of the data: square 20 is empty in the start position and
  // square 48 holds a black pawn. The "pieces" tally is a sum of piece values without pawns and
  // king, so its 31 is not a number of men. A stray man on the board array gives two messages, one
  // for the disagreement with the bitboards and one for the wrong byte.
  const Corruption corruptions[] = {
      {"side set", [](SearchBlock* b) { b->position.bitboards[kWhite][0] ^= 1ull << 20; },
       "ERROR white occupied squares is bad!\n"},
      {"overlap", [](SearchBlock* b) { b->position.bitboards[kBlack][kKnight] |= 1ull << 48; },
       "ERROR two pieces on same square\n"},
      {"material", [](SearchBlock* b) { b->position.material_balance += 1; },
       "ERROR  material evaluation is wrong, good=0, bad=1\n"},
      {"pieces", [](SearchBlock* b) { b->position.piece_tally[kBlack][0] = 30; },
       "ERROR  black pieces is wrong, good=31, bad=30\n"},
      {"pawns", [](SearchBlock* b) { b->position.piece_tally[kWhite][kPawn] = 7; },
       "ERROR  white pawns is wrong, good=8, bad=7\n"},
      {"men", [](SearchBlock* b) { b->position.TotalAllPieces = 31; },
       "ERROR!  TotalAllPieces is wrong, correct=32  bad=31\n"},
      {"board byte", [](SearchBlock* b) { b->position.board[0] = kKnight; }, "ERROR!  board[0]=2, should be 4\n"},
      {"stray man", [](SearchBlock* b) { b->position.board[20] = -kKnight; },
       "ERROR!  bitboards/board[20] don't agree!\nERROR!  board[20]=-2, should be 0\n"},
      {"hash", [](SearchBlock* b) { b->position.hash_key ^= 1; }, "ERROR!  hash_key is bad.\n"},
      {"rights", [](SearchBlock* b) { b->ply_status[0].castle_rights[kBlack] = 1; }, "ERROR!  hash_key is bad.\n"},
      {"pawn hash", [](SearchBlock* b) { b->position.pawn_hash_key ^= 1; }, "ERROR!  pawn_hash_key is bad.\n"},
  };
  for (const Corruption& c : corruptions) {
    SCOPED_TRACE(c.name);
    // Reloading undoes the damage of the case before, including a changed castling right, so each
    // diagnosis has a single cause.
    Load(kStartFen);
    c.damage(block);
    // Recognisable numbers for the dump: the thread must appear as cpu-3 and the node count as
    // node=77.
    block->owner_thread = 3;
    block->node_count = 77;
    const std::string dump = "processor id: cpu-3\ncurrent move:\nmove=  piece=2, from=6, to=21, captured=0, promote=0\n";
    // The statement runs in a child process and the pattern is matched against its standard error,
    // hence the redirection of descriptor 1. The pattern fixes the order of diagnosis, dump and
    // caller but allows other text in between.
    EXPECT_EXIT(
        {
          dup2(2, 1);  // the diagnosis goes to standard output
          CheckPositionConsistency(block, 0, MakeMove(6, 21, kKnight), "test");
        },
        ::testing::ExitedWithCode(1),
        EscapeRegex(c.message) + "(.|\n)*" + EscapeRegex(dump) + "(.|\n)*" +
            EscapeRegex("called from test, ply=0\nnode=77\nactive path:\n"));
  }
}

TEST(MoveFieldPrinter, FieldsInOrder) {
  ::testing::internal::CaptureStdout();
  // A pawn on e7 takes a queen on d8 and becomes a knight. The five numbers 1, 52, 59, 5 and 2 all
  // differ, so two swapped fields could not go unnoticed.
  LogMoveFields("move=", MakeMove(52, 59, kPawn, kQueen, kKnight));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "move=  piece=1, from=52, to=59, captured=5, promote=2\n");
}

TEST(BitboardPrinters, PairRunsFromTheHFileAndGridFromTheAFile) {
  ::testing::internal::CaptureStdout();
  PrintBitboardPair(1ull << 7, 1ull << 56);  // h1 and a8
  std::string pair = ::testing::internal::GetCapturedStdout();
  const std::string empty = "- - - - - - - - ";
  // The top row is rank 8. The a8 bit of the second board comes out in the last column, and h1 of
  // the first board in the first column of the bottom row, so the files run from h to a.
  std::string expected = empty + "    " + "- - - - - - - X \n";
  for (int i = 0; i < 6; ++i) expected += empty + "    " + empty + "\n";
  expected += "X - - - - - - - " + std::string("    ") + empty + "\n";
  EXPECT_EQ(pair, expected);

  ::testing::internal::CaptureStdout();
  PrintBitboardGrid(1ull << 7);
  std::string grid = ::testing::internal::GetCapturedStdout();
  // A row is eight cells of two characters and a newline, 17 in all, so this is the bottom rank.
  // Here h1 is in the last column, the reverse of the pair printer.
  EXPECT_EQ(grid.substr(grid.size() - 17), "- - - - - - - X \n");

  const int squares[3] = {5, 9, 63};
  // Bit i of the last argument selects entry i of the list: 0b101 takes entries 0 and 2, squares 5
  // and 63, and passes over square 9.
  EXPECT_EQ(BitboardFromSquareList(squares, 3, 0b101), (1ull << 5) | (1ull << 63));
}

}  // namespace
