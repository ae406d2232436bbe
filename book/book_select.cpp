#include "book/book_select.h"

int book_search_active;

int SelectBookMove(SearchBlock*, int, int) {
  // Move selection from the book files is not built yet: every position
  // is searched.
  return 0;
}
