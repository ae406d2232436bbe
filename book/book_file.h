// The book files: book.bin (the main book, which also keeps what learning
// wrote), books.bin (the start book) and bookc.bin (the start book used
// against computers).
#pragma once

#include <cstdio>

extern FILE* opening_book;           // book.bin
extern FILE* starter_book;           // the start book in use
extern FILE* normal_starter_book;    // books.bin
extern FILE* computer_starter_book;  // bookc.bin

// Opens the three books from the book directory and checks book.bin's
// version word; missing or outdated files are reported, never fatal.
void OpenBookFiles();
