// Test tool: a retrograde solver for the three- and four-man tables. It
// solves a table from its sub-tables (captures and promotions lead into
// them, solved first), and writes each side's file bytes through the
// engine's own index functions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "position/types.h"

namespace tb_fixtures {

// Outcome of a position for the side to move.
struct TbOutcome {
  int result;   // 1 win, 0 draw, -1 loss
  int moves;    // moves to mate: the winner's moves, or the opponent's for a loss (0: mated now)
  bool operator==(const TbOutcome&) const = default;
};

// A position of a table: the squares of its men in table order (first
// side's king, its men in name order, second side's king, its men), the
// side to move (0 the first-named side) and an en passant target square
// (or -1). The first-named side moves up the board.
struct TbPosition {
  std::vector<int> squares;
  int side_to_move = 0;
  int ep_square = -1;
};

// File bytes of both sides of a table (side 1 empty for a symmetric
// table), entries the solver does not reach (illegal positions) hold 127.
struct SolvedTable {
  std::vector<u8> side_bytes[2];
};

// Solves (once per process) and returns the table; exits with a message
// for a name it cannot solve (five men or more).
const SolvedTable& SolveTable(const std::string& name);

// The entry byte's meaning: 0 draw, 1..126 win in 127 - b moves, -128 win
// in 127, -1..-126 loss in b + 126, -127 loss in 126; 127 gives result 2.
TbOutcome OutcomeOfByte(int byte);

// The solver's own outcome of a legal position of a solved table.
TbOutcome SolvedOutcome(const std::string& table, const TbPosition& position);

// Men of a table in the order of TbPosition: kinds 1-6 and sides.
struct TbMan {
  int side;
  int kind;
};
std::vector<TbMan> TableMen(const std::string& name);

// Calls visit(position) for every legal position of a table, both sides
// to move, the en passant forms included: men apart, pawns off the end
// ranks, the side not to move not in check, and an en passant square only
// where a double step has just made a capture possible.
void ForEachLegalPosition(const std::string& table, const std::function<void(const TbPosition&)>& visit);

// Engine index of a legal position for its side to move.
u64 EngineIndexOf(const std::string& table, const TbPosition& position);

}  // namespace tb_fixtures
