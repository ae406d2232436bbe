// The game and position commands on block 0 with a real game-history file:
// moves played the way the game loop records them, take-backs compared by
// FEN, passes, set-ups, mirrored boards, forced moves and the move number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book/learning.h"
#include "game_record_fixture.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "commands/fen_output.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "interface/pgn_tags.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"

namespace {

// The replay counts white's e4 against white's 60 moves.
const std::string kNotice = "NOTICE: 59 moves to next time control\n";

class GameCommands : public GameRecordFixture {
 protected:
  void SetUp() override {
    GameRecordFixture::SetUp();
    force_mode = 0;
    game_over = 0;
    only_move = 0;
    saved_period_moves = period_moves;
    saved_increment = clock_increment;
    saved_later_moves = later_period_moves;
    period_moves = 60;
    clock_increment = 0;
    // A fresh game: the standard array, white to move at move 1.
    Quiet("setboard " + std::string(kStartFen));
  }

  void TearDown() override {
    protocol_mode = 0;
    period_moves = saved_period_moves;
    clock_increment = saved_increment;
    later_period_moves = saved_later_moves;
    GameRecordFixture::TearDown();
  }

  static std::string Slot(int slot) {
    char word[kSlotTextWidth + 1];
    ReadGameHistorySlot(slot, word, sizeof word);
    return word;
  }

  // Placement, side, castling, en passant, and the move number.
  std::string State() const { return CurrentFen() + " " + std::to_string(game_move_number); }

