/*
 * Reads, writes and checks book files, which hold an index of offsets, clusters of records and a
 * closing version word, with low bytes first whatever the machine. A lookup goes from the key's
 * index entry to its cluster, loads the records into the shared cluster_read_buffer and leaves the
 * search for a single move to FindBookRecord, which must run before another cluster is read.
 * Several handles may share one stream, so closing goes through DropBookFile. The buffers are
 * static: a converted number lasts until the next conversion, and concurrent calls would overwrite
 * each other's data.
 */
#include "book/book_file.h"

#include <cstring>
#include <initializer_list>

#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/startup.h"

FILE* opening_book;
// Opening the start books makes this a second handle to the stream of normal_starter_book, not a
// stream of its own.
FILE* starter_book;
FILE* normal_starter_book;
FILE* computer_starter_book;
FILE* player_starter_book;

// The records of the cluster read last; a failed read may leave it partly overwritten.
BookFileRecord cluster_read_buffer[kBookClusterCapacity];

namespace {

// Shared by both integer writers, so the bytes must be copied or written out before either is
// called again.
unsigned char conversion_buffer[8];
// File form of up to a full cluster.
unsigned char record_bytes[kBookClusterCapacity * kBookRecordBytes];

}  // namespace

u64 ReadInt64LE(const unsigned char* bytes) {
  // The halves pass through u32 because a negative i32 widened directly would set all upper 32
  // bits.
  return u64(u32(ReadInt32LE(bytes))) | (u64(u32(ReadInt32LE(bytes + 4))) << 32);
}

const unsigned char* WriteInt64LE(u64 value) {
  for (int k = 0; k < 8; ++k) conversion_buffer[k] = (value >> (8 * k)) & 0xff;
  return conversion_buffer;
}

i32 ReadInt32LE(const unsigned char* bytes) {
  // Each byte is made unsigned before the shift, since a top byte of 0x80 or more would overflow
  // an int. The bytes ff ff ff ff give -1, the entry of an empty slot.
  return i32(u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24));
}

const unsigned char* WriteInt32LE(i32 value) {
  for (int k = 0; k < 4; ++k) conversion_buffer[k] = (u32(value) >> (8 * k)) & 0xff;
  return conversion_buffer;
}

