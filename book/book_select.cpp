/*
 * Gathers what the start book and the main book record about each root move, screens and weighs
 * these candidates, and leaves the chosen move in the block's ply_path[1]. Data runs from
 * cluster_read_buffer into candidates, then a shortlist, then the kept moves, from which one is
 * forced, found by a search or drawn by weight. Every cluster lookup overwrites
 * cluster_read_buffer, so records needed later are copied out before the next one. Moves are
 * played on the block only to compute keys and scores or to look up a reply, and are taken back
 * afterwards.
 */
#include "book/book_select.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/book_file.h"
#include "book/learning.h"
#include "evaluation/evaluate.h"
#include "interface/book_settings.h"
#include "interface/clock.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/wall_clock.h"
#include "position/draw_rules.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"
#include "search/root.h"
#include "search/score_text.h"
#include "search/search.h"
#include "search/search_block.h"
#include "search/search_hooks.h"

int book_marks_accepted = -4;
int book_marks_rejected = 3;
// When nonzero it also turns on the screening of moves played less than a tenth as often as the
// most played one.
int book_choose_randomly = 1;
int book_trigger_count = 20;
int book_table_display;
int book_search_active;

int book_candidate_count;
long book_bucket_offset;
u64 book_move_key;

namespace {

// Bounds candidates, start_records, shortlist and kept together; records found beyond it are
// skipped, so the copies between these arrays need no check of their own.
constexpr int kMaxCandidates = 200;
constexpr int kMarkQuestionable = kMarkBlunder | kMarkMistake;
constexpr int kMarkForcing = kMarkGood | kMarkBrilliant;
// Compared with the score of the search among book moves: -51 gives the book up, -50 still plays
// from it.
constexpr int kGiveUpBookScore = -50;

// Fixed words the generator starts from.
constexpr u32 random_seed_table[55] = {
    0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0x5cedc834, 0x2ba5e0d1, 0x3c6ef372, 0xa54ff53a, 0x510e527f,
    0x9b05688c, 0x1f83d9ab, 0x5be0cd19, 0xcbbb9d5d, 0x629a292a, 0x9159015a, 0x152fecd8, 0x67332667,
    0x8eb44a87, 0xdb0c2e0d, 0x47b5481d, 0xae5f9156, 0xcf6c85d3, 0x2f5ef8a4, 0x6a09e667, 0xbb67ae85,
    0x3c6ef373, 0xa54ff539, 0x510e5270, 0x9b05688d, 0x1f83d9ac, 0x5be0cd18, 0x428a2f98, 0x71374491,
    0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152,
};
u32 random_state[55];
// Both indexes step down by one per draw and wrap from 0 to 54, so their distance around the ring
// of 55 words stays fixed.
int random_i, random_j;
bool random_seeded;

// One root move with its book.bin record and its start-book record merged. Marks added to it by
// the screening stay in memory; nothing here writes them back to a book.
struct Candidate {
  MoveWord move;
  u64 key;
  int played;
  // The status byte moved down to bits 0-7, with the bits of both books combined.
  int status;
  int learn;        // hundredths
  int score;        // positional part, from the book side's view
  // 0 also stands for a move without a start-book record, so a record of weight 0 gives no
  // protection.
  int start_weight;
  float sort_value;
};

Candidate candidates[kMaxCandidates];
// Start-book records of root moves, kept for the merge.
BookFileRecord start_records[kMaxCandidates];

bool Marked(const Candidate& c, int marks) { return (c.status & marks) != 0; }

// The first mark among bits 0-4 of flags: "??", "?", "=", "!", "!!".
const char* FirstMark(int flags, bool padded) {
  static const char* const kMarks[] = {"??", "?", "=", "!", "!!"};
  static const char* const kPadded[] = {"??", "? ", "= ", "! ", "!!"};
  // The lowest bit wins: a move carrying both "?" and "!" (0x0A) shows "?". Result bits are not
  // looked at, so a move with those alone gets the blank text.
  for (int bit = 0; bit < 5; ++bit)
    if (flags & (1 << bit)) return padded ? kPadded[bit] : kMarks[bit];
  return padded ? "  " : "";
}

// A learn value in hundredths; a damaged float learns nothing.
int LearnHundredths(float value) {
  if (!std::isfinite(value)) return 0;
  // The limits keep the conversion to int defined and later differences of two learn values free
  // of overflow. Fractions are dropped toward zero: -0.795 becomes -79, which still passes the
  // screening limit.
  const double hundredths = double(value) * 100;
  return int(std::clamp(hundredths, -1e6, 1e6));
}

// Plays move at ply 1 and tells whether the position it reaches may be
// played from the book: not at a fifty-move count above 99, and not a
// position that occurred before with the same side to move (the list of
// the side to move after the move: the opponent's).
bool PlayRootMoveForBook(SearchBlock* block, MoveWord move, int wtm) {
  PlayMove(block, 1, move, wtm);
  if (block->ply_status[2].fifty_move_count > 99 || ScanRepetitionList(block, 2, !wtm)) {
    TakeBackMove(block, 1, move, wtm);
    return false;
  }
  // The move stays played on success, because callers need the key and score of the position
  // reached; they must take it back themselves. On failure it has already been taken back.
  return true;
}

// The cluster of the root in book into cluster_read_buffer; a damaged
// book is dropped.
int LookUpRoot(FILE* book, u64 root_key, long* offset) {
  const int count = ReadBookCluster(book, root_key, offset);
  // The caller sees the same 0 as for a slot without records. Dropping clears the handles too, so
  // a caller has to test its handle again before using the book further.
  if (count < 0) {
    DropBookFile(book);
    return 0;
  }
  return count;
}

// Needs the root position on the board, with the move not yet played. The returned string is a
// copy of its own.
std::string SanAtRoot(SearchBlock* block, MoveWord move, int wtm) { return MoveToSAN(block, move, 1, wtm); }

// Y when the move may be played by its marks: sharing a bit with the
// accepted marks and none with the rejected; sharing none with either, Y
// for the protected moves and those the side to move won with.
char PlayableColumn(const Candidate& c, int wtm, bool protect) {
  const bool accepted = c.status & book_marks_accepted, rejected = c.status & book_marks_rejected;
  if (accepted && !rejected) return 'Y';
  // With the default masks this is a move with no status bits at all; one with "?" and a win (0x22
  // for black) shares bits with both masks and gets N.
  if (!accepted && !rejected) {
    const bool won = c.status & (wtm ? kWhiteWon : kBlackWon);
    if (won || (protect && (c.start_weight || Marked(c, kMarkForcing)))) return 'Y';
  }
  return 'N';
}

// Rows follow the order of candidates, so sorting comes first. total must be above 0; percentages
// are cut, so 30 of 80 games shows 37.
void PrintFirstTable(SearchBlock* block, int count, int total, int wtm) {
  EmitMessage(kShowGeneral, "  after screening, the following moves can be played\n");
  EmitMessage(kShowGeneral, "  move     played    %%  score    learn    sortv   P%%  P\n");
  for (int i = 0; i < count; ++i) {
    const Candidate& c = candidates[i];
    EmitMessage(kShowGeneral, "%6s%s   %6d  %3d%s%9.2f %9.1f %3d  %c\n", SanAtRoot(block, c.move, wtm).c_str(),
                FirstMark(c.status, true), c.played, c.played * 100 / total, FormatScoreColumn(c.score, wtm),
                c.learn / 100.0, double(c.sort_value), c.start_weight, PlayableColumn(c, wtm, true));
  }
}

// Printed after the start-book weights have been turned into sort values, so sortv is the number
// the draw uses. Here P goes without the protection for start-book and "!" moves.
void PrintSecondTable(SearchBlock* block, const Candidate* list, int count, int total, int wtm) {
  EmitMessage(kShowGeneral, "  move     played    %%  score     sortv  P%%  P\n");
  for (int i = 0; i < count; ++i) {
    const Candidate& c = list[i];
    EmitMessage(kShowGeneral, "%6s%s   %6d  %3d%s %9.1f %3d  %c\n", SanAtRoot(block, c.move, wtm).c_str(),
                FirstMark(c.status, true), c.played, c.played * 100 / total, FormatScoreColumn(c.score, wtm),
                double(c.sort_value), c.start_weight, PlayableColumn(c, wtm, false));
  }
}

void PrintMoveList(SearchBlock* block, const char* label, const Candidate* list, int count, int wtm) {
  std::string text = std::string("               ") + label + " {";
  for (int i = 0; i < count; ++i) {
    if (i) text += ", ";
    text += SanAtRoot(block, list[i].move, wtm);
  }
  EmitMessage(kShowGeneral, "%s}\n", text.c_str());
}

// The search among the root list's moves; its score for the book side.
int SearchBookMoves(int wtm) {
  previous_variation.found_at_depth = 0;
  book_search_active = 1;
  const int score = IterativeDeepening(wtm, 1, 1);
  book_search_active = 0;
  // A stop raised during this search ends here; left set, it would still be standing when the next
  // search begins.
  stop_requested = 0;
  return score;
}

// The root list becomes the first count candidates.
void RestrictRootList(const Candidate* list, int count) {
  // The candidates came from this same list, so they fit in it.
  root_candidate_count = 0;
  for (int i = 0; i < count; ++i) root_candidates[root_candidate_count++] = {0, i32(list[i].move), 0};
}

// After a search among book moves the caller plays the line the search
// found; learning needs the record key of its move.
int AcceptSearchedMove(SearchBlock* block, const Candidate* list, int count) {
  // The search leaves its line in ply_path[0], while callers of the selection expect the move in
  // ply_path[1].
  block->ply_path[1] = block->ply_path[0];
  const MoveWord chosen = MoveWord(block->ply_path[0].line_moves[1]);
  // Only the kMoveBits part is compared, since the two move words may differ in other bits.
  // Without a match book_move_key keeps its earlier value.
  for (int i = 0; i < count; ++i)
    if ((list[i].move & kMoveBits) == (chosen & kMoveBits)) book_move_key = list[i].key;
  return 1;
}

// Nothing is played on the board: the move becomes a one-move line in ply_path[1] for the caller
// to play.
void PlayBookMove(SearchBlock* block, MoveWord move) {
  VariationRecord& line = block->ply_path[1];
  line.line_moves[1] = i32(move);
  line.pathl = 1;
  line.found_at_depth = 0;
  line.source = 0;
}

}  // namespace

