/*
 * Builds book files from PGN games and changes the book settings on command. For a build, the
 * games are played through on the caller's search block, each move is stored under a key made from
 * the positions before and after it, and sorted chunks are merged into groups that are filtered
 * and written cluster by cluster. The sorting and merging helpers find the running build through
 * current_build, which must therefore be set before the first chunk is written. A failed write is
 * noted and the work goes on; the book takes its final name only at the end, if nothing failed.
 */
#include "book/book_create.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_select.h"
#include "position/board_diagram.h"
#include "interface/book_settings.h"
#include "base/command_words.h"
#include "base/file_output.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/wall_clock.h"
#include "position/board.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"
#include "search/threads.h"
#include "tools/pgn_reader.h"

int ParseMoveAnnotation(const char* text) {
  int flags = 0;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '?' && p[1] == '?') {
      flags |= kMarkBlunder;
      ++p;
    } else if (p[0] == '?') {
      flags |= kMarkMistake;
    } else if (p[0] == '=') {
      flags |= kMarkEven;
    } else if (p[0] == '!' && p[1] == '!') {
      flags |= kMarkBrilliant;
      ++p;
    } else if (p[0] == '!') {
      flags |= kMarkGood;
    }
  }
  return flags;
}

int CompareBookKeys(const BookSortRecord& a, const BookSortRecord& b) {
  // Compared rather than subtracted, since the difference of two unsigned words can wrap and give
  // the wrong sign.
  if (a.key_high != b.key_high) return a.key_high < b.key_high ? -1 : 1;
  if (a.key_low != b.key_low) return a.key_low < b.key_low ? -1 : 1;
  return 0;
}

int book_sort_chunk_size = kBookSortChunk;

