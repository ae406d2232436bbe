// The score scale of the search and the sizes of its records: plies,
// move lists, repetition lists, thread groups and search blocks. Headers
// that need a size or a score bound include this, not the block itself.
#pragma once

#include "position/types.h"

// Score scale: centipawns, side-to-move relative inside the search.
constexpr int kMateBase = 32768;       // mated at ply p scores p - 32768
constexpr int kMatedAtRoot = -32767;
constexpr int kMateThreshold = 32468;  // |score| > this is a mate score
constexpr int kInfinity = 32769;       // window bound no score reaches
constexpr int kTablebaseDraft = 256;   // draft of an exact tablebase entry
constexpr bool IsMateScore(int score) { return score > kMateThreshold || score < -kMateThreshold; }

constexpr int kMaxPly = 65;            // plies 0..64 of the search
constexpr int kPlySlots = 67;          // plus two scratch plies, 65 and 66
constexpr int kScratchPly = 65;
constexpr int kRepetitionSlots = 128;
// A game position keeps at most this many repetition keys per side, so
// that a full search line still fits behind them; older positions are
// treated as unreachable.
constexpr int kGameRepetitionKeep = kRepetitionSlots - 40;
// One full list for each of the plies 1 to 64 and one for the scratch
// plies, so that no line of the search can run past the buffer.
constexpr int kScratchMoveListStart = (kMaxPly - 1) * kMaxMovesPerPosition;
constexpr int kMoveBufferSize = kMaxPly * kMaxMovesPerPosition;
constexpr int kMaxRootMoves = kMaxMovesPerPosition;
constexpr int kThreadGroups = 8;
constexpr int kBlocksPerGroup = 64;
constexpr int kSearchBlockCount = 1 + kThreadGroups * kBlocksPerGroup;
