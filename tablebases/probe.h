// Endgame tablebase lookup: the probe of a position and the read of one
// table entry with its value mapping.
#pragma once

#include "position/types.h"

struct BoardState;

// Most men of a position the probes look up (3 to 6); 0 with no tables.
extern int tb_max_pieces;
// 1 once the tablebases are set up and probing is on.
extern int tb_enabled;

// Value that ReadTableScore gives when no result is stored or the read
// failed.
constexpr int kTbNoValue = 32767;

// 1 with *score set (on the search's scale, from the view of wtm, the
// side to move) when a registered table knows position with its en
// passant square (0 none); a drawn entry scores draw_score. 0 when no
// table answers.
int ProbeTablebaseScore(const BoardState& position, int ep_square, int wtm, int draw_score, int* score);

// The entry of a table side at index: 0 draw, 32767 - n a win in n moves,
// n - 32766 a loss in n moves, kTbNoValue for no result.
int ReadTableScore(int table, int side, u64 index);

// The value of a stored byte of an 8-bit table.
constexpr int TableByteValue(int byte) {
  if (byte == 127) return kTbNoValue;
  if (byte == -128) return 32640;
  if (byte == -127) return -32640;
  if (byte > 0) return 32640 + byte;
  if (byte < 0) return byte - 32640;
  return 0;
}
