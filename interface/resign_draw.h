// The program's resignation and draw-offer decisions after its searches,
// and the recognition of material that cannot win.
#pragma once

struct SearchBlock;

// Results of DrawnByMaterial.
constexpr int kNotDrawnByMaterial = 0;
constexpr int kDrawishMaterial = 1;   // worth a draw offer
constexpr int kDeadDraw = 2;          // no mate is possible at all: claimable

// Classifies block's material without pawns: kDeadDraw only for what the
// rules of chess call insufficient material (bare kings, a lone minor
// piece, bishops all on squares of one colour); kDrawishMaterial for the
// endings no side can force (minor against minor, two knights) and for
// equal reduced material when score is the draw score.
int DrawnByMaterial(const SearchBlock* block, int score);

// Results of WeighResignationAndDrawOffer.
constexpr int kNoDecision = 0;
constexpr int kOfferedDraw = 1;
constexpr int kResigned = 2;

// Called after each of the program's own searches that produced a move,
// with its score (program's view). Counts resignable and drawish searches,
// and resigns (the game is then over) or offers a draw with their texts.
int WeighResignationAndDrawOffer(SearchBlock* block, int score);
