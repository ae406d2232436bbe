/*
 * Cuts text into fixed-size word buffers carved out of one zeroed allocation. AllocateCommandWords
 * has to run before a split into command_words. Such a split also refreshes the cut flags that
 * FileNameWordIsWhole consults later.
 */
#include "base/command_words.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/orderly_exit.h"

char input_line[kInputLineSize];
char* command_words[kMaxCommandWords];
int word_count;
bool command_word_cut[kMaxCommandWords];

void AllocateCommandWords() {
  if (command_words[0]) return;
  char* storage = static_cast<char*>(std::calloc(kMaxCommandWords, kCommandWordSize));
  if (!storage) {
    std::printf("ERROR.  not enough memory for the command word buffers.\n");
    ExitAfterStoppingThreads(1);
  }
  for (int i = 0; i < kMaxCommandWords; i++) command_words[i] = storage + i * kCommandWordSize;
}

int SplitIntoWords(const char* line, char** words, const char* delimiters) {
  // The line may be one of the word buffers themselves, so work on a copy.
  char text[kInputLineSize];
  // strncpy writes no terminator when the text fills the count, hence the explicit zero that
  // follows.
  std::strncpy(text, line, kInputLineSize - 1);
  text[kInputLineSize - 1] = 0;
  // An index past the returned count then reads as an empty string, not as a word of an earlier
  // line.
  for (int i = 0; i < kMaxCommandWords; i++) words[i][0] = 0;
  // The cut flags describe command_words alone, so a split into other buffers leaves them as they
  // were.
  const bool shared = words == command_words;
  if (shared)
    for (bool& cut : command_word_cut) cut = false;

  int count = 0;
  const char* p = text;
  while (count < kMaxCommandWords) {
    p += std::strspn(p, delimiters);
    if (!*p) break;
    const size_t length = std::strcspn(p, delimiters);
    // A 200-character token keeps 127, yet p later advances by all 200, so the tail does not
    // become another word.
    const size_t kept = length < size_t(kCommandWordSize - 1) ? length : size_t(kCommandWordSize - 1);
    std::memcpy(words[count], p, kept);
    words[count][kept] = 0;
    if (shared) command_word_cut[count] = kept < length;
    count++;
    p += length;
  }
  return count;
}

void ResplitCommandLine(const char* delimiters) {
  word_count = SplitIntoWords(input_line, command_words, delimiters);
}

int FileNameWordIsWhole(int index) {
  if (index < 0 || index >= kMaxCommandWords || !command_word_cut[index]) return 1;
  std::printf("ERROR.  file name longer than %d characters: %.40s...\n", kCommandWordSize - 1, command_words[index]);
  std::fflush(stdout);
  return 0;
}
