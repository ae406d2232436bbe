// Worker threads of the parallel search and the orderly exit that stops them.
#pragma once

// Ends the process with the status once no worker thread is left.
[[noreturn]] void ExitAfterStoppingThreads(int status);

// Threads that may search, the main thread included; 0 or 1: no workers.
extern int thread_limit;
// Threads that have finished their start-up (the main thread counts).
extern int threads_started;
