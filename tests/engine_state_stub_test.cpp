// Temporary: the start-up globals the message printer reads, until the
// start-up module is merged. Delete after merging it.
#include "interface/engine_state.h"

char log_dir[kPathSize] = ".";
