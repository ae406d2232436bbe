// Staged move pickers: one move per call, so that a cut-off by the hash
// move or a good capture spares the generation of the quiet moves.
// The caller starts a ply with next_status[ply].phase = kPickHashMove;
// each call puts the next move into ply_move[ply] and returns the phase it
// came from, or kPickDone when no move is left.
#pragma once

#include "position/board.h"

struct SearchBlock;

constexpr int kPickDone = 0;
constexpr int kPickHashMove = 1;
constexpr int kPickGenerateCaptures = 2;   // internal
constexpr int kPickGoodCapture = 3;
constexpr int kPickKiller1 = 4;
constexpr int kPickKiller2 = 5;
constexpr int kPickGenerateQuiets = 6;     // internal
constexpr int kPickGenerateEvasions = 7;   // internal, evasion picker only
constexpr int kPickRemaining = 8;

// Sort key of a hash move removed from a generated list.
constexpr int kRemovedHashMoveKey = -999999;

// Side to move not in check: hash move, captures that do not lose
// material, the two killers, then every other move in list order (losing
// captures first).
int PickMove(SearchBlock* block, int ply, int wtm);
// Side to move in check: hash move, then the evasions sorted by their
// exchange value.
int PickEvasion(SearchBlock* block, int ply, int wtm);

// MVV/LVA key of a capture: the victim first, the cheaper attacker second.
constexpr int CaptureOrderKey(u32 move) {
  return exchange_values[MoveCaptured(move)] * 128 - exchange_values[MovePiece(move)];
}

// Sorts moves and keys together by key, highest first; equal keys keep
// their order.
inline void SortMovesByKey(MoveWord* moves, i32* keys, int count) {
  for (int i = 1; i < count; ++i) {
    const MoveWord move = moves[i];
    const i32 key = keys[i];
    int j = i;
    for (; j > 0 && keys[j - 1] < key; --j) {
      moves[j] = moves[j - 1];
      keys[j] = keys[j - 1];
    }
    moves[j] = move;
    keys[j] = key;
  }
}