namespace {

// Both are counted in moves: a dot for 100,000 and a line end for 6,000,000, which makes 60 dots a
// line.
constexpr int kProgressDot = 100000;
constexpr int kProgressLine = 6000000;

// The key as one number, in the same order as CompareBookKeys, so that equal moves can be told by
// a single comparison.
u64 SortKey(const BookSortRecord& r) { return (u64(r.key_high) << 32) | r.key_low; }

// One sorted chunk on disk, with its merge buffer.
struct ChunkFile {
  FILE* file = nullptr;
  BookSortRecord* buffer = nullptr;
  // Records held in buffer; `next` is the index of the one to hand out next, and next == filled
  // means the buffer is used up.
  int filled = 0;
  int next = 0;
};

// The state of one building run. The sort files are unlinked as soon as
// they are open, so that no exit path leaves one behind; the new book
// gets its name only when it is complete, and a partial book that a kill
// left behind is removed by the next build.
struct BookBuild {
  std::string target;         // the book's name
  std::string directory;      // where the temporary files go
  WholeFileWrite book;        // the book while it is written
  FILE* out = nullptr;        // book.file
  std::vector<ChunkFile> chunks;
  // Once set it stays set: merging goes on to its end, but the result is thrown away and the old
  // book kept.
  bool write_failed = false;
};

// Points to a local of BuildBook, so each return there must clear it. It is null while no book is
// being built.
BookBuild* current_build;

// Releases what a build still holds. It also runs after a success, when the merge has already
// closed and nulled the chunk files and only the list is left to clear.
void RemovePartialBook(BookBuild& build) {
  AbandonWholeFile(&build.book);
  build.out = nullptr;
  for (ChunkFile& chunk : build.chunks) {
    if (chunk.file) std::fclose(chunk.file);
    delete[] chunk.buffer;
  }
  build.chunks.clear();
}

// The fatal failures of building end the program, without leaving the
// half-written book behind.
[[noreturn]] void AbortBuilding(const char* message, bool standard_output) {
  if (standard_output) {
    std::fputs(message, stdout);
    std::fflush(stdout);
  } else {
    // Passed through "%s" so that a percent sign in the message is not taken as a format.
    EmitMessage(kAlwaysShow, "%s", message);
  }
  // Must come before the exit, which does not return to BuildBook for any cleaning up.
  if (current_build) RemovePartialBook(*current_build);
  ExitAfterStoppingThreads(1);
}

void ReportWriteFailure(BookBuild& build) {
  // Shown for the first failure only, since a full disk would fail again on many later writes.
  if (!build.write_failed) EmitMessage(kAlwaysShow, "ERROR!  write failed, disk probably full.\n");
  build.write_failed = true;
}

// A new file "<directory>/<prefix>XXXXXX" open for update, unlinked at
// once: it lives as long as it is open.
FILE* CreateUniqueFile(const std::string& directory, const char* prefix) {
  std::string pattern = directory + "/" + prefix + "XXXXXX";
  std::vector<char> text(pattern.begin(), pattern.end());
  // mkstemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
  // pattern.
  text.push_back(0);
  const int fd = mkstemp(text.data());
  if (fd < 0) return nullptr;
  unlink(text.data());
  FILE* file = fdopen(fd, "wb+");
  // If fdopen fails, the descriptor still belongs to this function; after a success, closing the
  // stream closes it too.
  if (!file) close(fd);
  return file;
}

// Sorts the caller's buffer in place and writes it as chunk chunk_number, counted from 1 and kept
// at index chunk_number - 1. Equal keys may land in any order, which does no harm because the
// marks and counts of a group do not depend on it.
void WriteSortedChunk(BookSortRecord* records, int count, int chunk_number) {
  BookBuild& build = *current_build;
  std::sort(records, records + count,
            [](const BookSortRecord& a, const BookSortRecord& b) { return CompareBookKeys(a, b) < 0; });
  FILE* file = CreateUniqueFile(build.directory, "sort.");
  if (!file) AbortBuilding("ERROR.  unable to open sort output file", true);
  if (int(build.chunks.size()) < chunk_number) build.chunks.resize(size_t(chunk_number));
  build.chunks[size_t(chunk_number - 1)].file = file;
  if (std::fwrite(records, sizeof(BookSortRecord), size_t(count), file) != size_t(count)) ReportWriteFailure(build);
}

void RefillChunk(ChunkFile& chunk) {
  // A short read means the chunk has ended. A chunk of exactly 2000 records is read as 1000, 1000
  // and 0, and the last refill leaves filled and next both at 0, which the merge takes as
  // exhausted.
  chunk.filled = int(std::fread(chunk.buffer, sizeof(BookSortRecord), kBookMergeBuffer, chunk.file));
  chunk.next = 0;
  // Tells a read error from the normal end of file. Records would be missing from the counts, so
  // the whole build is marked as failed.
  if (chunk.filled < kBookMergeBuffer && std::ferror(chunk.file)) {
    EmitMessage(kAlwaysShow, "ERROR!  read failed on a sort file.\n");
    current_build->write_failed = true;
  }
}

// The next smallest record of the merge; false (and a record of zero
// bytes) after the last one, when the chunk files are closed.
bool MergeNextRecord(BookSortRecord* out, int file_count, int start) {
  std::vector<ChunkFile>& chunks = current_build->chunks;
  // The first call turns the files from writing to reading, which needs a reposition such as
  // rewind in between, and fills each buffer. Later calls must pass 0, or the merge would start
  // over.
  if (start) {
    for (int i = 0; i < file_count; ++i) {
      ChunkFile& chunk = chunks[size_t(i)];
      std::rewind(chunk.file);
      chunk.buffer = new (std::nothrow) BookSortRecord[kBookMergeBuffer];
      if (!chunk.buffer) AbortBuilding("out of memory.  aborting. ", false);
      RefillChunk(chunk);
    }
  }
  // Compares the next record of each chunk that still has one. With one chunk per 4,000,000 moves
  // there are few of them, so a plain scan is enough; on equal keys the lowest chunk number wins.
  int best = -1;
  for (int i = 0; i < file_count; ++i) {
    const ChunkFile& chunk = chunks[size_t(i)];
    if (chunk.next >= chunk.filled) continue;
    if (best < 0 || CompareBookKeys(chunk.buffer[chunk.next], chunks[size_t(best)].buffer[chunks[size_t(best)].next]) < 0)
      best = i;
  }
  if (best < 0) {
    for (ChunkFile& chunk : chunks) {
      if (chunk.file) std::fclose(chunk.file);
      // Nulled here and below so that RemovePartialBook does not close or free them a second time.
      chunk.file = nullptr;
      delete[] chunk.buffer;
      chunk.buffer = nullptr;
    }
    std::memset(out, 0, sizeof *out);
    return false;
  }
  ChunkFile& chunk = chunks[size_t(best)];
  *out = chunk.buffer[chunk.next++];
  // A buffer that was not full was the chunk's last, so only a full one is refilled. The record
  // has to be copied out first, because the refill overwrites the buffer.
  if (chunk.next >= chunk.filled && chunk.filled == kBookMergeBuffer) RefillChunk(chunk);
  return true;
}

// To be called once for each move with a count that grows by one, since only exact multiples print
// anything. An 'S' in place of the dot shows that a chunk was written since the last mark.
void Progress(int done, bool& chunk_written) {
  if (done % kProgressDot == 0) {
    std::putchar(chunk_written ? 'S' : '.');
    chunk_written = false;
    if (done % kProgressLine == 0) std::printf(" (%dk)\n", done / 1000);
    std::fflush(stdout);
  }
}

// The whole tag name of a tag line.
bool TagNamed(const char* line, const char* name) {
  const char* p = std::strchr(line, '[');
  if (!p) return false;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  const size_t length = std::strlen(name);
  // The name must be followed by a blank or the opening quote, so "Result" matches [Result "1-0"]
  // but not a longer tag name that begins with it.
  return !std::strncmp(p, name, length) && (p[length] == ' ' || p[length] == '\t' || p[length] == '"');
}

// The result bits a Result tag line gives, or current when its value is
// none of the four results.
int ResultBits(const char* line, int current) {
  const char* open = std::strchr(line, '"');
  if (!open) return current;
  std::string value(open + 1);
  // Cuts the value at the closing quote; if there is none, the rest of the line is used. None of
  // the four texts searched for below contains another, so the order of the tests does not matter.
  value = value.substr(0, value.find('"'));
  if (value.find("1-0") != std::string::npos) return kWhiteWon;
  if (value.find("0-1") != std::string::npos) return kBlackWon;
  if (value.find("1/2-1/2") != std::string::npos) return kDrawn;
  if (value.find('*') != std::string::npos) return kResultUnknown;
  return current;
}

// A base name of exactly "book.bin" is the main book, with game counts;
// every other name is a start book, with play weights.
bool IsMainBookName(const std::string& name) {
  // Compares everything after the last slash: "games/book.bin" is the main book, "mybook.bin" is
  // not.
  const size_t slash = name.rfind('/');
  return name.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "book.bin") == 0;
}

