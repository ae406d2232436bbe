// Whole-file writes: a file that the program writes from start to end
// (a saved game or position, a personality, a book) replaces an existing
// one only when it is complete, and every failed write is reported.
#pragma once

#include <cstdio>
#include <string>

struct WholeFileWrite {
  FILE* file = nullptr;   // where the caller writes
  std::string target;     // the name asked for
  std::string partial;    // the new file beside the target; empty when writing in place
};

// Opens target for a whole-file write with an fopen mode ("w", "wb+").
// A device, a FIFO or any other existing file that is not a regular file
// is written in place. Anything else is written into a new file beside it
// ("<target>.partial.XXXXXX" in the directory the target, or the file a
// link names, lives in) that takes the target's name at the end; partial
// files that an ended run left there are removed first. Returns 0, with
// errno telling why, when nothing could be opened.
int BeginWholeFile(WholeFileWrite* write, const char* target, const char* mode);

// Ends the write: every byte must have reached the file and the close must
// succeed; then the new file takes the target's name. Returns 1 on
// success. On failure prints "ERROR.  unable to write <target> (<reason>)"
// and, for a new file, removes it, so that an existing target is left as
// it was; returns 0. With keep_open the file stays open as write->file,
// under its final name, and only the writes are checked.
int FinishWholeFile(WholeFileWrite* write, bool keep_open = false);

// Gives the write up: the new file is closed and removed, the target
// left alone.
void AbandonWholeFile(WholeFileWrite* write);

// The partial files of target, of ended runs, removed; those of a run
// still writing them are kept. Called by BeginWholeFile.
void RemoveStalePartialFiles(const std::string& target);
