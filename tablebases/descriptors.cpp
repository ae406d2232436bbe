/*
 * Fills the table descriptors during static initialisation and maps piece counts to signed table
 * numbers through a trie. Names, piece lists and registrations all become MaterialCounts, which
 * TrieLeaf follows to one leaf word. BuildMaterialTrie must run before RegisterTableMaterial,
 * which otherwise ends the process; a lookup before either gives 0. The descriptors and the trie
 * are global and shared by all functions here.
 */
#include "tablebases/descriptors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tablebases/descriptors_data.h"
#include "tablebases/index_functions.h"

TableDescriptor table_descriptors[kTableCount + 1];
TrieWord* material_trie_root;

namespace {

// Calls visit(name) for each word of a space-separated list.
template <typename F>
void ForEachName(const char* text, F visit) {
  // Holds a word of at most 7 characters; the length is not checked.
  char name[8];
  while (*text) {
    while (*text == ' ') ++text;
    int n = 0;
    while (text[n] && text[n] != ' ') ++n;
    if (n == 0) break;
    std::memcpy(name, text, size_t(n));
    name[n] = 0;
    visit(name);
    text += n;
  }
}

// An unknown name gives 0, the placeholder's number, so a misspelt name in a flag or count list
// would change record 0.
int TableNumberOfName(const char* name) {
  for (int t = 1; t <= kTableCount; ++t)
    if (std::strcmp(table_descriptors[t].table_name, name) == 0) return t;
  return 0;
}

// The static fields: names, flags, index functions and entry counts.
bool InitTableDescriptors() {
  BuildTablebaseIndexTables();
  TableDescriptor& placeholder = table_descriptors[0];
  std::strcpy(placeholder.table_name, "kk");
  placeholder.table_flags = kTableSymmetric;

  // A table's number is its position in the name list, so reordering the list renumbers the
  // tables. The flag lists below are looked up by name and need this pass first.
  int next = 1;
  ForEachName(table_names_text, [&](const char* name) {
    TableDescriptor& d = table_descriptors[next];
    d.table_id = next;
    std::strcpy(d.table_name, name);
    ++next;
  });
  auto flag = [](const char* text, int bit) {
    ForEachName(text, [&](const char* name) {
      table_descriptors[TableNumberOfName(name)].table_flags |= bit;
    });
  };
  flag(symmetric_tables_text, kTableSymmetric);
  flag(wide_entry_tables_text, kTableWideEntries);
  flag(split_tables_text, kTableSplit);

  // Runs after the flags are set, because the index shape depends on the symmetric flag.
  for (int t = 1; t <= kTableCount; ++t) {
    TableDescriptor& d = table_descriptors[t];
    BuildTableIndexShape(t, d.table_name, d.table_flags & kTableSymmetric);
    for (int side = 0; side < 2; ++side) {
      d.index_fn[side] = TableIndexFunction(t, side);
      d.entry_count[side] = TableIndexSpace(t, side);
    }
  }
  // These counts replace computed ones, so they must come after the loop above.
  for (int i = 0; i < short_table_side_count; ++i) {
    const ShortTableSide& s = short_table_sides[i];
    table_descriptors[TableNumberOfName(s.name)].entry_count[s.side] = s.entry_count;
  }
  return true;
}

// Static initialisers in other source files cannot rely on this having run.
const bool table_descriptors_ready = InitTableDescriptors();

// The leaf word of a material, or null when a count exceeds the bound of
// its node.
TrieWord* TrieLeaf(const MaterialCounts& counts) {
  TrieWord* node = material_trie_root;
  if (!node) return nullptr;
  for (int level = 0;; ++level) {
    int c = counts.count[level];
    // Each child's bound is what its parent's bound leaves over, so this one test per level also
    // limits the total number of men.
    if (c < 0 || c > node[0]) return nullptr;
    if (level == 9) return &node[1 + c];
    node = reinterpret_cast<TrieWord*>(node[1 + c]);
  }
}

MaterialCounts ExchangeSides(const MaterialCounts& counts) {
  MaterialCounts swapped;
  for (int i = 0; i < 5; ++i) {
    swapped.count[i] = counts.count[i + 5];
    swapped.count[i + 5] = counts.count[i];
  }
  return swapped;
}

}  // namespace

void* TbAllocOrExit(std::size_t size) {
  // malloc(0) may return null without having failed, so at least one byte is requested.
  void* p = std::malloc(size ? size : 1);
  if (!p) {
    std::printf("*** Cannot allocate %d bytes of memory\n", int(size));
    std::fflush(stdout);
    std::exit(1);
  }
  return p;
}

