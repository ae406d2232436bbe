#include "book/book_file.h"

#include <cstdint>

#include "interface/game_state.h"
#include "interface/messages.h"
#include "interface/startup.h"

FILE* opening_book;
FILE* starter_book;
FILE* normal_starter_book;
FILE* computer_starter_book;

// The version word is the file's last four bytes, little-endian:
// (major << 16) + minor of the writing program.
static int ReadBookVersion(FILE* book) {
  unsigned char bytes[4];
  if (std::fseek(book, -4, SEEK_END) != 0 || std::fread(bytes, 1, 4, book) != 4) return 0;
  const std::int32_t word = std::int32_t(std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                                         (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24));
  return word >> 16;
}

void OpenBookFiles() {
  char name[kPathSize + 16];
  std::snprintf(name, sizeof(name), "%s/book.bin", book_dir);
  opening_book = std::fopen(name, "rb+");
  if (!opening_book) {
    opening_book = std::fopen(name, "rb");
    if (opening_book) {
      EmitMessage(128, "unable to open book file [%s/book.bin] for \"write\".\n", book_dir);
      EmitMessage(128, "learning is disabled\n");
      learning_enabled = 0;
    } else {
      EmitMessage(128, "unable to open book file [%s/book.bin].\n", book_dir);
      EmitMessage(128, "book is disabled\n");
    }
  }
  std::snprintf(name, sizeof(name), "%s/books.bin", book_dir);
  normal_starter_book = std::fopen(name, "rb");
  starter_book = normal_starter_book;
  if (!normal_starter_book) EmitMessage(128, "unable to open book file [%s/books.bin].\n", book_dir);
  std::snprintf(name, sizeof(name), "%s/bookc.bin", book_dir);
  computer_starter_book = std::fopen(name, "rb");
  if (computer_starter_book) EmitMessage(128, "found computer opening book file [%s/bookc.bin].\n", book_dir);
  if (opening_book && ReadBookVersion(opening_book) <= kMajorVersion - 1) {
    EmitMessage(4095, "\nERROR!  book.bin not made by version 23.0 or later\n");
    std::fclose(opening_book);
    opening_book = nullptr;
  }
}
