// A game block with the start-up tables built, FEN loading from one text,
// and the position written back as FEN, for the set-up and move-text tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/command.h"
#include "interface/game_state.h"
#include "position/fen.h"
#include "search/search_block.h"
#include "tests/fen_board.h"

class FenFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool built = false;
    if (!built) {
      testing_board::BuildTablesOnce();
      AllocateCommandWords();
      built = true;
    }
  }

  void SetUp() override {
    static SearchBlock* own = new SearchBlock{};
    block = own;
    // The killers and repetitions a command set-up clears live in block 0.
    game_block.Use(block);
    saved_setup_fen = setup_fen;
    setup_fen[0] = 0;
  }

  void TearDown() override {
    std::strncpy(setup_fen, saved_setup_fen.c_str(), kSetupFenSize - 1);
  }

  // Splits at blanks, like the command interpreter, and loads the words.
  void Load(const std::string& fen, int stored = 0) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < fen.size()) {
      while (i < fen.size() && fen[i] == ' ') ++i;
      size_t j = i;
      while (j < fen.size() && fen[j] != ' ') ++j;
      if (j > i) parts.push_back(fen.substr(i, j - i));
      i = j;
    }
    std::vector<const char*> words;
    for (const auto& p : parts) words.push_back(p.c_str());
    LoadFenPosition(block, int(words.size()), words.data(), stored);
  }

  // Loads and returns everything printed on the way.
  std::string LoadCapturing(const std::string& fen, int stored = 0) {
    ::testing::internal::CaptureStdout();
    Load(fen, stored);
    return ::testing::internal::GetCapturedStdout();
  }

  // Placement, side to move, castling and en passant field of the block.
  std::string CurrentFen() const {
    static const char* const kLetters = "kqrbnp.PNBRQK";
    std::string out;
    for (int rank = 7; rank >= 0; --rank) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        int code = block->position.board[rank * 8 + file];
        if (code == 0) {
          ++empty;
          continue;
        }
        if (empty) out += char('0' + empty);
        empty = 0;
        out += kLetters[code + 6];
      }
      if (empty) out += char('0' + empty);
      if (rank) out += '/';
    }
    out += side_to_move == kWhite ? " w " : " b ";
    const PlyStatus& s = block->ply_status[0];
    std::string castling;
    if (s.castle_rights[kWhite] & 1) castling += 'K';
    if (s.castle_rights[kWhite] & 2) castling += 'Q';
    if (s.castle_rights[kBlack] & 1) castling += 'k';
    if (s.castle_rights[kBlack] & 2) castling += 'q';
    out += castling.empty() ? "-" : castling;
    out += ' ';
    if (s.ep_square) {
      out += char('a' + s.ep_square % 8);
      out += char('1' + s.ep_square / 8);
    } else {
      out += '-';
    }
    return out;
  }

  SearchBlock* block = nullptr;

 private:
  testing_board::GameBlockScope game_block;
  std::string saved_setup_fen;
};

inline const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
