#include "interface/thinking_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/format.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/protocol.h"
#include "interface/search_input.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/score_text.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

// Announcement level bits of kibitz_level.
constexpr int kKibitzLevelBits = 15;
constexpr int kWhisperBit = 16;
// Server lines of searches this small are not worth the bandwidth.
constexpr u64 kAnnounceNodeFloor = 5000;

// Continuation lines start under the moves of the first line.
constexpr int kVariationIndent = 36;
// The first line holds this many columns less than the width.
constexpr int kFirstLineColumns = 46;

// Appends to a text of kAnnounceTextSize bytes; what does not fit is dropped.
void AppendText(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendText(char* text, const char* format, ...) {
  const size_t used = strlen(text);
  if (used + 1 >= size_t(kAnnounceTextSize)) return;
  va_list args;
  va_start(args, format);
  vsnprintf(text + used, kAnnounceTextSize - used, format, args);
  va_end(args);
}

// The moves of a variation as text, played on the block as they are
// written; TakeBackLine undoes them.
struct LineWriter {
  SearchBlock* block;
  char* text;
  bool numbers;
  int move_number;
  int mover;
  int ply = 1;

  void Add(MoveWord move) {
    if (numbers && mover == kWhite && ply > 1) AppendText(text, " %d.", move_number);
    AppendText(text, " %s", MoveToSAN(block, move, ply, mover));
    PlayMove(block, ply, move, mover);
    if (mover == kBlack) move_number++;
    mover ^= 1;
    ply++;
  }
};

bool OccursInLine(const VariationRecord& line, int last_ply, MoveWord move) {
  for (int p = 1; p <= last_ply; p++)
    if (MoveWord(line.line_moves[p]) == move) return true;
  return false;
}

// Breaks the text at the first blank from a column that keeps the line
// within the width; a width too small for any move still breaks at the
// first blank.
void PrintWrapped(int mask, const char* text) {
  int from = output_wrap_width - kFirstLineColumns;
  if (from < 0) from = 0;
  while (int(strlen(text)) > from) {
    const char* blank = strchr(text + from, ' ');
    if (!blank) break;
    EmitMessage(mask, "%.*s\n", int(blank - text), text);
    EmitMessage(mask, "%*s", kVariationIndent, "");
    text = blank + 1;
  }
  EmitMessage(mask, "%s\n", text);
}

}  // namespace

void EmitThinkingLine(SearchBlock* block, int kind, int side, int time, int value, VariationRecord* variation) {
  if (!output_threshold_passed && block->node_count > u64(output_node_threshold)) output_threshold_passed = 1;
  int large_subtrees = 0;
  for (int i = 0; i < root_candidate_count; i++) {
    const u32 flags = root_candidates[i].search_flags;
    if ((flags & kRootLargeSubtree) && !(flags & kRootHandedOut)) large_subtrees++;
  }

  char text[kAnnounceTextSize] = "";
  LineWriter line{block, text, (verbosity_mask & kShowMoveNumbers) != 0, game_move_number, side};
  if (line.numbers) {
    AppendText(text, " %d.", game_move_number);
    if (side == kBlack) AppendText(text, " ...");
  }
  const int pathl = variation->pathl < kMaxPly ? variation->pathl : kMaxPly - 1;
  while (line.ply <= pathl) line.Add(MoveWord(variation->line_moves[line.ply]));
  if (variation->source == 1) {
    // The line ended in an exact hash entry: follow the stored moves as
    // long as they are playable and do not go round in a circle.
    while (line.ply < kMaxPly) {
      int alpha = -kInfinity;
      ProbeTransTable(block, line.ply, 0, line.mover, &alpha, kInfinity);
      const MoveWord move = MoveWord(block->probe_move[line.ply]);
      if (!move || !IsMovePseudoLegal(block, line.ply, line.mover, move)) break;
      if (OccursInLine(*variation, line.ply - 1, move)) break;
      variation->line_moves[line.ply] = i32(move);
      variation->pathl = u8(line.ply);
      line.Add(move);
    }
    AppendText(text, " <HT>");
  } else if (variation->source == 2) {
    AppendText(text, " <EGTB>         ");
  }

  snprintf(announce_text, kAnnounceTextSize, "%s", text);
  if (large_subtrees > 1 && thread_limit > 1) AppendText(text, " (s=%d)", large_subtrees);

  if (output_threshold_passed) {
    LockSpin(output_lock);
    const int mask = kind == kThinkingIteration ? kShowVariation : kShowChanges;
    EmitMessage(mask, "%15s", "");
    EmitMessage(mask, kind == kThinkingIteration ? "%2i-> %s%s   " : "%2i   %s%s   ", current_iteration,
                FormatTimeFixed(u32(time)), FormatScoreColumn(value, side));
    PrintWrapped(mask, text[0] == ' ' ? text + 1 : text);
    AnnounceSearchResult(kind, side, current_iteration, pv_change_time - search_started_at, value,
                         block->node_count, block->tb_hit_count, announce_text);
    UnlockSpin(output_lock);
  }

  for (int ply = line.ply - 1; ply >= 1; ply--) {
    const int mover = (ply & 1) ? side : side ^ 1;
    TakeBackMove(block, ply, MoveWord(variation->line_moves[ply]), mover);
  }
}

