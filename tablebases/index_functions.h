// The index functions of all 440 tables, both sides to move: one routine
// driven by each table side's shape (which men form the group, which are
// free and in which order they are placed and weighed, the en passant
// region), the shapes being derived from the table names.
#pragma once

#include "tablebases/index_scheme.h"

// Derives the shapes of a table's two sides from its name; symmetric tables
// with pawns index their second side as the first with the lists exchanged.
// Needs BuildTablebaseIndexTables first.
void BuildTableIndexShape(int table, const char* name, int symmetric);

// The index function of a table side (tables 1-440, sides 0 and 1).
TablebaseIndexFn TableIndexFunction(int table, int side);

// Number of indices of a table side without and with the en passant region.
u64 TableNormalSpace(int table, int side);
u64 TableIndexSpace(int table, int side);
