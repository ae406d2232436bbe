#include "tablebases/probe.h"

int tb_max_pieces;

int LookUpTablebaseScore(SearchBlock*, int, int, int*) {
  // No tables are registered yet, so no position has a result.
  return 0;
}
