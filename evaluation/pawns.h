// Pawn structure and the pawn hash: the pawn terms of one side, the files
// of its passed and candidate pawns and its king-shelter defects, computed
// once per pawn structure and kept in the shared pawn table.
#pragma once

#include "evaluation/pawn_entry.h"

struct SearchBlock;

// Adds the side's pawn terms (signed for the side) into the block's
// pawn_entry_copy and fills the side's file and shelter bytes. The copy's
// pawn_mg/pawn_eg must start at 0 and pawnless_files at 0xff before the
// first of the two calls (black, then white).
void ScorePawnStructure(SearchBlock* block, int side);

// Shelter defects of files file-1, file and file+1 for the side's king.
int ScoreKingFileShelter(SearchBlock* block, int file, int side);

// Makes pawn_entry_copy describe the block's pawn structure: the copy
// itself when it already does, else the table slot when its key decodes
// right, else a fresh computation written back to the slot. Works without
// a table (none allocated) and never trusts a slot for pawn key 0, the key
// of a cleared slot.
void LoadPawnEntry(SearchBlock* block);

// XOR of the entry's three data words: the stored key is key ^ this.
u64 PawnEntryDataXor(const PawnTableEntry& entry);
