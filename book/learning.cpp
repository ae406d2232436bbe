#include "book/learning.h"

int moves_since_book;
int book_line_length;
int game_result_value;
