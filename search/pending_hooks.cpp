// Entry points of routines whose owners have not landed yet, so that the
// searches link. Each goes away when its real definition arrives.
#include "search/threads.h"

// The parallel search: no worker thread exists, so idle_threads stays 0
// and no node is ever offered.
int OfferSplitPoint(SearchBlock*) { return 0; }
void StartWorkerThreads() {}
void EndWorkerThreads() {}
int CanShareRootWork() { return 0; }