// Takes bound + 2 words: the bound itself and children for counts 0 to bound. At the last level
// they start as 0, meaning no table.
TrieWord* BuildMaterialTrieNode(int bound, int levels_below) {
  TrieWord* node = static_cast<TrieWord*>(TbAllocOrExit(sizeof(TrieWord) * size_t(bound + 2)));
  node[0] = bound;
  for (int j = 0; j <= bound; ++j)
    node[1 + j] =
        levels_below > 0
            ? reinterpret_cast<TrieWord>(BuildMaterialTrieNode(bound - j, levels_below - 1))
            : 0;
  return node;
}

void BuildMaterialTrie() {
  if (material_trie_root) return;
  TrieWord* root = static_cast<TrieWord*>(TbAllocOrExit(sizeof(TrieWord) * 6));
  // Four men besides the kings. Over ten counts that makes 1001 leaves.
  root[0] = 4;
  for (int j = 0; j <= 4; ++j)
    root[1 + j] = reinterpret_cast<TrieWord>(BuildMaterialTrieNode(4 - j, 8));
  material_trie_root = root;
}

int LookupMaterialTable(const MaterialCounts& counts) {
  const TrieWord* leaf = TrieLeaf(counts);
  return leaf ? int(*leaf) : 0;
}

// Adds to counts without clearing them. The returned length lets ParseTableName find the second
// king; any letter other than n, b, r, q or k counts as a pawn.
int CountNamePieces(const char* men, int counts[5]) {
  int n = 0;
  for (; men[n] && men[n] != 'k'; ++n) {
    switch (men[n]) {
      case 'n':
        ++counts[kKnight - 1];
        break;
      case 'b':
        ++counts[kBishop - 1];
        break;
      case 'r':
        ++counts[kRook - 1];
        break;
      case 'q':
        ++counts[kQueen - 1];
        break;
      default:
        ++counts[kPawn - 1];
        break;
    }
  }
  return n;
}

// Skips the first letter unread. "krkp" sets count[3], the white rook, and count[5], the black
// pawn; without a second k, black's half stays zero.
MaterialCounts ParseTableName(const char* name) {
  MaterialCounts counts{};
  const char* p = name + 1;
  p += CountNamePieces(p, counts.count);
  if (*p == 'k') CountNamePieces(p + 1, counts.count + 5);
  return counts;
}

int FindTableByName(const char* name) { return LookupMaterialTable(ParseTableName(name)); }

// Kinds outside kPawn to kQueen are skipped, not rejected.
int FindTableByPieceTypes(const int* first_kinds, const int* second_kinds, int first_count,
                          int second_count) {
  MaterialCounts counts{};
  for (int i = 0; i < first_count; ++i)
    if (first_kinds[i] >= kPawn && first_kinds[i] <= kQueen) ++counts.count[first_kinds[i] - 1];
  for (int i = 0; i < second_count; ++i)
    if (second_kinds[i] >= kPawn && second_kinds[i] <= kQueen)
      ++counts.count[5 + second_kinds[i] - 1];
  return LookupMaterialTable(counts);
}

void RegisterTableMaterial(int table, const char* path) {
  const TableDescriptor& d = table_descriptors[table];
  MaterialCounts counts = ParseTableName(d.table_name);
  TrieWord* leaf = TrieLeaf(counts);
  // A material whose halves are equal has one leaf: without the symmetric
  // flag the colour-swapped write below lands on it and leaves -table.
  TrieWord* swapped = (d.table_flags & kTableSymmetric) ? leaf : TrieLeaf(ExchangeSides(counts));
  // Both leaves are found before either is written. For a table 17 that is not symmetric, they
  // receive 17 and -17.
  if (!leaf || !swapped) {
    std::printf("*** Unable to register %s\n", path);
    std::fflush(stdout);
    std::exit(1);
  }
  *leaf = table;
  if (!(d.table_flags & kTableSymmetric)) *swapped = -table;
}

int TablePartCount(int table, int side) {
  const TableDescriptor& d = table_descriptors[table];
  if (!(d.table_flags & kTableSplit)) return 1;
  u64 width = (d.table_flags & kTableWideEntries) ? 2 : 1;
  // With 3,000,000,000 wide entries the side has 6,000,000,000 bytes; dividing by 2^31 gives 2, so
  // there are 3 parts.
  return int(d.entry_count[side] * width / (u64(1) << 31)) + 1;
}

// One registered part is enough for 1; it does not mean that every part is present.
int TableSideAvailable(int table, int side) {
  TableDescriptor& d = table_descriptors[table];
  int s = (d.table_flags & kTableSymmetric) ? 0 : side;
  int parts = TablePartCount(table, s);
  for (int p = 0; p < parts && p < kMaxTableParts; ++p)
    // Atomic: a failed block read on another thread may clear the path.
    if (std::atomic_ref<char*>(d.part_path[s][p]).load(std::memory_order_relaxed)) return 1;
  return 0;
}

// Needs no mapping to side 0 for symmetric tables, since both sides' functions are filled in.
TablebaseIndexFn GetIndexFunction(int table, int side) {
  return table_descriptors[table].index_fn[side];
}
