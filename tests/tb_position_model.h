// A small, independent model of tablebase positions for the index tests:
// men of a table's material on squares, the legality a probe guarantees
// (kings apart, no man on another, pawns off the edge ranks, the side not to
// move not in check), the symmetry class a table folds a position into, and
// random legal positions, with and without an en passant capture.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tablebases/descriptors.h"

struct TbMan {
  int list;  // 0 the first-named side, 1 the other
  int kind;  // pawn .. queen, or king
  int square;
};

// Men in a fixed array so that positions copy cheaply.
struct TbModelMen {
  TbMan man[8];
  int count = 0;
  TbMan* begin() { return man; }
  TbMan* end() { return man + count; }
  const TbMan* begin() const { return man; }
  const TbMan* end() const { return man + count; }
  size_t size() const { return size_t(count); }
  TbMan& operator[](size_t i) { return man[i]; }
  const TbMan& operator[](size_t i) const { return man[i]; }
  void push_back(const TbMan& m) { man[count++] = m; }
};

struct TbModelPosition {
  TbModelMen men;  // kings included
  int ep_square = kNoEpSquare;
};

// Men of a table name, kings first on each side, in name order.
inline TbModelPosition TbMaterial(const std::string& name) {
  TbModelPosition p;
  int list = -1;
  for (char c : name) {
    if (c == 'k') {
      ++list;
      p.men.push_back({list, kKing, -1});
      continue;
    }
    int kind = c == 'q'   ? kQueen
               : c == 'r' ? kRook
               : c == 'b' ? kBishop
               : c == 'n' ? kKnight
                          : kPawn;
    p.men.push_back({list, kind, -1});
  }
  return p;
}

inline bool TbTableHasPawns(const std::string& name) { return name.find('p') != std::string::npos; }

inline bool TbModelAttacks(const TbMan& m, int target, unsigned long long occupied) {
  int df = FileOf(target) - FileOf(m.square), dr = RankOf(target) - RankOf(m.square);
  int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
  switch (m.kind) {
    case kPawn:  // the first-named side moves up
      return adf == 1 && dr == (m.list == 0 ? 1 : -1);
    case kKnight:
      return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case kKing:
      return std::max(adf, adr) == 1;
    default: {
      bool straight = df == 0 || dr == 0, diagonal = adf == adr;
      if (adf + adr == 0) return false;
      if (m.kind == kRook && !straight) return false;
      if (m.kind == kBishop && !diagonal) return false;
      if (!straight && !diagonal) return false;
      int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
      for (int s = m.square + step; s != target; s += step)
        if (occupied >> s & 1) return false;
      return true;
    }
  }
}

// The placement rules and: the side not to move is not in check.
inline bool TbModelLegal(const TbModelPosition& p, int side_to_move) {
  unsigned long long occupied = 0;
  int king[2] = {-1, -1};
  for (const TbMan& m : p.men) {
    if (m.square < 0 || m.square > 63 || (occupied >> m.square & 1)) return false;
    if (m.kind == kPawn && (m.square < 8 || m.square > 55)) return false;
    occupied |= 1ull << m.square;
    if (m.kind == kKing) king[m.list] = m.square;
  }
  if (p.ep_square != kNoEpSquare && (occupied >> p.ep_square & 1)) return false;
  for (const TbMan& m : p.men)
    if (m.list == side_to_move && TbModelAttacks(m, king[side_to_move ^ 1], occupied)) return false;
  return true;
}

inline TbSquareList TbModelList(const TbModelPosition& p, int list, int flip = 0) {
  TbSquareList l{};
  for (int& s : l.square) s = -1;
  int used[7] = {};
  for (const TbMan& m : p.men) {
    if (m.list != list) continue;
    if (m.kind == kKing)
      l.square[kTbKingSlot] = m.square ^ flip;
    else
      l.square[TbKindSlot(m.kind) + used[m.kind]++] = m.square ^ flip;
  }
  return l;
}

inline u64 TbModelIndex(int table, int side, const TbModelPosition& p) {
  return GetIndexFunction(table, side)(TbModelList(p, 0), TbModelList(p, 1), p.ep_square, 0);
}

