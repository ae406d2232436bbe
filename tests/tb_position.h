// Square lists of tablebase positions written as men on named squares.
#pragma once

#include <cstring>
#include <string>

#include "tablebases/descriptors.h"

// "Kc1 Qd7 Rh2": one side's men; like men in any order.
inline TbSquareList TbList(const char* men) {
  TbSquareList list{};
  for (int& s : list.square) s = -1;
  int used[6] = {};
  const char* p = men;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char* kinds = "PNBRQK";
    int kind = int(std::strchr(kinds, p[0]) - kinds) + 1;
    int square = (p[2] - '1') * 8 + (p[1] - 'a');
    if (kind == kKing)
      list.square[kTbKingSlot] = square;
    else
      list.square[TbKindSlot(kind) + used[kind]++] = square;
    p += 3;
  }
  return list;
}

inline int TbSquare(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

inline int TbTableNumber(const char* name) {
  for (int t = 1; t <= kTableCount; ++t)
    if (std::strcmp(table_descriptors[t].table_name, name) == 0) return t;
  return 0;
}

// Index of a position through the table side's descriptor entry.
inline u64 TbIndex(const char* table, int side, const char* first, const char* second,
                   const char* ep = nullptr, int colours_inverted = 0) {
  int t = TbTableNumber(table);
  return GetIndexFunction(t, side)(TbList(first), TbList(second), ep ? TbSquare(ep) : kNoEpSquare,
                                   colours_inverted);
}
