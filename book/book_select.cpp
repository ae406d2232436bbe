#include "book/book_select.h"

int book_marks_accepted = -4;
int book_marks_rejected = 3;
int book_choose_randomly = 1;
int book_trigger_count = 20;
int book_table_display;
int book_search_active;

int book_candidate_count;
long book_bucket_offset;
u64 book_move_key;

int SelectBookMove(SearchBlock*, int, int) {
  // Move selection from the book files is not built yet: every position
  // is searched.
  return 0;
}
