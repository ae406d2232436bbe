// Test and benchmark support shared by every test that needs a position:
// builds the tables once, sets a block up from a FEN string, and
// recomputes a position from scratch for comparisons.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "position/zobrist.h"
#include "search/search_block.h"

namespace testing_board {

inline void BuildTablesOnce() {
  static const bool built = [] {
    BuildMagicAttackTables();
    BuildBasicMasks();
    BuildGeometryTables();
    BuildDerivedMasks();
    return true;
  }();
  (void)built;
}

struct BlockDeleter {
  void operator()(SearchBlock* block) const {
    block->~SearchBlock();
    std::free(block);
  }
};
using BlockPtr = std::unique_ptr<SearchBlock, BlockDeleter>;

inline BlockPtr NewBlock() {
  void* storage = std::aligned_alloc(64, (sizeof(SearchBlock) + 63) / 64 * 64);
  SearchBlock* block = ConstructSearchBlock(storage);
  block->list_end[0] = block->move_buffer;
  return BlockPtr(block);
}

// Makes a block the game position, search_blocks[0], for as long as it
// lives, and then puts back the block that was there: the commands, the
// game loop and the game-end test read the game position from that slot.
// Constructed without a block it only keeps the old one until Use.
class GameBlockScope {
 public:
  GameBlockScope() : saved_(search_blocks[0]) {}
  explicit GameBlockScope(SearchBlock* block) : GameBlockScope() { Use(block); }
  ~GameBlockScope() { search_blocks[0] = saved_; }
  GameBlockScope(const GameBlockScope&) = delete;
  GameBlockScope& operator=(const GameBlockScope&) = delete;
  void Use(SearchBlock* block) { search_blocks[0] = block; }

 private:
  SearchBlock* saved_;
};

// Every field of the position derived from the board array and the status
// of ply; a negative castling code (castled in the search) counts as both
// rights absent.
inline BoardState Recompute(const SearchBlock* block, int ply) {
  BoardState pos{};
  std::memcpy(pos.board, block->position.board, sizeof pos.board);
  pos.king_location[0] = pos.king_location[1] = 64;
  for (int square = 63; square >= 0; --square) {
    const int byte = pos.board[square];
    if (!byte) continue;
    const int side = byte > 0, kind = std::abs(byte);
    pos.bitboards[side][kind] |= 1ull << square;
    pos.bitboards[side][0] |= 1ull << square;
    pos.hash_key ^= piece_keys[side][kind][square];
    if (kind == kPawn) pos.pawn_hash_key ^= piece_keys[side][kind][square];
    pos.material_balance += piece_value_pairs[kind][side];
    if (kind == kKing) pos.king_location[side] = square;
    pos.piece_tally[side][kind]++;
    if (kind != kPawn && kind != kKing) pos.piece_tally[side][0] += pawn_unit_values[kind];
    if (kind == kKnight || kind == kBishop) pos.minor_tally[side]++;
    if (kind == kRook) pos.major_tally[side] += 1;
    if (kind == kQueen) pos.major_tally[side] += 2;
    pos.TotalAllPieces++;
  }
  const PlyStatus& status = block->ply_status[ply];
  if (status.ep_square) pos.hash_key ^= ep_keys[status.ep_square];
  for (int side = 0; side < 2; ++side) {
    const int rights = status.castle_rights[side] < 0 ? 0 : status.castle_rights[side];
    if (!(rights & 1)) pos.hash_key ^= castle_keys[side];
    if (!(rights & 2)) pos.hash_key ^= castle_keys[side + 2];
  }
  return pos;
}

inline bool SamePosition(const BoardState& a, const BoardState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sets the block up from the placement, side, castling, en passant and
// half-move fields of fen and returns the side to move. The en passant
// square is kept only when a pawn can take on it, as a played double step
// would record it. No validation: the strings are the tests' own.
inline int SetUpFen(SearchBlock* block, const std::string& fen) {
  BuildTablesOnce();
  std::memset(&block->position, 0, sizeof block->position);
  std::memset(block->ply_status, 0, sizeof block->ply_status);
  block->repetition_fill[0] = block->repetition_fill[1] = 0;
  size_t i = 0;
  int rank = 7, file = 0;
  for (; i < fen.size() && fen[i] != ' '; ++i) {
    const char c = fen[i];
    if (c == '/') {
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const char* letters = "pnbrqk";
      const char* found = std::strchr(letters, c | 0x20);
      if (!found || file > 7 || rank < 0) continue;
      const int kind = int(found - letters) + 1;
      block->position.board[rank * 8 + file] = i8(c < 'a' ? kind : -kind);
      ++file;
    }
  }
  auto next_field = [&]() {
    while (i < fen.size() && fen[i] == ' ') ++i;
    const size_t begin = i;
    while (i < fen.size() && fen[i] != ' ') ++i;
    return fen.substr(begin, i - begin);
  };
  const int side = next_field() == "b" ? kBlack : kWhite;
  PlyStatus& status = block->ply_status[0];
  for (char c : next_field()) {
    if (c == 'K') status.castle_rights[kWhite] |= 1;
    if (c == 'Q') status.castle_rights[kWhite] |= 2;
    if (c == 'k') status.castle_rights[kBlack] |= 1;
    if (c == 'q') status.castle_rights[kBlack] |= 2;
  }
  const std::string ep = next_field();
  if (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == '3' || ep[1] == '6')) {
    const int square = (ep[1] - '1') * 8 + (ep[0] - 'a');
    const int capturer = signed_piece_codes[side][kPawn];
    const int below = side == kWhite ? square - 8 : square + 8;
    const int file_of = square & 7;
    const bool left = file_of > 0 && block->position.board[below - 1] == capturer;
    const bool right = file_of < 7 && block->position.board[below + 1] == capturer;
    if (left || right) status.ep_square = u8(square);
  }
  status.fifty_move_count = u8(std::atoi(next_field().c_str()));
  RebuildPositionFromBoard(block);
  block->list_end[0] = block->move_buffer;
  return side;
}

// "e4" -> 28.
constexpr int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The generated pseudo-legal move of side at ply written "e2e4" or "e7e8q";
// 0 when there is none.
inline MoveWord FindMove(SearchBlock* block, int ply, int side, const char* text) {
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, ply, side, list);
  end = ListNonCaptureMoves(block, ply, side, end);
  const int from = Sq(text), to = Sq(text + 2);
  const char* kinds = "  nbrq";
  int promote = 0;
  if (text[4]) promote = int(std::strchr(kinds, text[4]) - kinds);
  for (MoveWord* m = list; m < end; ++m)
    if (MoveFrom(*m) == from && MoveTo(*m) == to && MovePromote(*m) == promote) return *m;
  return 0;
}

// Every pseudo-legal move of side at ply, captures first.
inline std::vector<MoveWord> AllMoves(SearchBlock* block, int ply, int side) {
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, ply, side, list);
  end = ListNonCaptureMoves(block, ply, side, end);
  return std::vector<MoveWord>(list, end);
}

// "e2e4", "e7e8q".
inline std::string MoveText(MoveWord move) {
  std::string text;
  for (int square : {MoveFrom(move), MoveTo(move)}) {
    text += char('a' + FileOf(square));
    text += char('1' + RankOf(square));
  }
  if (MovePromote(move)) text += " pnbrqk"[MovePromote(move)];
  return text;
}

}  // namespace testing_board