// Figures for the final report. beyond_maxply counts single moves of games, while the three
// dropped counts and positions count groups of equal moves.
struct BuildCounts {
  int moves_parsed = 0, games = 0, errors = 0, beyond_maxply = 0;
  int minplay_dropped = 0, winlose_dropped = 0, overflow_dropped = 0;
  int positions = 0, deepest = 0, longest_cluster = 0;
};

// Reads the games and writes the sorted chunks; false when nothing was parsed.
bool CollectMoves(SearchBlock* block, FILE* pgn, int maxply, BookSortRecord* buffer, int& chunk_count,
                  BuildCounts& counts) {
  int filled = 0;
  // A game goes from in_header to in_game at the first text after its tags, and leaves in_game at
  // the next header or at an illegal move. Text ahead of the first tag line is ignored through
  // seen_tag.
  bool seen_tag = false, in_header = false, in_game = false, drop_line = false, chunk_written = false;
  int result_bits = kResultUnknown;
  int plies = 0, side = kWhite, move_number = 1;
  for (;;) {
    // The line is dropped on one call only, right after an illegal move, hence the reset below.
    const int item = NextPgnItem(pgn, drop_line ? kPgnDropLine : kPgnMainLine);
    drop_line = false;
    if (item == kPgnEndOfFile) {
      std::printf("end-of-file reached\n");
      break;
    }
    // A line or word "end" stops the reading just as the end of the file does.
    if (!std::strcmp(input_line, "end")) break;
    if (item == kPgnTagLine) {
      // A new header: the game before it is over, its result unknown
      // until a Result tag says otherwise.
      if (!in_header) result_bits = kResultUnknown;
      seen_tag = in_header = true;
      in_game = false;
      if (TagNamed(input_line, "Result")) result_bits = ResultBits(input_line, result_bits);
      continue;
    }
    if (!seen_tag) continue;
    if (in_header) {
      in_header = false;
      in_game = true;
      counts.games++;
      move_number = SetUpPgnGameStart(block);
      // Moves are read and played at ply 2 throughout, so its status must start out as that of the
      // game's first position.
      block->ply_status[1] = block->ply_status[2] = block->ply_status[0];
      plies = 0;
      side = side_to_move;
    }
    if (!in_game) continue;

    // Kept to 0-127 because the weight shares its byte with the 0x80 bit for White.
    const int weight = std::clamp(pgn_play_weight, 0, kMaxPlayWeight);
    char token[kInputLineSize];
    std::snprintf(token, sizeof token, "%s", input_line);
    int marks = 0;
    // Cuts the marks off the move: "Nf3!?" leaves "Nf3" and marks 8 | 2 = 10.
    if (char* mark = std::strpbrk(token, "?!")) {
      marks = ParseMoveAnnotation(mark);
      *mark = 0;
    }
    // Numeric annotations such as "$1" and the "*" of an unfinished game are not moves.
    if (std::strpbrk(token, "$*")) continue;
    // True for move numbers and results such as "12." or "1/2-1/2", and for a token left empty
    // once its marks are cut off. Such a token is still tried as a move below; the flag only keeps
    // it from being counted or reported when it is none.
    const bool only_numbers = std::strspn(token, "0123456789/-.*") == std::strlen(token);
    // The game is still read to its end so that the moves left out can be counted, but they are
    // neither played nor checked.
    if (plies >= maxply) {
      if (!only_numbers) counts.beyond_maxply++;
      continue;
    }
    char parsed[kInputLineSize];
    // The reader works on a copy, so that the error message can show the token as it stood.
    std::memcpy(parsed, token, sizeof parsed);
    const i32 move = ReadMoveToken(block, parsed, 2, side);
    if (move > 0) {
      counts.moves_parsed++;
      plies++;
      counts.deepest = std::max(counts.deepest, plies);
      // Fetched before the move is played, because the record key needs the positions on both
      // sides of the move.
      const u64 before = block->position.hash_key;
      PlayMove(block, 2, MoveWord(move), side);
      // After a capture or pawn move no earlier position can come back, so the repetition lists
      // start again empty.
      if (block->ply_status[3].fifty_move_count == 0) block->repetition_fill[0] = block->repetition_fill[1] = 0;
      // Copies the new status back to ply 2, so that a game of any length is played on the same
      // few plies.
      block->ply_status[2] = block->ply_status[3];
      const u64 key = BookRecordKey(before, block->position.hash_key, side == kWhite);
      buffer[filled].key_low = u32(key);
      buffer[filled].key_high = u32(key >> 32);
      buffer[filled].status = u8(marks | result_bits);
      // A move by White with weight 10 gives 0x80 | 10 = 0x8a.
      buffer[filled].mover_and_weight = u8(((side == kWhite) << 7) | weight);
      // The buffer holds exactly book_sort_chunk_size records, so it must be written out before
      // the next move is stored.
      if (++filled == book_sort_chunk_size) {
        WriteSortedChunk(buffer, filled, ++chunk_count);
        chunk_written = true;
        filled = 0;
      }
      side ^= 1;
      if (side == kWhite) move_number++;
      Progress(counts.moves_parsed, chunk_written);
    } else if (!only_numbers) {
      counts.errors++;
      EmitMessage(kAlwaysShow, "ERROR!  move %d: %s is illegal (line %d)\n", move_number, token,
                  NextPgnItem(pgn, kPgnLineNumber));
      drop_line = true;
      PrintBoardDiagram(stdout, block->position);
      // The position can no longer be followed, so the rest of the game is passed over up to the
      // next header. The moves already stored remain.
      in_game = false;
    }
  }
  // Writes the remainder. When the moves fill the chunks exactly nothing is left over, and no
  // empty file is made.
  if (filled > 0) WriteSortedChunk(buffer, filled, ++chunk_count);
  return counts.moves_parsed > 0;
}

