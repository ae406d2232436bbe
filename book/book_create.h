// Book creation from PGN game collections and the "book" command. Every
// book move of every game becomes a sort record; the records are sorted
// in memory in chunks, each chunk goes to a temporary file, and the files
// are merged so that equal moves come together, are counted, filtered and
// written as the clusters of a book file.
#pragma once

#include "position/types.h"

struct SearchBlock;

// A move of a game, only in the temporary files (machine byte order).
struct [[gnu::packed]] BookSortRecord {
  u32 key_low;          // record key, low and high 32 bits
  u32 key_high;
  u8 status;            // annotation marks and the game's result bits
  u8 mover_and_weight;  // 0x80 when white moved, plus the play weight 0-127
};
static_assert(sizeof(BookSortRecord) == 10);

constexpr int kBookSortChunk = 4000000;   // records sorted in memory at a time
// The chunk size in use; tests lower it to exercise the merge.
extern int book_sort_chunk_size;
constexpr int kBookMergeBuffer = 1000;    // records read at a time per chunk file
constexpr int kMaxPlayWeight = 127;

// The marks of an annotation: "??" 1, "?" 2, "=" 4, "!" 8, "!!" 0x10; a
// doubled mark counts as one before a single one ("!?" is 8 | 2).
int ParseMoveAnnotation(const char* text);
// Orders by the unsigned 64-bit key (high word, then low word): -1, 0, 1.
int CompareBookKeys(const BookSortRecord& a, const BookSortRecord& b);

// The "book" command and the book-building command (any first word with
// "create" second): words[0] is the command word. Building leaves block
// at the start position.
void CreateBook(SearchBlock* block, int word_count, char** words);
