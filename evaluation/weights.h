// Tunable search terms read by the node search. Placeholder until the
// evaluation's weight table lands; same names and defaults.
#pragma once

extern int check_extension;
extern int null_move_reduction;
extern int lmr_min_distance;
extern int lmr_reduction;
extern int prune_depth;
extern int prune_margin[8];