float ReadFloatLE(const unsigned char* bytes) {
  const u32 bits = u32(ReadInt32LE(bytes));
  float value;
  // Copying the bits reads them as a float without breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Returns the number of whole records read, which is below count at the end of the file. In a file
// record the key is at byte 0, the status and count at 8 and the learned score at 12.
int ReadBookRecords(FILE* file, int count, BookFileRecord* records) {
  // The static byte buffer holds one full cluster and no more.
  if (count > kBookClusterCapacity) count = kBookClusterCapacity;
  if (count <= 0) return 0;
  const int read = int(std::fread(record_bytes, kBookRecordBytes, size_t(count), file));
  for (int i = 0; i < read; ++i) {
    const unsigned char* bytes = record_bytes + i * kBookRecordBytes;
    records[i].key = ReadInt64LE(bytes);
    records[i].status_count = u32(ReadInt32LE(bytes + 8));
    records[i].learn_score = ReadFloatLE(bytes + 12);
  }
  return read;
}

// Writes at the current file position and returns the number of records written; a result below
// count means failure, or that count was above the capacity.
int WriteBookRecords(FILE* file, int count, const BookFileRecord* records) {
  if (count > kBookClusterCapacity) count = kBookClusterCapacity;
  if (count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    unsigned char* bytes = record_bytes + i * kBookRecordBytes;
    std::memcpy(bytes, WriteInt64LE(records[i].key), 8);
    std::memcpy(bytes + 8, WriteInt32LE(i32(records[i].status_count)), 4);
    u32 bits;
    std::memcpy(&bits, &records[i].learn_score, sizeof bits);
    std::memcpy(bytes + 12, WriteInt32LE(i32(bits)), 4);
  }
  return int(std::fwrite(record_bytes, kBookRecordBytes, size_t(count), file));
}

// Returns the number of records loaded, 0 when the book has nothing for the slot, or -1 for a
// damaged file. *offset tells the caller where the cluster starts, and stays 0 when there is none
// or it could not be read.
int ReadBookCluster(FILE* book, u64 position_key, long* offset) {
  *offset = 0;
  unsigned char word[4];
  // Index entries are four bytes each, so slot 3 is read at byte 12.
  const long index_at = 4L * BookSlot(position_key);
  if (std::fseek(book, index_at, SEEK_SET) != 0 || std::fread(word, 1, 4, book) != 4) {
    EmitMessage(kAlwaysShow, "ERROR!  book file damaged (index entry at %ld unreadable), not used.\n", index_at);
    return -1;
  }
  const long cluster_at = ReadInt32LE(word);
  const int count = ReadBookClusterAt(book, cluster_at);
  if (count > 0 || (count == 0 && cluster_at >= 1)) *offset = cluster_at;
  return count;
}

int ReadBookClusterAt(FILE* book, long cluster_at) {
  if (cluster_at < 1) return 0;
  unsigned char word[4];
  if (std::fseek(book, cluster_at, SEEK_SET) != 0 || std::fread(word, 1, 4, book) != 4) {
    EmitMessage(kAlwaysShow, "ERROR!  book file damaged (cluster at %ld unreadable), not used.\n", cluster_at);
    return -1;
  }
  const i32 count = ReadInt32LE(word);
  // Checked before any record is read, because a count from a damaged file could exceed the
  // buffer.
  if (count < 0 || count > kBookClusterCapacity) {
    EmitMessage(kAlwaysShow, "ERROR!  book file damaged (cluster at %ld claims %d moves), not used.\n", cluster_at,
                count);
    return -1;
  }
  if (ReadBookRecords(book, count, cluster_read_buffer) != count) {
    EmitMessage(kAlwaysShow, "ERROR!  book file damaged (cluster at %ld cut short), not used.\n", cluster_at);
    return -1;
  }
  return count;
}

// Pass the count that the last cluster read returned; with 0 or -1 the loop does not run and the
// answer is -1, not found.
int FindBookRecord(int count, u64 key) {
  for (int i = 0; i < count; ++i)
    if (cluster_read_buffer[i].key == key) return i;
  return -1;
}

namespace {

// The version word is the file's last four bytes: (major << 16) + minor
// of the writing program.
int ReadBookVersion(FILE* book) {
  unsigned char bytes[4];
  if (std::fseek(book, -4, SEEK_END) != 0 || std::fread(bytes, 1, 4, book) != 4) return 0;
  // The shift drops the minor number: 1507329 gives 23. An unreadable word gives 0 above.
  return ReadInt32LE(bytes) >> 16;
}

// A book shorter than its index and version word, or with an index entry
// pointing outside the file, is damaged.
bool BookLooksWhole(FILE* book) {
  if (std::fseek(book, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(book);
  if (size < kBookIndexBytes + 4) return false;
  // Static to keep the whole index off the stack.
  static unsigned char index[kBookIndexBytes];
  if (std::fseek(book, 0, SEEK_SET) != 0 || std::fread(index, 1, kBookIndexBytes, book) != size_t(kBookIndexBytes))
    return false;
  for (int slot = 0; slot < kBookSlots; ++slot) {
    const long at = ReadInt32LE(index + 4 * slot);
    // A cluster must start behind the index and leave room for its count ahead of the version
    // word, so the last offset allowed is size - 8. Entries below 1 are empty slots and pass.
    if (at >= 1 && (at < kBookIndexBytes || at + 4 > size - 4)) return false;
  }
  return true;
}

// Opens name; a damaged file is reported, closed and not used.
FILE* OpenCheckedBook(const char* name, const char* mode) {
  FILE* book = std::fopen(name, mode);
  // A file that cannot be opened also gives null but prints nothing, so the callers report that
  // case.
  if (book && !BookLooksWhole(book)) {
    EmitMessage(kAlwaysShow, "ERROR!  book file [%s] is damaged, not used.\n", name);
    std::fclose(book);
    return nullptr;
  }
  return book;
}

// books.bin as the start book in use, and bookc.bin.
void OpenStartBooks() {
  char name[kPathSize + 16];
  std::snprintf(name, sizeof(name), "%s/books.bin", book_dir);
  normal_starter_book = OpenCheckedBook(name, "rb");
  starter_book = normal_starter_book;
  if (!normal_starter_book) EmitMessage(kShowGeneral, "unable to open book file [%s/books.bin].\n", book_dir);
  std::snprintf(name, sizeof(name), "%s/bookc.bin", book_dir);
  computer_starter_book = OpenCheckedBook(name, "rb");
  if (computer_starter_book) EmitMessage(kShowGeneral, "found computer opening book file [%s/bookc.bin].\n", book_dir);
}

}  // namespace

void ReopenStartBooks() {
  // Switched off ("book off"): they stay off.
  if (!opening_book && !starter_book && !normal_starter_book && !computer_starter_book) return;
  // Noted before the streams are dropped, since DropBookFile also nulls starter_book when it
  // shares the stream.
  const bool computer = starter_book && starter_book == computer_starter_book;
  const bool player = starter_book && starter_book == player_starter_book;
  DropBookFile(normal_starter_book);
  DropBookFile(computer_starter_book);
  OpenStartBooks();
  // OpenStartBooks has just made books.bin the book in use, so the earlier choice is put back. If
  // bookc.bin could not be opened again, books.bin stays in use.
  if (player) starter_book = player_starter_book;
  else if (computer && computer_starter_book) starter_book = computer_starter_book;
}

void OpenBookFiles() {
  char name[kPathSize + 16];
  std::snprintf(name, sizeof(name), "%s/book.bin", book_dir);
  // Opened for update because learning writes into the book; a file that can only be read still
  // serves for play, with learning switched off.
  opening_book = OpenCheckedBook(name, "rb+");
  if (!opening_book) {
    opening_book = OpenCheckedBook(name, "rb");
    if (opening_book) {
      EmitMessage(kShowGeneral, "unable to open book file [%s/book.bin] for \"write\".\n", book_dir);
      EmitMessage(kShowGeneral, "learning is disabled\n");
      learning_enabled = 0;
    } else {
      EmitMessage(kShowGeneral, "unable to open book file [%s/book.bin].\n", book_dir);
      EmitMessage(kShowGeneral, "book is disabled\n");
    }
  }
  OpenStartBooks();
  // Only book.bin has its version checked; the start books stay open even when it is refused.
  if (opening_book && ReadBookVersion(opening_book) <= kMajorVersion - 1) {
    EmitMessage(kAlwaysShow, "\nERROR!  book.bin not made by version 23.0 or later\n");
    std::fclose(opening_book);
    opening_book = nullptr;
  }
}

// Closes the stream once and nulls each of the five handles that hold it, so none is left pointing
// to a closed stream. A null argument does nothing.
void DropBookFile(FILE* book) {
  if (!book) return;
  std::fclose(book);
  for (FILE** handle : {&opening_book, &starter_book, &normal_starter_book, &computer_starter_book, &player_starter_book})
    if (*handle == book) *handle = nullptr;
}

void CloseBookFiles() {
  // starter_book may be the same stream as one of the others (after
  // "computer" it is bookc.bin): each stream is closed once.
  for (FILE** handle :
       {&opening_book, &normal_starter_book, &computer_starter_book, &player_starter_book, &starter_book})
    DropBookFile(*handle);
}
