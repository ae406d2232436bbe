#include "interface/thinking_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interface/engine_state.h"
#include "interface/format.h"
#include "interface/opponent_settings.h"
#include "interface/protocol.h"
#include "search/threads.h"

int output_node_threshold = 200000;
int output_wrap_width = 80;
char announce_text[kAnnounceTextSize];

namespace {

// Announcement level bits of kibitz_level.
constexpr int kKibitzLevelBits = 15;
constexpr int kWhisperBit = 16;
// Server lines of searches this small are not worth the bandwidth.
constexpr u64 kAnnounceNodeFloor = 5000;

}  // namespace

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
