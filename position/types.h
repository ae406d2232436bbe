// Encodings shared by the whole engine: sides, squares, piece kinds, board
// bytes and the 32-bit move word.
#pragma once

#include "base/integers.h"

// A square set: bit n is square n.
using Bitboard = u64;

// Side 0 is black, 1 is white; every per-side array lists black first.
constexpr int kBlack = 0;
constexpr int kWhite = 1;
constexpr int side_sign[2] = {-1, +1};

// Squares: rank * 8 + file, a1 = 0, h8 = 63; 64 stands for "no square".
constexpr int kNoSquare = 64;
constexpr int FileOf(int square) { return square & 7; }
constexpr int RankOf(int square) { return square >> 3; }
constexpr int SquareAt(int rank, int file) { return rank * 8 + file; }

// Piece kinds; the board holds +kind for white, -kind for black, 0 empty.
enum PieceKind : int { kNone = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };
constexpr int signed_piece_codes[2][7] = {{0, -1, -2, -3, -4, -5, -6}, {0, 1, 2, 3, 4, 5, 6}};

// MoveWord: from in bits 0-5, to 6-11, moving kind 12-14, captured kind
// 15-17, promotion kind 18-20; 0 is no move. The mover's colour is not kept.
using MoveWord = u32;

constexpr int MoveFrom(u32 move) { return move & 63; }
constexpr int MoveTo(u32 move) { return (move >> 6) & 63; }
constexpr int MovePiece(u32 move) { return (move >> 12) & 7; }
constexpr int MoveCaptured(u32 move) { return (move >> 15) & 7; }
constexpr int MovePromote(u32 move) { return (move >> 18) & 7; }
constexpr u32 MakeMove(int from, int to, int piece, int captured = 0, int promote = 0) {
  return u32(from) | (u32(to) << 6) | (u32(piece) << 12) | (u32(captured) << 15) | (u32(promote) << 18);
}
// Captures and promotions: the test every ordering and pruning rule uses.
constexpr u32 kCaptureOrPromoteBits = 0x1f8000;
constexpr bool IsCaptureOrPromotion(u32 move) { return (move & kCaptureOrPromoteBits) != 0; }
// The transposition table keeps only these bits of a move.
constexpr u32 kMoveBits = 0x1fffff;

// Room every move list needs: a side has at most 15 men besides its king
// (the set-up checks refuse more), none has more than a queen's 27 moves,
// and the king adds 8 steps and 2 castlings: 415 moves at most.
constexpr int kMaxMovesPerPosition = 448;