// The sum of all records with one key. wins and losses are seen from the side that made the move,
// not from White.
struct Group {
  u64 key = 0;
  int status = 0, weight = 0, count = 0, wins = 0, losses = 0;
};

void AddToGroup(Group& group, const BookSortRecord& r, bool first) {
  if (first) {
    group = Group{};
    group.key = SortKey(r);
  }
  group.status |= r.status;
  group.weight |= r.mover_and_weight & kMaxPlayWeight;
  group.count++;
  const bool white_moved = r.mover_and_weight & 0x80;
  // With the draw bits masked out a drawn game gives 0 and adds neither a win nor a loss, though
  // count still includes it. A result equal to kResultUnknown adds one of each.
  const int result = r.status & kResultUnknown & ~kDrawn;
  if (result == kResultUnknown) {
    group.wins++;
    group.losses++;
  } else if (result == kWhiteWon) {
    (white_moved ? group.wins : group.losses)++;
  } else if (result == kBlackWon) {
    (white_moved ? group.losses : group.wins)++;
  }
}

// Writes the merged records as clusters behind the index, then the index
// and the version word.
void WriteBookBody(BookBuild& build, int chunk_count, bool main_book, int minplay, double fraction, i32 version,
                   BuildCounts& counts) {
  // -1 stands for a slot without a cluster; the reading side takes every entry below 1 that way.
  std::vector<i32> index(kBookSlots, -1);
  FILE* out = build.out;
  // Leaves room for the index, which can be written only when all cluster offsets are known.
  if (std::fseek(out, kBookIndexBytes, SEEK_SET) != 0) ReportWriteFailure(build);

  int cluster_slot = -1, cluster_count = 0;
  long cluster_at = 0;
  // The count stands ahead of the records but is known only after them. It is patched over the 0
  // written when the cluster was begun, and the file position then returns to the end for the next
  // cluster.
  auto finish_cluster = [&]() {
    if (cluster_slot < 0) return;
    const long end = std::ftell(out);
    if (std::fseek(out, cluster_at, SEEK_SET) != 0 || std::fwrite(WriteInt32LE(cluster_count), 1, 4, out) != 4 ||
        std::fseek(out, end, SEEK_SET) != 0)
      ReportWriteFailure(build);
  };
  auto write_group = [&](const Group& g) {
    if (g.count < minplay) {
      counts.minplay_dropped++;
      return;
    }
    // With win/lose 50 the fraction is 0.5, so a move with 10 losses needs at least 5 wins. The
    // default fraction 0 drops nothing.
    if (g.wins < g.losses * fraction) {
      counts.winlose_dropped++;
      return;
    }
    const int slot = BookSlot(g.key);
    // Opens a cluster when the slot changes. Keys arrive in ascending order and those of one slot
    // must be neighbours in it: a slot that came up again later would get a second cluster, and
    // its index entry would lose the first.
    if (slot != cluster_slot) {
      finish_cluster();
      cluster_slot = slot;
      cluster_count = 0;
      cluster_at = std::ftell(out);
      index[size_t(slot)] = i32(cluster_at);
      if (std::fwrite(WriteInt32LE(0), 1, 4, out) != 4) ReportWriteFailure(build);
    }
    // Readers refuse a cluster with more records than this, so the surplus is left out. The moves
    // kept are those with the lowest keys, not the most played.
    if (cluster_count >= kBookClusterCapacity) {
      counts.overflow_dropped++;
      return;
    }
    // The count is capped at the mask, as a larger one would run into the status bits above it.
    const u32 low = main_book ? u32(std::min(g.count, int(kBookCountMask))) : u32(g.weight);
    // The status takes the top 8 bits: status 8 with count 12 gives 0x0800000c. The learned score
    // starts at 0.
    const BookFileRecord record{g.key, (u32(g.status) << 24) | low, 0.0f};
    if (WriteBookRecords(out, 1, &record) != 1) ReportWriteFailure(build);
    counts.positions++;
    cluster_count++;
    counts.longest_cluster = std::max(counts.longest_cluster, cluster_count);
  };

  BookSortRecord record;
  Group group;
  bool have = MergeNextRecord(&record, chunk_count, 1);
  if (have) AddToGroup(group, record, true);
  bool chunk_written = false;
  int merged = have ? 1 : 0;
  // A group is complete once a record with another key arrives or the records run out. It is
  // written before that record starts the next group, and the last group is written on the pass
  // where have turns false.
  while (have) {
    have = MergeNextRecord(&record, chunk_count, 0);
    if (have) Progress(++merged, chunk_written);
    if (have && SortKey(record) == group.key) {
      AddToGroup(group, record, false);
      continue;
    }
    write_group(group);
    if (have) AddToGroup(group, record, true);
  }
  // No later slot comes to close the last cluster, so it is closed here.
  finish_cluster();

  std::vector<unsigned char> index_bytes(static_cast<size_t>(kBookIndexBytes));
  // WriteInt32LE returns a shared buffer, so each entry is copied out before the next conversion.
  for (int slot = 0; slot < kBookSlots; ++slot) std::memcpy(&index_bytes[size_t(4 * slot)], WriteInt32LE(index[size_t(slot)]), 4);
  // The version word must be the last four bytes, where the reader looks for it. Flushing at once
  // lets a write error that was still buffered show up before the book gets its name.
  if (std::fseek(out, 0, SEEK_SET) != 0 || std::fwrite(index_bytes.data(), 1, index_bytes.size(), out) != index_bytes.size() ||
      std::fseek(out, 0, SEEK_END) != 0 || std::fwrite(WriteInt32LE(version), 1, 4, out) != 4 || std::fflush(out) != 0)
    ReportWriteFailure(build);
}

