// Input that arrives while a search runs: status requests, commands that
// may run at once, refusals, and the lines that stop a ponder or analysis
// search (or a predicted reply that turns pondering into the real search).
#pragma once

// What a stopped ponder or analysis search leaves for its caller.
constexpr int kNoPendingInput = 0;
constexpr int kPredictedMovePlayed = 1;   // the search goes on as the real one
constexpr int kLineWaitsInInputLine = 2;  // run input_line once the search stopped
extern int pending_input_state;
// 1 once the predicted reply came during the ponder search: it stays set
// when a later line stops the search and leaves kLineWaitsInInputLine, so
// that the reply is still played. Cleared as each ponder search starts.
extern int predicted_reply_arrived;
// With kLineWaitsInInputLine: 1 when the waiting line is the user's own
// (see input_line_from_user), so that it keeps its rights when it runs.
extern int pending_line_from_user;

// Called by thread 0's node search when InputAvailable reports a line;
// ply only sets how deep the "." progress display goes. Never blocks.
void HandleInputWhileSearching(int ply);
