/*
 * Turns the course of a game after the book into one number and blends it into the records of the
 * book moves played. RecordBookLineEntry fills three parallel arrays, LearnBook then gathers
 * scores and depths and scales a chosen score through ComputeLearnScore, and SetGameEndValue
 * supplies a value if none is fixed. WriteBookLearning uses both the value and the line, so it
 * must run before ClearBookLine.
 */
#include "book/learning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "book/book_file.h"
#include "book/book_select.h"
#include "interface/book_settings.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "search/search_block.h"

int moves_since_book;
int game_result_value;
int learn_scores[kLearnSamples];
int learn_depths[kLearnSamples];
int book_line_length;
long book_line_offsets[kBookLineSlots];
u64 book_line_keys[kBookLineSlots];
int book_line_alternatives[kBookLineSlots];

namespace {

// Factors by rating difference, from -1000 to +1000 in steps of 200: wins
// count less against weaker opponents, losses more.
constexpr float kWinFactors[11] = {0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.025f, 0.012f, 0.006f, 0.003f, 0.001f, 0.0f};
// At equal ratings the loss factor is 0.1 against 0.025 for a win, so a bad outcome counts four
// times as much.
constexpr float kLossFactors[11] = {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f};

}  // namespace

int ComputeLearnScore(int value, int depth, int rating_difference, int negative) {
  // Depths up to 10 give 0, so shallow searches teach nothing; 11 gives 1, 28 gives 18 and
  // anything deeper 19.
  const int depth_factor = depth <= 10 ? 0 : depth <= 28 ? depth - 10 : 19;
  // Division truncates towards zero: -199 to 199 share index 5, -999 gives 1 and 999 gives 9, so
  // the index stays inside the tables.
  const int index = rating_difference < -999 ? 0 : rating_difference > 999 ? 10 : rating_difference / 200 + 5;
  const float factor = (negative ? kLossFactors : kWinFactors)[index] * float(depth_factor);
  const int clamped = std::clamp(value, -kLearnValueLimit, kLearnValueLimit);
  // Value 120 at depth 20 with equal ratings gives 120 * (0.025 * 10) = 30. The cast drops the
  // fraction.
  return int(float(clamped) * factor);
}

void LearnBook(int score, int depth) {
  if (!opening_book || !learning_enabled || game_result_value != 0) return;
  const int k = moves_since_book;
  if (k >= 1 && k <= kLearnSamples) {
    learn_scores[k - 1] = score;
    learn_depths[k - 1] = depth;
    return;
  }
  if (k != kLearnSamples + 1) return;
  EmitMessage(kShowGeneral, "LearnBook() executed\n");
  // Each extreme is located at its first occurrence, and the scans below start there, so they see
  // only that score and later ones.
  int* best_at = std::max_element(learn_scores, learn_scores + kLearnSamples);
  int* worst_at = std::min_element(learn_scores, learn_scores + kLearnSamples);
  const int best = *best_at, worst = *worst_at;
  const int after_best = *std::min_element(best_at, learn_scores + kLearnSamples);
  const int after_worst = *std::max_element(worst_at, learn_scores + kLearnSamples);
  // The deepest of the searches that found value, and the last depth.
  auto deepest_with = [&](int value) {
    int d = depth;
    for (int i = 0; i < kLearnSamples; ++i)
      if (learn_scores[i] == value) d = std::max(d, learn_depths[i]);
    return d;
  };
  int value, d;
  // Tested first, so 50, -20, 50 counts as a recovery and gives 50; ten equal scores also end
  // here.
  if (after_worst == best) {
    // The best score came after the worst: the game turned for the better.
    value = best;
    d = deepest_with(best);
  } else if (after_best == worst) {
    value = worst;
    d = deepest_with(worst);
  } else {
    int score_sum = 0, depth_sum = 0;
    for (int i = 0; i < kLearnSamples; ++i) {
      score_sum += learn_scores[i];
      depth_sum += learn_depths[i];
    }
    value = score_sum / kLearnSamples;
    d = depth_sum / kLearnSamples;
  }
  // A result of 0 still reads as unknown, so SetGameEndValue can fill it in afterwards.
  game_result_value = ComputeLearnScore(value, d, engine_elo - opponent_elo, value < 0);
}

void SetGameEndValue(int value) {
  if (game_result_value == 0) game_result_value = value;
}

void WriteBookLearning() {
  if (!opening_book || !learning_enabled) return;
  // Makes a second call return at once, until something such as the learn command sets the flag
  // again.
  learning_enabled = 0;
  EmitMessage(kShowGeneral, "Updating book database\n");
  // A mate score or a stray value must not become a huge learned value.
  const int value = std::clamp(game_result_value, -kLearnValueLimit, kLearnValueLimit);
  const int length = std::clamp(book_line_length, 0, kBookLineSlots);
  int with_choice = 0;
  for (int i = 0; i < length; ++i) with_choice += book_line_alternatives[i] > 1;
  with_choice = std::max(with_choice, 1);
  int choices_so_far = 0;
  for (int i = 0; i < length; ++i) {
    choices_so_far += book_line_alternatives[i] > 1;
    const long offset = book_line_offsets[i];
    // A cleared slot ends the line, while a negative offset skips just its own entry, whose choice
    // has already been counted.
    if (offset == 0) break;
    if (offset < 0) continue;
    // Later choices carry more: value 300 with four choices gives 0.75, 1.5, 2.25 and 3.0.
    const float share = (1.0f / float(with_choice)) * (float(value) * 0.01f) * float(choices_so_far);
    const int count = ReadBookClusterAt(opening_book, offset);
    if (count <= 0) break;
    const int found = FindBookRecord(count, book_line_keys[i]);
    if (found < 0) break;
    float& learned = cluster_read_buffer[found].learn_score;
    // A non-finite old value is replaced because averaging would keep it; otherwise old 1.0 and
    // share 2.0 give 1.5.
    learned = std::fabs(learned) < 0.0001f || !std::isfinite(learned) ? share : (share + learned) * 0.5f;
    // The records follow the cluster's 4-byte count. C also requires a seek between reading and
    // writing one stream, and the flush exposes errors that buffering would delay.
    if (std::fseek(opening_book, offset + 4, SEEK_SET) != 0 ||
        WriteBookRecords(opening_book, count, cluster_read_buffer) != count || std::fflush(opening_book) != 0) {
      EmitMessage(kShowGeneral, "unable to write book learning into book.bin.\n");
      std::clearerr(opening_book);
      break;
    }
  }
}

// Entries stop at index 62, so the last slot keeps its zero offset as an end mark.
void RecordBookLineEntry() {
  // Only the program's moves from the book: after a searched move the
  // probe's values are those of an older book move.
  if (!last_turn_from_book || book_line_length > kBookLineSlots - 2) return;
  book_line_offsets[book_line_length] = book_bucket_offset;
  book_line_keys[book_line_length] = book_move_key;
  book_line_alternatives[book_line_length] = book_candidate_count;
  book_line_length++;
}

// The search samples go too, but moves_since_book and game_result_value are left alone.
void ClearBookLine() {
  book_line_length = 0;
  std::fill(book_line_offsets, book_line_offsets + kBookLineSlots, 0L);
  std::fill(book_line_keys, book_line_keys + kBookLineSlots, 0ull);
  std::fill(book_line_alternatives, book_line_alternatives + kBookLineSlots, 0);
  std::fill(learn_scores, learn_scores + kLearnSamples, 0);
  std::fill(learn_depths, learn_depths + kLearnSamples, 0);
}