  int saved_period_moves = 0;
  int saved_increment = 0;
  int saved_later_moves = 0;
};

// Castling both ways, an en passant capture and a promotion with capture
// within a dozen half-moves, so a take-back must restore every kind of
// status the replay rebuilds.
const std::vector<std::string> kGame = {"e4",  "d5",     "e5",  "f5",    "exf6", "Qd6", "fxg7", "Nc6",
                                        "gxh8=Q", "Bd7", "Nf3", "O-O-O", "Be2",  "e5",  "O-O"};

TEST_F(GameCommands, UndoAndRemoveGiveBackEveryEarlierPosition) {
  std::vector<std::string> states = {State()};
  for (const std::string& move : kGame) {
    Play(move);
    states.push_back(State());
  }
  ASSERT_EQ(states[4], "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 3");
  ASSERT_EQ(states[15], "2kr1bnQ/pppb3p/2nq4/3pp3/8/5N2/PPPPBPPP/RNBQ1RK1 b - - 8");

  // One half-move at a time, back to the start.
  for (size_t k = kGame.size(); k > 0; k--) {
    Quiet("undo");
    EXPECT_EQ(State(), states[k - 1]) << "after undo to half-move " << k - 1;
  }
  // At move 1 with white to move there is nothing to take back.
  EXPECT_EQ(Printed("undo"), "");
  EXPECT_EQ(State(), states[0]);

  // The record is untouched by take-backs: replaying it all comes back.
  Quiet("reset 8");
  EXPECT_EQ(State(), states[14]);
  // "remove" takes back a move of each side and keeps the side to move.
  for (int k = 14; k >= 2; k -= 2) {
    EXPECT_EQ(State(), states[k]);
    Quiet("remove");
  }
  EXPECT_EQ(State(), states[0]);
  Quiet("remove");
  EXPECT_EQ(State(), states[0]);
  EXPECT_EQ(game_move_number, 1);

  // From black to move, "remove" keeps black to move.
  Quiet("reset 3");
  Play("exf6");
  EXPECT_EQ(State(), states[5]);
  Quiet("remove");
  EXPECT_EQ(State(), states[3]);
}

TEST_F(GameCommands, MovesAfterATakeBackReplaceTheRecord) {
  for (const char* move : {"e4", "e5", "Nf3", "Nc6"}) Play(move);
  Quiet("undo");
  Quiet("undo");
  Play("d4");
  Play("exd4");
  EXPECT_EQ(Slot(2), "d4");
  EXPECT_EQ(Slot(3), "exd4");
  const std::string after = State();
  Quiet("reset 1");
  EXPECT_EQ(State(), std::string(kStartFen) + " 1");
  Quiet("reset 3");
  EXPECT_EQ(State(), after);
  EXPECT_EQ(after, "rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR w KQkq - 3");
}

TEST_F(GameCommands, ResetStopsAtAnIllegalRecordedMove) {
  Play("e4");
  Play("e5");
  WriteGameHistorySlot(2, "Ke3");
  WriteGameHistorySlot(3, "Nc6");
  std::string out;
  Run("reset 3", &out);
  EXPECT_NE(out.find("ERROR!  move Ke3 is illegal\n"), std::string::npos) << out;
  // The moves before it stay played, the turn that failed is the side's.
  EXPECT_EQ(CurrentFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(game_move_number, 2);

  EXPECT_EQ(Printed("reset"), "usage:  reset <movenumber>\n");
}

TEST_F(GameCommands, ResetRestoresTheTimeControlCountAndClearsGameState) {
  game_over = 1;
  mate_score_seen = 1;
  ponder_move = 12345;
  previous_variation.pathl = 5;
  previous_variation.found_at_depth = 9;
  moves_since_book = 7;
  Play("e4");
  EXPECT_EQ(Printed("reset 1"), kNotice);
  EXPECT_EQ(game_over, 0);
  EXPECT_EQ(mate_score_seen, 0);
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.found_at_depth, 0);
  EXPECT_EQ(moves_since_book, 0);
  // The program is to play the side not to move before the reset.
  EXPECT_EQ(root_side, kWhite);
}

TEST_F(GameCommands, ReplayCountsEveryMoveAgainstTheTimeControl) {
  for (const char* move : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) Play(move);
  moves_until_control[kWhite] = moves_until_control[kBlack] = 1;
  // Black to move at move 3: the program is white, with 3 moves played.
  EXPECT_EQ(Printed("reset 3"), "NOTICE: 57 moves to next time control\n");
  EXPECT_EQ(moves_until_control[kBlack], 58);
  // Passes count nothing; a new control is added when one is reached.
  Quiet("setboard 4k3/8/8/8/8/8/8/4K3 b - -");
  period_moves = 2;
  later_period_moves = 5;
  for (const char* move : {"Kd7", "Kd2", "Ke7", "Ke2"}) Play(move);
  // Black's second move is the replay's fourth half-move, white's the fifth.
  EXPECT_EQ(Printed("reset 3"), "time control reached (black)\ntime control reached (white)\n"
                                "NOTICE: 5 moves to next time control\n");
  EXPECT_EQ(moves_until_control[kBlack], 5);
}

TEST_F(GameCommands, WithoutAGameRecordTakeBacksOnlyMoveTheCounters) {
  Play("e4");
  const std::string position = CurrentFen();
  std::fclose(game_record_file);
  game_record_file = nullptr;
  EXPECT_EQ(Printed("undo"), "");
  EXPECT_EQ(CurrentFen(), position.substr(0, position.find(" b ")) + " w KQkq -");
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(Printed("reset 1"), "");
  EXPECT_EQ(game_move_number, 1);

  // Console "force" cannot go back either, so it must not play its move
  // on top of the last one for the side that made it.
  const std::string before = State();
  const int side = side_to_move;
  EXPECT_EQ(Printed("force e5"), "");
  EXPECT_EQ(State(), before);
  EXPECT_EQ(side_to_move, side);
}

TEST_F(GameCommands, PassesAndTheirTakeBack) {
  // "black" with white to move: white passes.
  Quiet("black");
  EXPECT_EQ(Slot(0), "pass");
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(game_move_number, 1);
  // "white" right after takes that pass back instead of passing for black.
  Quiet("white");
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(Slot(1), "");

  // A pass in the record replays as a turn without a move.
  Quiet("black");
  Play("e5");
  EXPECT_EQ(State(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2");
  Quiet("undo");
  EXPECT_EQ(State(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 1");

  // "white" and "black" leave force mode and forget the previous line.
  force_mode = 1;
  ponder_move = 99;
  Quiet("black");
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(side_to_move, kBlack);
  force_mode = 1;
  Quiet("white");
  EXPECT_EQ(force_mode, 0);
}

TEST_F(GameCommands, BlackToMoveSetUpStartsWithAWhitePass) {
  const char* fen = "4k3/8/8/8/4p3/8/3P4/4K3 b - -";
  Quiet("setboard " + std::string(fen));
  EXPECT_EQ(Slot(0), "pass");
  EXPECT_EQ(State(), std::string(fen) + " 1");
  EXPECT_STREQ(setup_fen, "4k3/8/8/8/4p3/8/3P4/4K3 b  - -");
  Play("Kd7");
  Play("d4");
  const std::string with_ep = State();
  EXPECT_EQ(with_ep, "8/3k4/8/8/3Pp3/8/8/4K3 b - d3 2");
  Play("exd3");
  Quiet("undo");
  EXPECT_EQ(State(), with_ep);
  Quiet("undo");
  Quiet("undo");
  EXPECT_EQ(State(), std::string(fen) + " 1");
  // Nothing before the set-up position: the pass is no half-move to undo
  // past, and move 0 leaves the position alone.
  Quiet("remove");
  EXPECT_EQ(State(), std::string(fen) + " 1");
}

TEST_F(GameCommands, SetUpFenIsStoredTheWaySavedPositionsWriteIt) {
  struct Case {
    const char* fen;
    const char* stored;
  } cases[] = {
      {kStartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w  - -"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
  };
  for (const Case& c : cases) {
    Quiet(std::string("setboard ") + c.fen);
    EXPECT_STREQ(setup_fen, c.stored) << c.fen;
    // The stored text reads back as the same position.
    Quiet("reset 1");
    EXPECT_EQ(CurrentFen(), c.fen) << c.stored;
  }
}

TEST_F(GameCommands, FlipMirrorsRanksColoursRightsAndEnPassant) {
  struct Case {
    const char* fen;
    const char* flipped;
  } cases[] = {
      {kStartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"},
      {"r3k3/8/8/8/8/8/8/4K2R w Kq -", "4k2r/8/8/8/8/8/8/R3K3 b Qk -"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "4k3/8/8/8/3pP3/8/8/4K3 b - e3"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
       "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6"},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    Quiet("flip");
    EXPECT_EQ(CurrentFen(), c.flipped) << c.fen;
    // The rebuilt keys are those a fresh set-up of the mirrored FEN gives.
    const u64 key = block->position.hash_key;
    Load(c.flipped);
    EXPECT_EQ(block->position.hash_key, key) << c.flipped;
    Quiet("flip");
    EXPECT_EQ(CurrentFen(), c.fen);
  }
}

TEST_F(GameCommands, FlopMirrorsFilesAndDropsRightsThatNoLongerFit) {
  struct Case {
    const char* fen;
    const char* flopped;
  } cases[] = {
      {kStartFen, "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w - -"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6", "3k4/8/8/3pP3/8/8/8/3K4 w - d6"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -",
       "rnbkqbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBKQBNR b - -"},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    const int side = side_to_move;
    Quiet("flop");
    EXPECT_EQ(CurrentFen(), c.flopped) << c.fen;
    EXPECT_EQ(side_to_move, side);
    const u64 key = block->position.hash_key;
    Load(c.flopped);
    EXPECT_EQ(block->position.hash_key, key) << c.flopped;
  }
  // With the kings on d1 and d8 no castling move is generated, though the
  // path between king and rook is empty.
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  Quiet("flop");
  EXPECT_EQ(CurrentFen(), "r2k3r/8/8/8/8/8/8/R2K3R w - -");
  MoveWord moves[kMaxMovesPerPosition];
  MoveWord* end = ListNonCaptureMoves(block, 0, kWhite, moves);
  for (MoveWord* m = moves; m < end; m++) {
    EXPECT_FALSE(MovePiece(*m) == kKing && (MoveTo(*m) == MoveFrom(*m) + 2 || MoveTo(*m) == MoveFrom(*m) - 2))
        << FormatMoveCoordinates(*m);
  }
}

TEST_F(GameCommands, ConsoleForceReplacesTheLastHalfMove) {
  Play("e4");
  Play("e5");
  EXPECT_EQ(Printed("force c5"), kNotice);
  EXPECT_EQ(State(), "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 2");
  EXPECT_EQ(Slot(1), "c5");
  // The record holds the new move: a replay agrees.
  Quiet("reset 2");
  EXPECT_EQ(State(), "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 2");

  // Lines from a file print the SAN of the forced move.
  FILE* file = std::tmpfile();
  command_source = file;
  EXPECT_EQ(Printed("force Nf6"), kNotice + "Nf6\n");
  command_source = stdin;
  std::fclose(file);
  EXPECT_EQ(Slot(1), "Nf6");

  // An illegal move keeps the half-move it was to replace: the position
  // and the record agree, with the side to move and the move number as
  // they were.
  EXPECT_EQ(Printed("force Ke2"), kNotice + "Illegal move: Ke2\nillegal move.\n");
  EXPECT_EQ(State(), "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 2");
  EXPECT_EQ(Slot(1), "Nf6");
  Quiet("reset 2");
  EXPECT_EQ(State(), "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 2");
  EXPECT_EQ(Printed("force"), "usage:  force <move>\n");
}

TEST_F(GameCommands, ConsoleForceRefusesTextsLongerThanItKeeps) {
  Play("e4");
  const std::string before = State();
  // 15 characters still fit; the text is no move and is reported so.
  EXPECT_EQ(Printed("force e5xxxxxxxxxxxxx"), "NOTICE: 60 moves to next time control\n" + std::string("Illegal move: e5xxxxxxxxxxxxx\nillegal move.\n"));
  Quiet("reset 1");
  EXPECT_EQ(Printed("force " + std::string(100, 'e')), "illegal move.\n");
  EXPECT_EQ(State(), before);
}

TEST_F(GameCommands, ProtocolForceAndBusyForce) {
  protocol_mode = 1;
  EXPECT_EQ(Run("force"), 3);
  EXPECT_EQ(force_mode, 1);
  force_mode = 0;
  Play("e4");
  const std::string before = State();
  // Busy: every search must stop first, and nothing is done.
  for (int* flag : {&search_active, &ponder_active}) {
    for (int protocol : {0, 1}) {
      protocol_mode = protocol;
      *flag = 1;
      EXPECT_EQ(Run("force e5"), 3);
      *flag = 0;
      EXPECT_EQ(force_mode, 0);
      EXPECT_EQ(State(), before);
    }
  }
}

TEST_F(GameCommands, GoAndMoveGiveTheProgramsNameToTheSideToMove) {
  struct Case {
    const char* line;
    int side;
    const char* white;
    const char* black;
    const char* white_after;
    const char* black_after;
  } cases[] = {
      {"go", kWhite, "unknown", "Tamrik 23.1 ZW", "Tamrik 23.1 ZW", "unknown"},
      {"go", kWhite, "Tamrik 23.1 ZW", "unknown", "Tamrik 23.1 ZW", "unknown"},
      {"move", kBlack, "Tamrik 23.1 ZW", "Smith", "Smith", "Tamrik 23.1 ZW"},
      {"m", kBlack, "Smith", "Tamrik 23.1 ZW", "Smith", "Tamrik 23.1 ZW"},
      // Only the first six characters count.
      {"go", kBlack, "x", "Tamrikova", "x", "Tamrikova"},
      {"go", kWhite, "tamrik", "Jones", "Jones", "tamrik"},
  };
  char saved[kPgnTagCount][kPgnTagSize];
  std::memcpy(saved, pgn_tag_text, sizeof saved);
  for (const Case& c : cases) {
    side_to_move = c.side;
    force_mode = 1;
    std::snprintf(pgn_tag_text[kTagWhite], kPgnTagSize, "%s", c.white);
    std::snprintf(pgn_tag_text[kTagBlack], kPgnTagSize, "%s", c.black);
    EXPECT_EQ(Run(c.line), -1) << c.line;
    EXPECT_STREQ(pgn_tag_text[kTagWhite], c.white_after) << c.white;
    EXPECT_STREQ(pgn_tag_text[kTagBlack], c.black_after) << c.black;
    EXPECT_EQ(force_mode, 0);
  }
  std::memcpy(pgn_tag_text, saved, sizeof saved);
}

TEST_F(GameCommands, NewWhileSearchingOnlyMarksTheNewGame) {
  new_game_pending = 0;
  search_active = 1;
  EXPECT_EQ(Run("new"), 3);
  search_active = 0;
  EXPECT_EQ(new_game_pending, 1);
  new_game_pending = 0;
}

TEST_F(GameCommands, MoveNumberRefusesNumbersWithoutASlot) {
  EXPECT_EQ(Printed("mn 12"), "move number set to 12\n");
  EXPECT_EQ(game_move_number, 12);
  for (const char* line : {"mn", "mn 0", "mn -3", "mn x", "mn 99999999999"}) {
    EXPECT_EQ(Printed(line), "usage:  mn <number>\n") << line;
    EXPECT_EQ(game_move_number, 12) << line;
  }
  // Move 1 is the lowest: a pass there writes slot 0 and nothing before.
  Quiet("mn 1");
  Quiet("black");
  EXPECT_EQ(Slot(0), "pass");
}

TEST_F(GameCommands, SearchRestrictsTheRootToOneMoveOfEitherSide) {
  Quiet("search Nf3");
  EXPECT_EQ(only_move, int(MakeMove(6, 21, kKnight)));
  // Legal only for black, who is not to move: stored all the same.
  Quiet("search e5");
  EXPECT_EQ(only_move, int(MakeMove(52, 36, kPawn)));
  EXPECT_EQ(Printed("search Ke2"), "Illegal move: Ke2\nIllegal move: Ke2\nillegal move.\n");
  EXPECT_EQ(only_move, 0);
  EXPECT_EQ(Printed("search"), "usage:  search <move>\n");
}

TEST_F(GameCommands, WildSevenSetsUpItsPosition) {
  Play("e4");
  Quiet("wild 7");
  EXPECT_EQ(State(), "4k3/5ppp/8/8/8/8/PPP5/3K4 w - - 1");
  EXPECT_EQ(Printed("wild 3"), "sorry, only wild7 implemented at present\n");
  EXPECT_EQ(Printed("wild"), "usage:  wild <value>\n");
  EXPECT_EQ(State(), "4k3/5ppp/8/8/8/8/PPP5/3K4 w - - 1");
}

class LoadCommand : public GameCommands {
 protected:
  std::string WriteFile(const std::string& text) {
    char name[] = "/tmp/tamrik_load_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* file = fdopen(fd, "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    files.push_back(name);
    return name;
  }
  void TearDown() override {
    for (const std::string& name : files) std::remove(name.c_str());
    GameCommands::TearDown();
  }
  std::vector<std::string> files;
};

TEST_F(LoadCommand, FindsThePositionByTitle) {
  const std::string long_title(100, 'L');
  const std::string path = WriteFile(
      "title opening one\r\n"
      "setboard 4k3/8/8/8/8/8/8/R3K3 w Q -\n"
      "# a title word that is not the first word does not count\n"
      "note title endgame\n"
      "title endgame two\n"
      "comment before the position\n"
      "setboard;8/8/8/8/8/8/k7/4K3;b\n"
      "title " + long_title + "\n"
      "setboard 4k3/8/8/8/8/8/8/3QK3 w - -\n");

  Quiet("load " + path + " endgame");
  EXPECT_EQ(State(), "8/8/8/8/8/8/k7/4K3 b - - 1");
  EXPECT_EQ(Slot(0), "pass");
  Quiet("load=" + path + "\tone");
  EXPECT_EQ(State(), "4k3/8/8/8/8/8/8/R3K3 w Q - 1");
  // A title beyond the 63 characters kept is looked for by its start.
  Quiet("load " + path + " " + long_title + "XYZ");
  EXPECT_EQ(State(), "4k3/8/8/8/8/8/8/3QK3 w - - 1");
}

TEST_F(LoadCommand, MissingTitleFileOrArguments) {
  const std::string path = WriteFile("title one\nsetboard 4k3/8/8/8/8/8/8/4K3 w - -\ntitle two\n");
  Play("e4");
  const std::string before = State();
  EXPECT_EQ(Printed("load " + path + " three"), "");
  // A title whose "setboard" line never comes changes nothing either.
  EXPECT_EQ(Printed("load " + path + " two"), "");
  EXPECT_EQ(State(), before);
  EXPECT_EQ(Printed("load /nonexistent/positions one"), "file does not exist.\n");
  EXPECT_EQ(Printed("load " + path), "usage:  input <filename> title\n");
  EXPECT_EQ(State(), before);
}

}  // namespace