// False when the PGN file does not exist: then nothing has changed, the
// game position included.
bool BuildBook(SearchBlock* block, int word_count, char** words) {
  std::string name = words[0];
  // The ending is added only when ".bin" occurs nowhere in the name, so "start" becomes
  // "start.bin".
  if (name.find(".bin") == std::string::npos) name += ".bin";
  const int maxply = std::atoi(words[3]);
  const int minplay = word_count > 4 ? std::atoi(words[4]) : 0;
  // Given in percent: 50 becomes 0.5.
  const double fraction = word_count > 5 ? std::atof(words[5]) / 100 : 0.0;

  FILE* pgn = std::fopen(words[2], "r");
  if (!pgn) {
    std::printf("file %s does not exist.\n", words[2]);
    std::fflush(stdout);
    return false;
  }
  NextPgnItem(nullptr, 0);

  BookBuild build;
  current_build = &build;
  build.target = name;
  const size_t slash = name.rfind('/');
  // The sort files go next to the book: "a/b.bin" gives "a", "/b.bin" gives "/" and a bare name
  // gives ".".
  build.directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  build.out = BeginWholeFile(&build.book, name.c_str(), "wb+") ? build.book.file : nullptr;
  if (!build.out) {
    std::fclose(pgn);
    EmitMessage(kAlwaysShow, "ERROR!  unable to create book file %s\n", name.c_str());
    current_build = nullptr;
    // True does not mean success here, only that the caller should set up the start position
    // again.
    return true;
  }
  BookSortRecord* buffer = new (std::nothrow) BookSortRecord[size_t(book_sort_chunk_size)];
  if (!buffer) {
    // The PGN file is not part of the build's state, so AbortBuilding would not close it.
    std::fclose(pgn);
    AbortBuilding("Unable to malloc() sort buffer, aborting\n", false);
  }
  // A version text of "23.1" gives major 23 and minor 1, stored as (23 << 16) + 1 = 1507329. A
  // text without a point gives minor 0.
  const int major = std::atoi(version_text);
  const char* point = std::strchr(version_text, '.');
  const int minor = point ? std::atoi(point + 1) : 0;
  const bool main_book = IsMainBookName(name);
  std::printf("parsing pgn move file (100k moves/dot)");
  std::fflush(stdout);
  const int started = WallClockCentiseconds();

  BuildCounts counts;
  int chunk_count = 0;
  const bool parsed = CollectMoves(block, pgn, maxply, buffer, chunk_count, counts);
  std::fclose(pgn);
  // Frees the large sort buffer, 40 MB at the usual chunk size, before the merge allocates its
  // own.
  delete[] buffer;
  std::printf("S  <done>");
  std::fflush(stdout);
  if (!parsed) {
    EmitMessage(kAlwaysShow, "ERROR - empty input PGN file\n");
    RemovePartialBook(build);
    current_build = nullptr;
    return true;
  }

  std::printf("merging sorted files (%d) (100k/dot)\n", chunk_count);
  std::fflush(stdout);
  WriteBookBody(build, chunk_count, main_book, minplay, fraction, (major << 16) + minor, counts);
  // After a failed write or read FinishWholeFile is not called at all, so an incomplete book
  // cannot take the place of the old one.
  if (build.write_failed || !FinishWholeFile(&build.book, true)) {
    EmitMessage(kAlwaysShow, "ERROR!  book file %s not written, the old one is kept.\n", name.c_str());
    RemovePartialBook(build);
    current_build = nullptr;
    return true;
  }
  if (main_book) {
    // The new book replaces the one in use, open for reading and writing.
    DropBookFile(opening_book);
    // The stream that wrote the book stays open as the book in use, so it need not be opened
    // again.
    opening_book = build.book.file;
  } else {
    // A start book is never the main book, which learning writes into;
    // the start books in use are read again, a rebuilt one included.
    std::fclose(build.book.file);
    ReopenStartBooks();
  }
  // The stream now belongs to opening_book or is already closed, so the build must let go of it
  // before the cleanup.
  build.book.file = nullptr;
  build.out = nullptr;
  RemovePartialBook(build);
  current_build = nullptr;

  EmitMessage(kAlwaysShow, "\n\nparsed %d moves (%d games).\n", counts.moves_parsed, counts.games);
  EmitMessage(kAlwaysShow, "found %d errors during parsing.\n", counts.errors);
  EmitMessage(kAlwaysShow, "discarded %d moves (maxply=%d).\n", counts.beyond_maxply, maxply);
  EmitMessage(kAlwaysShow, "discarded %d moves (minplayed=%d).\n", counts.minplay_dropped, minplay);
  EmitMessage(kAlwaysShow, "discarded %d moves (win/lose=%.1f%%).\n", counts.winlose_dropped, fraction * 100);
  if (counts.overflow_dropped)
    EmitMessage(kAlwaysShow, "discarded %d moves (more than %d in one cluster).\n", counts.overflow_dropped,
                kBookClusterCapacity);
  EmitMessage(kAlwaysShow, "book contains %d unique positions.\n", counts.positions);
  EmitMessage(kAlwaysShow, "deepest book line was %d plies.\n", counts.deepest);
  EmitMessage(kAlwaysShow, "longest cluster of moves was %d.\n", counts.longest_cluster);
  EmitMessage(kAlwaysShow, "time used:  %s elapsed.\n", FormatTimeFixed(u32(WallClockCentiseconds() - started)));
  return true;
}

