// The book-choice commands: the weights of the book-move choice and book
// learning, with the clearing of what learning wrote into book.bin.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book_file.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/number_argument.h"
#include "interface/opponent_settings.h"

namespace {

constexpr double kMaxBookWeight = 1000;

// Sets the learned value of every record of book.bin to 0, in place. A
// cluster claiming more records than the cluster buffer holds cannot be
// read whole and is left as it is.
void ClearLearnedValues(FILE* book) {
  static unsigned char index[kBookIndexBytes];
  if (std::fseek(book, 0, SEEK_SET) != 0 || std::fread(index, 1, sizeof index, book) != sizeof index) return;
  for (int slot = 0; slot < kBookSlots; ++slot) {
    const long offset = ReadInt32LE(index + 4 * slot);
    if (offset < 1) continue;
    unsigned char count_bytes[4];
    if (std::fseek(book, offset, SEEK_SET) != 0 || std::fread(count_bytes, 1, 4, book) != 4) continue;
    const int count = ReadInt32LE(count_bytes);
    if (count <= 0 || count > kBookClusterCapacity) continue;
    if (ReadBookRecords(book, count, cluster_read_buffer) != count) continue;
    for (int i = 0; i < count; ++i) cluster_read_buffer[i].learn_score = 0.0f;
    if (std::fseek(book, offset + 4, SEEK_SET) != 0) continue;
    WriteBookRecords(book, count, cluster_read_buffer);
  }
  std::fflush(book);
}

}  // namespace

int CommandBookw(SearchBlock*) {
  if (word_count == 1) {
    EmitMessage(kShowGeneral, "frequency (freq)..............%4.2f\n", book_frequency_factor);
    EmitMessage(kShowGeneral, "static evaluation (eval)......%4.2f\n", book_score_factor);
    EmitMessage(kShowGeneral, "learning (learn)..............%4.2f\n", book_learn_factor);
    return kCommandDone;
  }
  if (word_count < 3) return kCommandDone;
  float* factor = nullptr;
  if (std::strcmp(command_words[1], "freq") == 0) factor = &book_frequency_factor;
  if (std::strcmp(command_words[1], "eval") == 0) factor = &book_score_factor;
  if (std::strcmp(command_words[1], "learn") == 0) factor = &book_learn_factor;
  if (!factor) return kCommandDone;
  // The sort values of the book moves, and their squares summed over the
  // moves, must stay whole numbers that fit.
  double weight = 0;
  if (ReadDecimalInRange(command_words[2], -kMaxBookWeight, kMaxBookWeight, "book weight", &weight))
    *factor = float(weight);
  return kCommandDone;
}

int CommandLearn(SearchBlock*) {
  if (word_count != 2) return kCommandDone;
  const char* word = command_words[1];
  if (AbbreviationFits("clear", word)) {
    if (opening_book) ClearLearnedValues(opening_book);
    return kCommandDone;
  }
  char* end = nullptr;
  const long value = std::strtol(word, &end, 10);
  if (end == word) return kCommandDone;
  learning_enabled = int(value);
  EmitMessage(kShowGeneral, learning_enabled ? "book learning enabled\n" : "book learning disabled\n");
  return kCommandDone;
}
