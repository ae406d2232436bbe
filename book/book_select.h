// Book move selection at the root of a search.
#pragma once

struct SearchBlock;

// Set around the search that is restricted to the book moves.
extern int book_search_active;

// 1 when a book move was chosen: it is the first move of the block's
// ply_path[1]. root_list_ready 0 makes it build the root list first.
int SelectBookMove(SearchBlock* block, int wtm, int root_list_ready);
