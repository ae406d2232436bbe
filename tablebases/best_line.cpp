/*
 * Plays out the tables' best line on the search block itself. At each step it tries the legal
 * moves, probes the position after each, plays the best and goes on until mate, a repetition, no
 * scored move or the length cap. Each step runs at ply 1, with the new status copied back from ply
 * 2, so a long line needs no further plies. The moves are then taken back in reverse, the saved
 * state is restored and the wrapped text is printed.
 */
#include "tablebases/best_line.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "interface/game_state.h"
#include "base/messages.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"
#include "search/search_block.h"
#include "tablebases/probe.h"

namespace {

constexpr int kMaxLineMoves = 1023;

// A move with the ply 1 state from before it; the next step overwrites that state, so the
// take-back needs this copy.
struct PlayedMove {
  MoveWord move;
  int side;
  PlyStatus status;
  u64 hash_key;
  u64 pawn_hash_key;
};

// The probe of the block's position at ply, a drawn entry scoring the
// draw score of the side to move.
int ProbeAtPly(SearchBlock* block, int ply, int wtm, int* score) {
  return ProbeTablebaseScore(block->position, block->ply_status[ply].ep_square, wtm, draw_result_score[wtm], score);
}

}  // namespace

std::vector<std::string> WrapTablebaseLine(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t at = 0;
  // A negative width counts as 0, which cuts until no text is left. A text that fits, even an
  // empty one, gives one line.
  while (text.size() - at > size_t(width < 0 ? 0 : width)) {
    const size_t rest = text.size() - at;
    size_t cut = std::string::npos;
    // With the first blank at column 70, the line gets 70 characters and the next starts at 71.
    for (size_t column = 64; column < 80 && column < rest; ++column) {
      if (text[at + column] == ' ') {
        cut = column;
        break;
      }
    }
    if (cut == std::string::npos) {
      lines.push_back(text.substr(at, 80));
      at += std::min<size_t>(80, rest);
    } else {
      lines.push_back(text.substr(at, cut));
      at += cut + 1;
    }
    if (at >= text.size()) return lines;
  }
  lines.push_back(text.substr(at));
  return lines;
}

void ShowTablebaseLine(SearchBlock* block, int wtm) {
  if (!tb_enabled) return;
  block->ply_status[1] = block->ply_status[0];
  if (block->ply_status[1].castle_rights[0] || block->ply_status[1].castle_rights[1]) return;
  int root_score;
  if (!ProbeAtPly(block, 1, wtm, &root_score)) return;

  std::string text;
  char buffer[64];
  if (verbosity_mask & kShowMoveNumbers) {
    std::snprintf(buffer, sizeof buffer, "%d.", game_move_number);
    text = buffer;
    if (!wtm) text += " ...";
  }
  int move_number = game_move_number;
  // Plies 1 and 2 are work space: what the moves played there overwrite
  // is put back at the end.
  const PlyStatus kept_status = block->ply_status[2];
  const u64 kept_key = block->ply_hash_key[1], kept_pawn_key = block->ply_pawn_hash_key[1];
  // A long line can fill the repetition lists, which then drop their
  // oldest keys: keep the game's lists to put them back.
  static u64 kept_keys[2][kRepetitionSlots];
  std::memcpy(kept_keys, block->repetition_keys, sizeof kept_keys);
  const int kept_fill[2] = {block->repetition_fill[0], block->repetition_fill[1]};
  static PlayedMove played[kMaxLineMoves + 1];
  static u64 seen_keys[kMaxLineMoves + 2];
  int count = 0;
  int side = wtm;
  for (int p = 1;; ++p) {
    seen_keys[p] = block->position.hash_key;
    MoveWord moves[kMaxMovesPerPosition];
    MoveWord* end = ListCaptureMoves(block, 1, side, moves);
    end = ListNonCaptureMoves(block, 1, side, end);
    MoveWord best = 0;
    int best_value = 0, legal = 0;
    bool unique = true;
    for (MoveWord* m = moves; m < end; ++m) {
      PlayMove(block, 1, *m, side);
      if (!SquareAttackedBy(block, block->position.king_location[side], !side)) {
        ++legal;
        int value = 0;
        bool known = true;
        // Bare kings are scored as a draw without a probe. Otherwise the probe speaks for the
        // opponent, so its score is negated.
        if (block->position.TotalAllPieces == 2) {
          value = draw_result_score[side];
        } else {
          int s2;
          known = ProbeAtPly(block, 2, !side, &s2);
          value = -s2;
        }
        if (known) {
          // Values 30, 50, 50 keep the first 50 and clear unique; a later 60 would set it again.
          // Moves without a score still count in legal.
          if (!best || value > best_value) {
            best = *m;
            best_value = value;
            unique = true;
          } else if (value == best_value) {
            unique = false;
          }
        }
      }
      TakeBackMove(block, 1, *m, side);
    }
    // Mate, stalemate or no scored move ends the line.
    if (!best) break;
    if (p > 1 && (verbosity_mask & kShowMoveNumbers) && side == kWhite) {
      std::snprintf(buffer, sizeof buffer, " %d.", move_number);
      text += buffer;
    }
    text += " ";
    text += MoveToSAN(block, best, 1, side);
    // The text must be made before the move is played. A mating move gets no "!", nor does a
    // forced one.
    if (text.find('#') == std::string::npos && legal > 1 && unique) text += "!";

    played[count++] = {best, side, block->ply_status[1], block->ply_hash_key[1], block->ply_pawn_hash_key[1]};
    PlayMove(block, 1, best, side);
    block->ply_status[1] = block->ply_status[2];

    bool repeated = false;
    // The key leaves out the side to move, so only positions two plies apart are compared: step 5
    // against 3 and 1. The move from the repeated position is already in the text.
    for (int q = p - 2; q >= 1 && !repeated; q -= 2) repeated = seen_keys[q] == seen_keys[p];
    if (repeated || text.find('#') != std::string::npos || p >= kMaxLineMoves) break;
    if (side == kBlack) ++move_number;
    side = !side;
  }

  // Last move first, each with the ply 1 state it was played from.
  for (int i = count - 1; i >= 0; --i) {
    block->ply_status[1] = played[i].status;
    block->ply_hash_key[1] = played[i].hash_key;
    block->ply_pawn_hash_key[1] = played[i].pawn_hash_key;
    TakeBackMove(block, 1, played[i].move, played[i].side);
  }
  block->ply_status[1] = block->ply_status[0];
  block->ply_status[2] = kept_status;
  block->ply_hash_key[1] = kept_key;
  block->ply_pawn_hash_key[1] = kept_pawn_key;
  std::memcpy(block->repetition_keys, kept_keys, sizeof kept_keys);
  block->repetition_fill[0] = kept_fill[0];
  block->repetition_fill[1] = kept_fill[1];
  // No move of the first position has a value: nothing to show.
  if (count == 0) return;
  for (const std::string& line : WrapTablebaseLine(text, output_wrap_width)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}
