// Protocol and run-control state shared with the search.
#pragma once

// Set by "end" and "quit": the process ends as soon as the running search
// returns.
extern int exit_requested;
