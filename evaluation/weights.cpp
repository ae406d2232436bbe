/*
 * Gives the search settings their starting values, which hold until the personality command stores
 * others.
 */
#include "evaluation/weights.h"

int check_extension = 1;
int null_move_reduction = 3;
int lmr_min_distance = 1;
int lmr_reduction = 1;
int prune_depth = 5;
// Indexed by depth, and read only below prune_depth: with the starting value of 5, entries 0 to 4
// count, and the later ones matter once prune_depth is raised.
int prune_margin[8] = {0, 125, 125, 300, 300, 400, 400, 500};
