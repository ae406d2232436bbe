// The fixed benchmark: six positions searched to set depths, with the
// node rate over the whole run.
#pragma once

// depth_adjustment is added to every position's depth ("bench-2" passes -2).
// Books, display mask and limits are restored afterwards and a new game
// starts.
void RunBenchmark(int depth_adjustment);