int Number(const char* text) { return std::atoi(text); }

void ShowUsage() { EmitMessage(kAlwaysShow, "usage:  book [option] [filename] [maxply] [minplay]\n"); }

}  // namespace

void CreateBook(SearchBlock* block, int word_count, char** words) {
  // Tested first because in this form words[0] is the name of the book file, not the command.
  if (word_count > 1 && !std::strcmp(words[1], "create")) {
    if (word_count < 4) {
      EmitMessage(kAlwaysShow, "usage:  <binfile> create <pgn-filename> ");
      EmitMessage(kAlwaysShow, "maxply [minplay] [win/lose %%]\n");
      return;
    }
    // The games were played on this same block, which overwrote the current position, so a start
    // position is set up again.
    if (BuildBook(block, word_count, words)) {
      setup_fen[0] = 0;
      SetupStartPosition(block);
    }
    return;
  }
  if (word_count < 2) {
    ShowUsage();
    return;
  }
  const char* option = words[1];
  if (!std::strcmp(option, "off")) {
    CloseBookFiles();
    EmitMessage(kAlwaysShow, "book file disabled.\n");
  } else if (!std::strcmp(option, "on")) {
    if (opening_book) return;
    // Start books can be open while the main book is not. Opening assigns the handles without
    // closing them, so open streams would be lost without this.
    CloseBookFiles();
    OpenBookFiles();
    // Only the main book decides the message; the start books may have opened either way.
    if (opening_book) EmitMessage(kAlwaysShow, "book file enabled.\n");
    else EmitMessage(kAlwaysShow, "book file disabled.\n");
  } else if (!std::strcmp(option, "mask")) {
    if (word_count < 4 || (std::strcmp(words[2], "accept") && std::strcmp(words[2], "reject"))) {
      EmitMessage(kAlwaysShow, "usage:  book mask accept|reject value\n");
    } else if (!std::strcmp(words[2], "accept")) {
      book_marks_accepted = ParseMoveAnnotation(words[3]);
      // A mark is never in both masks, and the latest command wins: accepting "!?" takes 8 and 2
      // out of the rejected marks.
      book_marks_rejected &= ~book_marks_accepted;
    } else {
      book_marks_rejected = ParseMoveAnnotation(words[3]);
      book_marks_accepted &= ~book_marks_rejected;
    }
  } else if (!std::strcmp(option, "random")) {
    if (word_count < 3) {
      EmitMessage(kAlwaysShow, "usage:  book random <n>\n");
      return;
    }
    book_choose_randomly = Number(words[2]);
    if (book_choose_randomly == 0) EmitMessage(kAlwaysShow, "play best book line after search.\n");
    else if (book_choose_randomly == 1) EmitMessage(kAlwaysShow, "choose from book moves randomly (using weights.)\n");
    else EmitMessage(kAlwaysShow, "valid options are 0-1.\n");
  } else if (!std::strcmp(option, "trigger")) {
    if (word_count < 3) {
      EmitMessage(kAlwaysShow, "usage:  book trigger <n>\n");
      return;
    }
    book_trigger_count = Number(words[2]);
    EmitMessage(kAlwaysShow, "search book moves if the most popular was not played\n");
    EmitMessage(kAlwaysShow, "at least %d times.\n", book_trigger_count);
  } else if (!std::strcmp(option, "width")) {
    if (word_count < 3) {
      EmitMessage(kAlwaysShow, "usage:  book width <n>\n");
      return;
    }
    book_shortlist_size = Number(words[2]);
    EmitMessage(kAlwaysShow, "choose from %d best moves.\n", book_shortlist_size);
  } else {
    ShowUsage();
  }
}
