// Slider lookups per second over random boards: the cost of one magic
// lookup on the hot path, with the tables warm in cache.
#include <chrono>
#include <cstdio>
#include <random>

#include "position/bitboard.h"
#include "position/tables.h"

int main() {
  BuildMagicAttackTables();
  constexpr int kBoards = 1024;
  static u64 boards[kBoards];
  std::mt19937_64 random(7);
  for (u64& board : boards) board = random() & random();   // about 16 men

  constexpr long kRounds = 20000;
  u64 sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long round = 0; round < kRounds; round++)
    for (int i = 0; i < kBoards; i++) {
      const int square = (i + round) & 63;
      sink += PopCount(RookAttacks(square, boards[i])) + PopCount(BishopAttacks(square, boards[i] ^ sink));
    }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double lookups = 2.0 * kRounds * kBoards;
  std::printf("%.0f million slider lookups/s (%.2f ns each; checksum %llu)\n", lookups / seconds / 1e6,
              seconds / lookups * 1e9, (unsigned long long)sink);
}
