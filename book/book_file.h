// The book files: book.bin (the main book, which also keeps what learning
// wrote), books.bin (the start book) and bookc.bin (the start book used
// against computers). One format for all three: an index of 32768 file
// offsets by slot, clusters of 16-byte records (one record per move, keyed
// by the position the move leads to), and a version word at the end; all
// integers little-endian, assembled byte by byte.
#pragma once

#include <cstdio>

#include "position/types.h"

extern FILE* opening_book;           // book.bin
extern FILE* starter_book;           // the start book in use
extern FILE* normal_starter_book;    // books.bin
extern FILE* computer_starter_book;  // bookc.bin
// The start book a special player's opponent-list entry opened.
extern FILE* player_starter_book;

constexpr int kBookSlots = 32768;
constexpr long kBookIndexBytes = 4L * kBookSlots;
constexpr int kBookRecordBytes = 16;
// Most records a cluster may hold; a cluster claiming more is damaged.
constexpr int kBookClusterCapacity = 8000;
// Bits 0-23 of status_count: games played, or a start book's play weight.
constexpr u32 kBookCountMask = 0xFFFFFF;
// The version word of the files this program writes: (major << 16) + minor.
constexpr i32 kBookVersionWord = (23 << 16) + 1;

// Status byte (bits 24-31 of status_count).
constexpr int kMarkBlunder = 0x01;     // "??"
constexpr int kMarkMistake = 0x02;     // "?"
constexpr int kMarkEven = 0x04;        // "="
constexpr int kMarkGood = 0x08;        // "!"
constexpr int kMarkBrilliant = 0x10;   // "!!"
constexpr int kBlackWon = 0x20;
constexpr int kDrawn = 0x40;
constexpr int kWhiteWon = 0x80;
constexpr int kResultUnknown = kBlackWon | kWhiteWon;

// A record in memory form.
struct BookFileRecord {
  u64 key;
  u32 status_count;
  float learn_score;
};

// The cluster read last by ReadBookCluster.
extern BookFileRecord cluster_read_buffer[kBookClusterCapacity];

// The slot of a position or of a record key: the key's top 15 bits.
constexpr int BookSlot(u64 key) { return int(key >> 49); }
// The record key of a move: the key after it, complemented when black
// moved, with the top 16 bits of the key before it.
constexpr u64 BookRecordKey(u64 key_before, u64 key_after, int white_moved) {
  const u64 after = white_moved ? key_after : ~key_after;
  return (after & 0x0000FFFFFFFFFFFFull) | (key_before & 0xFFFF000000000000ull);
}

// count (at most kBookClusterCapacity) records from the current file
// position into memory form; returns the number of whole records read.
int ReadBookRecords(FILE* file, int count, BookFileRecord* records);
// The reverse, one write at the current file position; returns the number
// of whole records written.
int WriteBookRecords(FILE* file, int count, const BookFileRecord* records);

// Little-endian conversions. The Write forms return a static buffer that
// the next call of either overwrites.
u64 ReadInt64LE(const unsigned char* bytes);
const unsigned char* WriteInt64LE(u64 value);
i32 ReadInt32LE(const unsigned char* bytes);
const unsigned char* WriteInt32LE(i32 value);
float ReadFloatLE(const unsigned char* bytes);

// Reads the cluster of the position's slot into cluster_read_buffer.
// Returns the record count (0 when the slot has none) and sets *offset to
// the cluster's file offset (0 when none). A short read or an impossible
// count reports the book damaged and returns -1.
int ReadBookCluster(FILE* book, u64 position_key, long* offset);
// The same for the cluster at a known file offset (below 1: none).
int ReadBookClusterAt(FILE* book, long offset);
// The index of key in the first count records of cluster_read_buffer, or -1.
int FindBookRecord(int count, u64 key);

// Opens the three books from the book directory and checks book.bin's
// version word; missing or outdated files are reported, never fatal.
void OpenBookFiles();
// Opens books.bin and bookc.bin again from the book directory, as at
// start-up (after a start book was built); the start book in use stays
// of its kind (normal, computer or a player's). Nothing while the books
// are switched off.
void ReopenStartBooks();
// Closes every book stream once and clears every handle.
void CloseBookFiles();
// Closes book (a damaged one) and clears every handle that points at it.
void DropBookFile(FILE* book);
