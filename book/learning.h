// Book learning state: how far the game has left the book, the game's
// book line, and the result learning writes back.
#pragma once

// Program moves since the last book move; 0 while still in book.
extern int moves_since_book;
extern int book_line_length;
// The game's result from the program's point of view; 0 until known.
extern int game_result_value;