// The same position with the colours reversed on the board: every rank
// turned, the first-named side's men now black.
inline u64 TbModelIndexColoursReversed(int table, int side, const TbModelPosition& p) {
  int ep = p.ep_square == kNoEpSquare ? kNoEpSquare : p.ep_square ^ 56;
  return GetIndexFunction(table, side)(TbModelList(p, 0, 56), TbModelList(p, 1, 56), ep, 1);
}

inline int TbSymmetry(int square, int symmetry) {
  int file = FileOf(square), rank = RankOf(square);
  if (symmetry & 1) file = 7 - file;
  if (symmetry & 2) rank = 7 - rank;
  if (symmetry & 4) std::swap(file, rank);
  return rank * 8 + file;
}

// One number per symmetry class: the smallest encoding over the board
// symmetries the table folds (left-right only with pawns), like men sorted.
inline u64 TbModelClassKey(const TbModelPosition& p, bool pawns) {
  u64 best = ~0ull;
  for (int sym = 0; sym < (pawns ? 2 : 8); ++sym) {
    int code[8];
    for (size_t i = 0; i < p.men.size();) {
      size_t j = i;
      while (j < p.men.size() && p.men[j].list == p.men[i].list && p.men[j].kind == p.men[i].kind) {
        code[j] = TbSymmetry(p.men[j].square, sym);
        ++j;
      }
      for (size_t a = i + 1; a < j; ++a)
        for (size_t b = a; b > i && code[b] < code[b - 1]; --b) std::swap(code[b], code[b - 1]);
      i = j;
    }
    u64 key = p.ep_square == kNoEpSquare ? 64 : u64(TbSymmetry(p.ep_square, sym));
    for (size_t i = 0; i < p.men.size(); ++i) key = key * 64 + u64(code[i]);
    best = std::min(best, key);
  }
  return best;
}

inline int TbRandomSquare(std::mt19937& rng, int kind) {
  return kind == kPawn ? 8 + int(rng() % 48) : int(rng() % 64);
}

// A random legal position of the material with the given side to move.
inline TbModelPosition TbRandomPosition(const std::string& name, int side, std::mt19937& rng) {
  TbModelPosition p = TbMaterial(name);
  for (;;) {
    for (TbMan& m : p.men) m.square = TbRandomSquare(rng, m.kind);
    if (TbModelLegal(p, side)) return p;
  }
}

// A random legal position in which the side to move can capture en passant:
// the other side's pawn has just advanced two squares past an empty square.
inline bool TbRandomEpPosition(const std::string& name, int side, std::mt19937& rng,
                               TbModelPosition& out) {
  TbModelPosition p = TbMaterial(name);
  std::vector<int> mover_pawns, other_pawns;  // indices into the men
  for (int i = 0; i < int(p.men.size()); ++i)
    if (p.men[i].kind == kPawn) (p.men[i].list == side ? mover_pawns : other_pawns).push_back(i);
  if (mover_pawns.empty() || other_pawns.empty()) return false;
  for (int attempt = 0; attempt < 100000; ++attempt) {
    for (TbMan& m : p.men) m.square = TbRandomSquare(rng, m.kind);
    int pushed = other_pawns[rng() % other_pawns.size()];
    int capturer = mover_pawns[rng() % mover_pawns.size()];
    int file = int(rng() % 8);
    // Side 0 moves up, so the pushed pawn of the other side came down.
    int rank = side == 0 ? 4 : 3;
    int pushed_square = rank * 8 + file;
    int capture_file = file + (rng() % 2 ? 1 : -1);
    if (capture_file < 0 || capture_file > 7) continue;
    p.men[pushed].square = pushed_square;
    p.men[capturer].square = rank * 8 + capture_file;
    p.ep_square = side == 0 ? pushed_square + 8 : pushed_square - 8;
    int origin = side == 0 ? pushed_square + 16 : pushed_square - 16;
    bool origin_free = true;
    for (const TbMan& m : p.men) origin_free &= m.square != origin;
    if (origin_free && TbModelLegal(p, side)) {
      out = p;
      return true;
    }
  }
  return false;
}
