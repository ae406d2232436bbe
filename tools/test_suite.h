// Test suites: files of positions, each searched like a move of the
// program and judged against its solution moves, with a summary of the
// run. Both run without the books: they close both book files, which stay
// closed until the "book" command opens them again.
#pragma once

// EPD lines: a FEN part, then "bm" (best moves) or "am" (moves to avoid)
// with the solution moves, and an optional id "name".
void RunEpdSuite(const char* file_name);

// The older format of command lines with "title", "solution" and "end"
// lines; a file whose first line holds no "title" is run as EPD.
void RunTestSuite(const char* file_name);