// Adds one word of the ring to another and returns the sum modulo 2^32, which also stays in the
// ring. The first call adds word 23 to word 54, the second word 22 to word 53. The starting words
// are fixed, so the sequence is the same after every program start.
u32 DrawUniform32() {
  if (!random_seeded) {
    std::memcpy(random_state, random_seed_table, sizeof random_state);
    random_i = 23;
    random_j = 54;
    random_seeded = true;
  }
  random_state[random_j] += random_state[random_i];
  const u32 result = random_state[random_j];
  random_i = random_i == 0 ? 54 : random_i - 1;
  random_j = random_j == 0 ? 54 : random_j - 1;
  return result;
}

u64 DrawUniform64() {
  // Drawn in a statement of its own so that the low half always comes first; within one expression
  // the order of the two calls would be open.
  const u64 low = DrawUniform32();
  return low | (u64(DrawUniform32()) << 32);
}

// The highest of the three bits decides alone and amounts do not add up: flags 3 with score 50
// gives -150. Bit 2 replaces the score whatever it was.
int ApplyBookFlagPenalty(int flags, int score) {
  if (flags & 4) return -32769;
  if (flags & 2) return score - 200;
  if (flags & 1) return score - 100;
  return score;
}

// As above, the highest bit decides: flags 0x18 with score 50 gives 250, not 350.
int ApplyBookFlagBonus(int flags, int score) {
  if (flags & 0x20) return 32769;
  if (flags & 0x10) return score + 200;
  if (flags & 8) return score + 100;
  return score;
}

