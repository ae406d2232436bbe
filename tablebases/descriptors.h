// The 440 endgame tables: their descriptor records with the run-time state
// of each table side, the material trie that turns piece counts into a
// signed table number, the table-name parser and the tablebase allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/spin_lock.h"
#include "tablebases/index_scheme.h"

struct CompressedPartInfo;

constexpr int kTableCount = 440;
constexpr int kMaxTableParts = 18;

// Descriptor flags.
constexpr int kTableSymmetric = 1;    // one file (side 0's) serves both sides to move
constexpr int kTableWideEntries = 2;  // 16-bit entries, low byte first
constexpr int kTableSplit = 4;        // each side stored as parts of 2^31 bytes

struct TableDescriptor {
  i32 table_id;
  i32 table_flags;
  TablebaseIndexFn index_fn[2];
  char table_name[8];
  u64 entry_count[2];
  char* part_path[2][kMaxTableParts];
  SpinLock side_lock[2];
  std::FILE* part_file[2][kMaxTableParts];
  CompressedPartInfo* part_decoder[2][kMaxTableParts];
  void* bucket_table[2];
  void* resident_table[2];
};

// Record 0 is the placeholder "kk"; 1-440 are the tables.
extern TableDescriptor table_descriptors[kTableCount + 1];

// Material in trie order: white pawns, knights, bishops, rooks, queens, then
// black's five counts.
struct MaterialCounts {
  int count[10];
};

// Allocates or ends the process with status 1.
void* TbAllocOrExit(std::size_t size);

// Material trie: ten levels, one per count in trie order. A node's word 0
// is its bound c, words 1..c+1 its children for counts 0..c (the child of
// count j has bound c - j); the tenth level's words hold signed table
// numbers. Words are pointer-sized so that they can hold the children.
using TrieWord = std::intptr_t;
extern TrieWord* material_trie_root;

// Builds the empty trie once; later calls keep it and its leaves.
void BuildMaterialTrie();
TrieWord* BuildMaterialTrieNode(int bound, int levels_below);

// +n: table n with its first-named side white; -n: with colours swapped;
// 0: no registered table (or more men than any table holds).
int LookupMaterialTable(const MaterialCounts& counts);
int CountNamePieces(const char* men, int counts[5]);
MaterialCounts ParseTableName(const char* name);
int FindTableByName(const char* name);
int FindTableByPieceTypes(const int* first_kinds, const int* second_kinds, int first_count,
                          int second_count);

// Writes the trie leaves of a table whose file was found; path names the file
// in the message when the trie cannot hold the material.
void RegisterTableMaterial(int table, const char* path);

// Number of file parts of a table side (1 unless split).
int TablePartCount(int table, int side);
int TableSideAvailable(int table, int side);
TablebaseIndexFn GetIndexFunction(int table, int side);