void AnnounceSearchResult(int kind, int side, int depth, int time, int value, u64 nodes, u32 tablebase_hits,
                          const char* text) {
  const u32 nps = time != 0 ? u32(nodes * 100 / u64(i64(time))) : u32(nodes);
  if (ponder_pick_active) return;

  char prefix[128];
  if (server_channel != 0) {
    if (server_channel_name[0])
      snprintf(prefix, sizeof prefix, "tell %d (%s) ", server_channel, server_channel_name);
    else
      snprintf(prefix, sizeof prefix, "tell %d", server_channel);
  } else {
    snprintf(prefix, sizeof prefix, "%s", (kibitz_level & kWhisperBit) ? "whisper" : "kibitz");
  }

  const int level = kibitz_level & kKibitzLevelBits;
  switch (kind) {
    case kAnnounceMate:
      if (level >= 1) {
        if (value > 0) printf("%s mate in %d moves.\n\n", prefix, value);
        if (value < 0) printf("%s mated in %d moves.\n\n", prefix, -value);
      }
      break;
    case kAnnounceSummary:
    case kAnnounceVariation:
      if (kind == kAnnounceSummary && level > 1) {
        printf("%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%u\n", prefix, depth, FormatScore(value, side),
               FormatCount(nps), FormatTime(u32(time)), tablebase_hits);
      }
      if (level > 2 && (nodes > kAnnounceNodeFloor || kind == kAnnounceSummary)) printf("%s %s\n", prefix, text);
      break;
    case kAnnounceBook:
      if (level > 3) printf("%s %s\n", prefix, text);
      break;
    case kThinkingIteration:
      if (level > 4 && nodes > kAnnounceNodeFloor) {
        printf("%s d%d-> %s/s %s %s %s ", prefix, depth, FormatCount(nps), FormatTime(u32(time)),
               FormatScore(value, side), text);
        if (tablebase_hits != 0) printf("egtb=%u", tablebase_hits);
        printf("\n");
      }
      break;
    case kThinkingFailHigh:
      if (level > 5 && nodes > kAnnounceNodeFloor) {
        printf(side == kWhite ? "%s d%d+ %s/s %s >(%s) %s <re-searching>\n"
                              : "%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
               prefix, depth, FormatCount(nps), FormatTime(u32(time)), FormatScore(value, side), text);
      }
      break;
    default:
      break;
  }

  // The protocol line shows the score from white's point of view.
  if (side == kBlack) value = -value;
  if (post_thinking && kind > kAnnounceMate) {
    const char* shown = text;
    // A book text starts with a fixed ten-character label the interface
    // does not want.
    if (std::strstr(text, "book") && std::strlen(text) >= 10) shown = text + 10;
    printf("\t%2d  %5d %7d %6llu %s\n", depth, value, time, static_cast<unsigned long long>(nodes), shown);
  }
  fflush(stdout);
}

namespace {

constexpr int kProgressLineSize = 1024;

// Appends to a bounded line; text that does not fit is dropped.
void AppendTo(char* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendTo(char* line, const char* format, ...) {
  const size_t used = strlen(line);
  if (used + 1 >= size_t(kProgressLineSize)) return;
  va_list args;
  va_start(args, format);
  vsnprintf(line + used, kProgressLineSize - used, format, args);
  va_end(args);
}

// Moves still to search at a ply: the list entries not yet taken (taken
// ones are zeroed). The lists belong to a running search on another
// thread, so pointers that make no sense count as an empty list.
void CountPlyMoves(const SearchBlock* block, int ply, int& left, int& length) {
  left = length = 0;
  const MoveWord* start = block->list_end[ply - 1];
  const MoveWord* end = block->list_end[ply];
  const MoveWord* buffer_end = block->move_buffer + kMoveBufferSize;
  if (!start || !end || start > end || start < block->move_buffer || end > buffer_end) return;
  length = int(end - start);
  for (const MoveWord* m = start; m < end; m++) left += *m != 0;
}

}  // namespace

void DisplaySearchProgress(SearchBlock* block, int first_ply, int indent, int last_ply) {
  char line[kProgressLineSize] = "";
  if (first_ply == 1) {
    int left = 0;
    for (int i = 0; i < root_candidate_count; i++) left += !(root_candidates[i].search_flags & kRootHandedOut);
    AppendTo(line, "%d:%d/%d  ", 1, left, root_candidate_count);
  } else {
    AppendTo(line, "%*s[p%2ld] ", indent > 6 ? indent - 6 : 0, "", long(block->owner_thread));
  }

  int child_indent = 0;
  if (last_ply > kMaxPly - 1) last_ply = kMaxPly - 1;
  const int from = first_ply > 2 ? first_ply : 2;
  // A worker's block shows only the ply it was handed.
  const int to = first_ply > 1 ? (first_ply < last_ply ? first_ply : last_ply) : last_ply;
  for (int i = from; i <= to; i++) {
    int left, length;
    CountPlyMoves(block, i, left, length);
    AppendTo(line, "%d:%d/%d  ", i, left, length);
    if (i % 8 == 0) AppendTo(line, "\n");
    if (block->worker_count > 1 && i == block->split_ply) {
      // The workers' lines continue under the split ply.
      const char* last_break = strrchr(line, '\n');
      child_indent = int(strlen(last_break ? last_break + 1 : line));
      break;
    }
  }
  printf("%s\n", line);

  if (first_ply == 1 && block->worker_count != 0 && thread_limit > 0) {
    const int slots = thread_limit < kThreadGroups ? thread_limit : kThreadGroups;
    for (int t = 0; t < slots; t++) {
      if (block->child_block[t]) DisplaySearchProgress(block->child_block[t], block->split_ply + 1, child_indent, last_ply);
    }
  }
  fflush(stdout);
}

void InstallSearchHooks() {
  search_hooks = {InputAvailable, HandleInputWhileSearching, EmitThinkingLine, AnnounceSearchResult};
}
