// Entry points of routines whose owners have not landed yet, so that the
// node search links. Each goes away when its real definition arrives.
#include "search/threads.h"
#include "search/time_control.h"

// The time rule: until it exists a search stops only on request.
int ShouldStopOnTime(SearchBlock*, int) { return 0; }

// The parallel search: no worker thread exists, so idle_threads stays 0
// and no node is ever offered.
int OfferSplitPoint(SearchBlock*) { return 0; }