// Overwrites cluster_read_buffer, so nothing from an earlier lookup may be needed afterwards. The
// block must hold the position in which side is to move.
MoveWord BookExpectedReply(SearchBlock* block, int side) {
  if (!opening_book) return 0;
  const u64 position_key = block->position.hash_key;
  long offset;
  const int count = LookUpRoot(opening_book, position_key, &offset);
  if (count <= 0) return 0;
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, 2, side, list);
  end = ListNonCaptureMoves(block, 2, side, end);
  MoveWord best = 0;
  // Starting below 0 lets a record with no games still count as a reply. On equal counts the move
  // listed first stays.
  long best_played = -1;
  for (MoveWord* m = list; m < end; ++m) {
    PlayMove(block, 2, *m, side);
    const u64 key = BookRecordKey(position_key, block->position.hash_key, side == kWhite);
    TakeBackMove(block, 2, *m, side);
    const int found = FindBookRecord(count, key);
    if (found < 0) continue;
    const long played = cluster_read_buffer[found].status_count & kBookCountMask;
    if (played > best_played) {
      best_played = played;
      best = *m;
    }
  }
  return best;
}

int SelectBookMove(SearchBlock* block, int wtm, int root_list_ready) {
  // Without book.bin there is no book move: the root list is left to the
  // search.
  if (moves_since_book > 6 || !opening_book) return 0;
  if (!root_list_ready) PrepareRootMoves(wtm);
  // Taken before any move is played, since each record key joins the root's key with the key after
  // the move.
  const u64 root_key = block->position.hash_key;

  // Start-book records of the root moves.
  int start_count = 0;
  if (starter_book) {
    long offset;
    const int count = LookUpRoot(starter_book, root_key, &offset);
    for (int i = 0; i < root_candidate_count; ++i) {
      const MoveWord move = MoveWord(root_candidates[i].move);
      // A single root move that repeats a position or passes the fifty-move limit gives up the
      // book for this root, not just that move.
      if (!PlayRootMoveForBook(block, move, wtm)) return 0;
      const u64 key = BookRecordKey(root_key, block->position.hash_key, wtm);
      TakeBackMove(block, 1, move, wtm);
      const int found = FindBookRecord(count, key);
      // Copied now, because the lookup in book.bin below reuses the same buffer.
      if (found >= 0 && start_count < kMaxCandidates) start_records[start_count++] = cluster_read_buffer[found];
    }
  }

  // The lookup above may have dropped a damaged stream together with every handle on it.
  if (!opening_book) return 0;
  long offset;
  int count = LookUpRoot(opening_book, root_key, &offset);
  if (!opening_book) return 0;
  // No cluster in book.bin (a start-book move alone): learning skips it.
  book_bucket_offset = offset ? offset : -1;
  if (count == 0 && start_count == 0) return 0;
  // Start-book moves missing from book.bin join the cluster, without
  // book.bin's game counts.
  for (int i = 0; i < start_count && count < kBookClusterCapacity; ++i) {
    if (FindBookRecord(count, start_records[i].key) >= 0) continue;
    cluster_read_buffer[count] = start_records[i];
    // A start book keeps its play weight in these bits; left in, a weight of 40 would pass for 40
    // games. The weight itself is read later from start_records.
    cluster_read_buffer[count].status_count &= ~kBookCountMask;
    count++;
  }

  int candidate_count = 0, total = 0;
  for (int i = 0; i < root_candidate_count; ++i) {
    const MoveWord move = MoveWord(root_candidates[i].move);
    if (!PlayRootMoveForBook(block, move, wtm)) return 0;
    const u64 key = BookRecordKey(root_key, block->position.hash_key, wtm);
    const int found = FindBookRecord(count, key);
    if (found >= 0 && candidate_count < kMaxCandidates) {
      const BookFileRecord& record = cluster_read_buffer[found];
      Candidate& c = candidates[candidate_count++];
      c.move = move;
      c.key = key;
      c.played = int(record.status_count & kBookCountMask) + (ponder_pick_active ? 1 : 0);
      c.status = int(record.status_count >> 24);
      c.learn = LearnHundredths(record.learn_score);
      const int material = wtm ? block->position.material_balance : -block->position.material_balance;
      // Scored while the move is still on the board, which is why it is taken back only at the end
      // of the loop. Subtracting material leaves the positional part.
      c.score = ComputeStaticScore(block, 2, wtm, -99999, 99999) - material;
      c.start_weight = 0;
      for (int s = 0; s < start_count; ++s) {
        if (start_records[s].key != key) continue;
        c.start_weight = int(start_records[s].status_count & kBookCountMask);
        c.status |= int(start_records[s].status_count >> 24);
      }
      c.sort_value = 0;
      total += c.played;
    }
    TakeBackMove(block, 1, move, wtm);
  }
  if (candidate_count == 0) return 0;
  book_candidate_count = candidate_count;
  // Moves known only from the start book have no games, so the sum can be 0, and the percentages
  // divide by it.
  total = std::max(total, 1);

  // Screening.
  int most_played = 0;
  // Taken before the screening adds marks of its own, so only a "?" stored in the books excludes a
  // move here.
  for (int i = 0; i < candidate_count; ++i)
    if (!Marked(candidates[i], kMarkMistake)) most_played = std::max(most_played, candidates[i].played);
  const int side_won = wtm ? kWhiteWon : kBlackWon;
  // The order matters: a "?" set by the first three tests keeps a high learn value from earning
  // "!". Start-book moves and those already marked "!" or "!!" escape these three tests.
  for (int i = 0; i < candidate_count; ++i) {
    Candidate& c = candidates[i];
    const bool protect = c.start_weight || Marked(c, kMarkForcing);
    if (c.learn < -79 && !protect) c.status |= kMarkMistake;
    // A move whose only result is a draw gets "?" here, while an unknown result passes, as it
    // carries both win bits.
    if (!(c.status & side_won) && !protect) c.status |= kMarkMistake;
    // Whole-number division: with 57 games for the most played move the limit is 5, so 4 games
    // earn a "?" and 5 do not.
    if (c.played < most_played / 10 && !protect && book_choose_randomly) c.status |= kMarkMistake;
    if (c.learn > 99 && !Marked(c, kMarkQuestionable)) c.status |= kMarkGood;
    if (c.start_weight) c.status |= kMarkGood;
  }

  // The ranges cover only moves without "?". If there are none, each maximum stays below its
  // minimum, and the tests below skip the terms that would divide by the range.
  int learn_min = INT_MAX, learn_max = INT_MIN, score_min = INT_MAX, score_max = INT_MIN;
  bool any_forcing = false;
  for (int i = 0; i < candidate_count; ++i) {
    const Candidate& c = candidates[i];
    any_forcing |= Marked(c, kMarkForcing);
    if (Marked(c, kMarkMistake)) continue;
    learn_min = std::min(learn_min, c.learn);
    learn_max = std::max(learn_max, c.learn);
    score_min = std::min(score_min, c.score);
    score_max = std::max(score_max, c.score);
  }
  for (int i = 0; i < candidate_count; ++i) {
    Candidate& c = candidates[i];
    // With factor 1 and 99 games for the most played move, 50 games give 1000 / 100 * 50 + 1 =
    // 501. The added 1s avoid a division by 0 and keep an unplayed move above 0.
    float v = book_frequency_factor * 1000 / float(most_played + 1) * float(c.played) + 1;
    if (learn_max > learn_min) v += book_learn_factor * 1000 / float(learn_max - learn_min) * float(c.learn - learn_min);
    // The range counts as at least 50, so small differences stay small: with factor 1 and scores
    // 10 apart, the best move gains 200 instead of 1000.
    if (score_max > score_min)
      v += book_score_factor * 1000 / float(std::max(score_max - score_min, 50)) * float(c.score - score_min);
    // Once any move has "!" or "!!", such a move gains 12000 if it has no question mark, other
    // moves without one gain 4000, and those with only a question mark gain nothing.
    if (any_forcing) {
      if (Marked(c, kMarkForcing)) v += 8000;
      if (!Marked(c, kMarkQuestionable)) v += 4000;
    }
    c.sort_value = v;
  }
  // The start-book weight comes before the sort value; full ties keep the root list's order.
  std::stable_sort(candidates, candidates + candidate_count, [](const Candidate& a, const Candidate& b) {
    if (a.start_weight != b.start_weight) return a.start_weight > b.start_weight;
    return a.sort_value > b.sort_value;
  });
  if (book_table_display) PrintFirstTable(block, candidate_count, total, wtm);

  // The shortlist, with whole sort values from here on.
  Candidate shortlist[kMaxCandidates];
  int listed = 0;
  const bool any_start = std::any_of(candidates, candidates + candidate_count, [](const Candidate& c) { return c.start_weight; });
  for (int i = 0; i < candidate_count; ++i) {
    const Candidate& c = candidates[i];
    // One start-book move is enough to shut out all others, and its own question marks do not
    // count against it then.
    if (any_start ? c.start_weight != 0 : !Marked(c, kMarkQuestionable)) {
      shortlist[listed] = c;
      shortlist[listed].sort_value = std::trunc(c.sort_value);
      listed++;
    }
  }

  if (!ponder_pick_active) {
    announce_text[0] = 0;
    if (listed > 0) {
      std::string text = "book moves (";
      for (int i = 0; i < listed; ++i) {
        char entry[kMoveTextSize + 16];
        std::snprintf(entry, sizeof entry, "%s%s %d%%", i ? ", " : "", SanAtRoot(block, shortlist[i].move, wtm).c_str(),
                      shortlist[i].played * 100 / total);
        text += entry;
      }
      text += ")\n";
      // Cut to the buffer, keeping the line's end.
      if (text.size() >= size_t(kAnnounceTextSize)) text = text.substr(0, size_t(kAnnounceTextSize) - 3) + ")\n";
      // A cut text has kAnnounceTextSize - 3 characters plus the two of its end, which leaves room
      // for the terminating zero.
      std::snprintf(announce_text, kAnnounceTextSize, "%s", text.c_str());
    }
  }

  // Marks that force or narrow the choice.
  Candidate kept[kMaxCandidates];
  int kept_count = 0;
  bool forced = false;
  // Keeps the shortlist's order, so kept[0] is the best sorted of the wanted moves.
  auto keep_if = [&](auto wanted) {
    kept_count = 0;
    for (int i = 0; i < listed; ++i)
      if (wanted(shortlist[i])) kept[kept_count++] = shortlist[i];
  };
  auto any_listed = [&](int marks) {
    return std::any_of(shortlist, shortlist + listed, [marks](const Candidate& c) { return Marked(c, marks); });
  };
  // Pondering ignores the marks. Otherwise "!!" goes before "!", and both force the choice.
  // Start-book moves were given "!" in the screening, so with the default marks they take a
  // forcing branch.
  if (ponder_pick_active) {
    if (listed == 0) return 0;
    keep_if([](const Candidate&) { return true; });
  } else if ((book_marks_accepted & kMarkBrilliant) && any_listed(kMarkBrilliant)) {
    keep_if([](const Candidate& c) { return Marked(c, kMarkBrilliant); });
    forced = true;
  } else if ((book_marks_accepted & kMarkGood) && any_listed(kMarkGood)) {
    keep_if([](const Candidate& c) { return Marked(c, kMarkGood); });
    forced = true;
  } else {
    if (listed == 0) return 0;
    if ((book_marks_accepted & kMarkEven) && any_listed(kMarkEven)) {
      keep_if([](const Candidate& c) { return Marked(c, kMarkEven); });
    } else if (any_listed(book_marks_accepted)) {
      keep_if([](const Candidate& c) { return Marked(c, book_marks_accepted); });
    } else {
      keep_if([](const Candidate&) { return true; });
    }
  }
  PrintMoveList(block, "book moves", kept, kept_count, wtm);

  int n = std::min(kept_count, book_shortlist_size);
  const int good_count = int(std::count_if(kept, kept + kept_count, [](const Candidate& c) { return Marked(c, kMarkGood); }));
  // All "!" moves count even beyond the configured size: with size 1 and three of them, n is 3. It
  // cannot pass kept_count, as they are counted among the kept moves.
  n = std::max(n, good_count);
  n = std::max(n, 0);
  if (book_table_display) PrintMoveList(block, "moves considered", kept, n, wtm);
  const bool pick_among_the_rest = ponder_pick_active && tournament_play == 1;
  if (n == 0 && !pick_among_the_rest) return 0;

  // Start-book moves share P percent of the choice by their weights.
  float without_weight = 0;
  int weights = 0;
  for (int i = 0; i < n; ++i) {
    if (kept[i].start_weight) weights += kept[i].start_weight;
    else without_weight += kept[i].sort_value;
  }
  // The shortlist holds either start-book moves alone or none, so this sum is 0 whenever there are
  // weights to share. Any base then gives the same ratios: weights 30 and 10 become about 500 and
  // 166.
  if (std::fabs(without_weight) < 0.0001f) without_weight = 1000;
  // The cap at 99 keeps the divisor below above 0.
  const int percent = std::min(weights, 99);
  for (int i = 0; i < n; ++i)
    if (kept[i].start_weight)
      kept[i].sort_value = std::trunc(without_weight * 0.01f * float(kept[i].start_weight) / (1 - 0.01f * float(percent)));
  if (book_table_display) PrintSecondTable(block, kept, n, total, wtm);

  // n is at least 1 here, so kept[n - 1] exists. In tournament play the last move considered, not
  // the most played, decides whether there are enough games.
  if (!ponder_pick_active &&
      (book_choose_randomly == 0 || (tournament_play == 1 && kept[n - 1].played < book_trigger_count))) {
    if (forced) {
      PlayBookMove(block, kept[0].move);
      book_move_key = kept[0].key;
      return 1;
    }
    RestrictRootList(kept, n);
    if (SearchBookMoves(wtm) < kGiveUpBookScore) return 0;
    return AcceptSearchedMove(block, kept, n);
  }
  if (pick_among_the_rest) {
    // Ponder on a move outside the book: the book's own replies are
    // answered from the book anyway.
    PrepareRootMoves(wtm);
    int left = 0;
    for (int i = 0; i < root_candidate_count; ++i) {
      bool in_book = false;
      for (int k = 0; k < n; ++k) in_book |= (kept[k].move & kMoveBits) == (MoveWord(root_candidates[i].move) & kMoveBits);
      // Compacts the list in place; left never runs ahead of i, so no unread entry is overwritten.
      if (!in_book) root_candidates[left++] = root_candidates[i];
    }
    root_candidate_count = left;
    EmitMessage(kShowGeneral, "               moves considered {only non-book moves}\n");
    // With one move or none left there is nothing to compare, so the best kept book move is used
    // instead, if there is one.
    if (left > 1) {
      SearchBookMoves(wtm);
      block->ply_path[1] = block->ply_path[0];
      return 1;
    }
    if (kept_count == 0) return 0;
    PlayBookMove(block, kept[0].move);
    book_move_key = kept[0].key;
    return 1;
  }

  // The random choice, weighted.
  u32 r = DrawUniform32();
  // Throws away 0 to 12 numbers by the clock, so that games do not repeat the fixed sequence: at
  // 100 seconds it is 9, the remainder by 13.
  for (int extra = (WallClockCentiseconds() / 100) % 13; extra > 0; --extra) r = DrawUniform32();
  const bool first_weighted = kept[0].start_weight != 0;
  // Squaring favours the better moves: values 300 and 100 give odds of 9 to 1. Start-book values
  // stay as they are, to keep the ratio of their weights.
  auto weight = [&](int i) -> i64 {
    const i64 v = i64(kept[i].sort_value);
    return first_weighted ? v : v * v;
  };
  i64 sum = 0;
  for (int i = 0; i < n; ++i) sum += weight(i);
  sum = std::max<i64>(sum, 1);
  // Widened to 64 bits before the absolute value is taken, since the lowest 32-bit number has no
  // positive counterpart in 32 bits.
  i64 x = std::llabs(i64(i32(r))) % sum;
  // Stands if x never drops below 0, as when all weights are 0. With weights 500 and 166 and x at
  // 520, the first step leaves 20 and the second -146, so the second move is chosen.
  int chosen = n - 1;
  for (int i = 0; i < n; ++i) {
    x -= weight(i);
    if (x < 0) {
      chosen = i;
      break;
    }
  }
  const Candidate& pick = kept[chosen];
  PlayBookMove(block, pick.move);
  book_move_key = pick.key;
  char line[256];
  int used = std::snprintf(line, sizeof line, "               book   0.0s    %3d%%    %s%s", pick.played * 100 / total,
                           SanAtRoot(block, pick.move, wtm).c_str(), FirstMark(pick.status & book_marks_accepted, false));
  if (tournament_play != 1) {
    // The reply is looked up in the position after the book move, so the move is played for it and
    // taken back below. pick refers to the local list and survives the new lookup.
    PlayMove(block, 1, pick.move, wtm);
    const MoveWord reply = BookExpectedReply(block, !wtm);
    if (reply) {
      block->ply_path[1].line_moves[2] = i32(reply);
      block->ply_path[1].pathl = 2;
      if (used > 0 && used < int(sizeof line))
        std::snprintf(line + used, sizeof line - size_t(used), " %s", MoveToSAN(block, reply, 2, !wtm));
    }
    TakeBackMove(block, 1, pick.move, wtm);
  }
  EmitMessage(kShowGeneral, "%s\n", line);
  return 1;
}
