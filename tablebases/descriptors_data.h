// The compact data the table descriptors are built from.
#pragma once

#include "position/types.h"

// Space-separated table names: all 440 in table-number order, then the
// tables of each flag.
extern const char* const table_names_text;
extern const char* const symmetric_tables_text;
extern const char* const wide_entry_tables_text;
extern const char* const split_tables_text;

struct ShortTableSide {
  const char* name;
  int side;
  u64 entry_count;
};
extern const ShortTableSide short_table_sides[];
extern const int short_table_side_count;
