#include "tools/pgn_reader.h"

#include <cstdlib>
#include <cstring>

#include "commands/command.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "position/board.h"
#include "search/search_block.h"

int pgn_play_weight;

namespace {

// Reader state between calls.
char line_buffer[kPgnLineSize];
int line_offset;      // first character of line_buffer not yet tokenized
int in_move_text;     // line_buffer holds move text still to be tokenized
int lines_read;
// The tail of an over-long line, cut after its last blank so that no
// token is split; it starts the next line read.
char carried[kPgnLineSize];
int carried_length;
int line_was_cut;     // the last line read did not fit the buffer

constexpr char kFenCommand[] = "setboard ";

// The game of the header read last. A game without a FEN tag must not
// start from the FEN of a game before it.
char game_fen[kInputLineSize - sizeof kFenCommand + 1];
int game_first_move = 1;
int move_text_seen;   // a line of move text came since the last tag line

// The largest first move number taken from a FEN.
constexpr int kMaxFirstMoveNumber = 10000;

const char kNumberCharacters[] = "0123456789.";

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsCastling(const char* text) { return !std::strcmp(text, "0-0") || !std::strcmp(text, "0-0-0"); }

void ResetReader() {
  line_buffer[0] = 0;
  line_offset = 0;
  in_move_text = 0;
  lines_read = 0;
  carried_length = 0;
  line_was_cut = 0;
  game_fen[0] = 0;
  game_first_move = 1;
  move_text_seen = 1;
}

// The full-move number of a FEN text (its sixth field); 1 when it has none.
int FirstMoveOfFen(const char* fen) {
  int field = 0;
  for (const char* p = fen; *p;) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    if (++field == 6) {
      const int number = std::atoi(p);
      return number >= 1 && number <= kMaxFirstMoveNumber ? number : 1;
    }
    while (*p && !IsBlank(*p)) ++p;
  }
  return 1;
}

// Runs "setboard" with the FEN text. A refused FEN falls back to the
// initial position, not to the set-up position of an earlier game.
void SetUpFen(SearchBlock* block, const char* fen) {
  setup_fen[0] = 0;
  std::snprintf(input_line, kInputLineSize, "%s%s", kFenCommand, fen);
  ExecuteCommand(block);
}

// The next line of at most kPgnLineSize - 1 characters into line_buffer,
// cut at its newline, its first carriage return made a blank; false at
// the end of the file.
bool ReadLine(FILE* file) {
  int length = carried_length;
  std::memcpy(line_buffer, carried, size_t(length));
  carried_length = 0;
  line_buffer[length] = 0;
  if (!std::fgets(line_buffer + length, kPgnLineSize - length, file) && length == 0) return false;
  line_offset = 0;
  line_was_cut = 0;
  if (char* feed = std::strchr(line_buffer, '\n')) {
    *feed = 0;
    lines_read++;
  } else if (std::feof(file)) {
    lines_read++;
  } else {
    // No room for the whole line: the part after the last blank is read
    // again with the rest of the line.
    line_was_cut = 1;
    char* blank = std::strrchr(line_buffer, ' ');
    if (char* tab = std::strrchr(line_buffer, '\t'); tab && (!blank || tab > blank)) blank = tab;
    if (blank && blank[1]) {
      carried_length = int(std::strlen(blank + 1));
      std::memcpy(carried, blank + 1, size_t(carried_length));
      blank[1] = 0;
    }
  }
  if (char* ret = std::strchr(line_buffer, '\r')) *ret = ' ';
  return true;
}

// The next blank-delimited token of the line buffer into input_line;
// false when the line has none left.
bool NextToken() {
  const char* p = line_buffer + line_offset;
  while (*p && IsBlank(*p)) ++p;
  if (!*p) {
    line_offset = int(p - line_buffer);
    return false;
  }
  const char* end = p;
  while (*end && !IsBlank(*end)) ++end;
  const size_t length = size_t(end - p);
  std::memcpy(input_line, p, length);
  input_line[length] = 0;
  line_offset = int(end - line_buffer);
  return true;
}

// A tag line too long for the buffer loses the rest of its line.
void DropRestOfCutLine(FILE* file) {
  if (!line_was_cut) return;
  carried_length = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') {
  }
  lines_read++;
}

// Stores a tag line's value; returns false when the line's FEN set the
// position up (no item to return).
bool TakeTagLine() {
  std::snprintf(input_line, kInputLineSize, "%s", line_buffer);
  char* open = std::strchr(line_buffer, '"');
  // The tag name is the whole word after "[": [EventDate] must not
  // overwrite Event, nor [WhiteElo] White.
  const char* name = std::strchr(line_buffer, '[') + 1;
  while (*name == ' ' || *name == '\t') ++name;
  size_t name_length = 0;
  while (name[name_length] && name + name_length != open && !IsBlank(name[name_length]) && name[name_length] != ']')
    ++name_length;
  auto named = [&](const char* tag) { return std::strlen(tag) == name_length && !std::strncmp(name, tag, name_length); };
  const bool fen = named("FEN");
  if (fen && line_was_cut) {
    // Its value cannot be whole; the game goes on from the position before.
    EmitMessage(kAlwaysShow, "ERROR.  FEN tag too long, ignored (line %d)\n", lines_read);
    return true;
  }
  char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (!close) return true;
  *close = 0;
  const char* value = open + 1;

  static const struct {
    const char* name;
    PgnTag tag;
  } kStoredTags[] = {{"Event", kTagEvent},       {"Site", kTagSite},   {"Round", kTagRound},
                     {"Date", kTagDate},         {"WhiteElo", kTagWhiteElo}, {"White", kTagWhite},
                     {"BlackElo", kTagBlackElo}, {"Black", kTagBlack}, {"Result", kTagResult}};
  for (const auto& stored : kStoredTags) {
    if (named(stored.name)) {
      std::snprintf(pgn_tag_text[stored.tag], kPgnTagSize, "%s", value);
      return true;
    }
  }
  if (fen) {
    if (std::strlen(value) >= sizeof game_fen) {
      EmitMessage(kAlwaysShow, "ERROR.  FEN tag too long, ignored (line %d)\n", lines_read);
      return true;
    }
    std::snprintf(game_fen, sizeof game_fen, "%s", value);
    game_first_move = FirstMoveOfFen(value);
    SetUpFen(search_blocks[0], game_fen);
    // The tag line is used up; reading goes on with the next line.
    line_buffer[0] = 0;
    line_offset = 0;
    in_move_text = 1;
    return false;
  }
  return true;
}

// A suggestion candidate from the first word of text: after a run of move
// number characters (kept for castling written with zeros) it starts with
// a letter.
bool TakeCandidate(const char* text, char* candidate) {
  while (IsBlank(*text)) ++text;
  char word[kPgnSuggestionSize];
  size_t length = 0;
  while (text[length] && !IsBlank(text[length]) && length < sizeof word - 1) {
    word[length] = text[length];
    ++length;
  }
  word[length] = 0;
  const char* start = word;
  if (!IsCastling(word)) start += std::strspn(word, kNumberCharacters);
  if (!IsLetter(*start) && !IsCastling(start)) return false;
  std::snprintf(candidate, kPgnSuggestionSize, "%s", start);
  return true;
}

enum SkipResult { kSkipEnded, kSkipEndOfFile };

// Skips the comment or variation that the token in input_line opens, with
// its nested ones; the first move-like word met goes to candidate.
SkipResult SkipCommentsAndVariations(FILE* file, char* candidate, bool& found) {
  int braces = 0, parentheses = 0, brackets = 0;
  const int started_at = lines_read;
  int lines_in_skip = 0;
  for (;;) {
    for (char* mark; (mark = std::strpbrk(input_line, "(){}[]"));) {
      const char c = *mark;
      *mark = ' ';
      // A closing mark with nothing open closes nothing.
      auto close = [](int& depth) { depth = depth > 0 ? depth - 1 : 0; };
      if (c == '{') braces++;
      else if (c == '}') close(braces);
      else if (braces == 0 && c == '(') parentheses++;
      else if (braces == 0 && c == ')') close(parentheses);
      else if (braces == 0 && c == '[') brackets++;
      else if (braces == 0 && c == ']') close(brackets);
    }
    if (!found) found = TakeCandidate(input_line, candidate);
    if (braces == 0 && parentheses == 0 && brackets == 0) return kSkipEnded;
    while (!NextToken()) {
      if (!ReadLine(file)) return kSkipEndOfFile;
      if (++lines_in_skip >= kPgnSkipLineLimit) {
        EmitMessage(kAlwaysShow, "ERROR.  comment spans over %d lines, starting at line %d\n", kPgnSkipLineLimit,
                    started_at);
        return kSkipEnded;
      }
    }
  }
}

// The number of a "{play N}" comment right after the move just returned.
int PlayWeightAfterMove() {
  const char* rest = line_buffer + line_offset;
  while (IsBlank(*rest)) ++rest;
  if (*rest != '{') return 0;
  const char* close = std::strchr(rest, '}');
  if (!close) return 0;
  const char* play = std::strstr(rest, "play");
  if (!play || play > close) return 0;
  play += 4;
  while (*play == ' ' || *play == '\t') ++play;
  return std::atoi(play);
}

}  // namespace

int NextPgnItem(FILE* file, int mode) {
  if (!file) {
    ResetReader();
    return 0;
  }
  if (mode == kPgnLineNumber) return lines_read;
  if (mode == kPgnDropLine) {
    in_move_text = 0;
    mode = kPgnMainLine;
  }
  pgn_play_weight = 0;
  for (;;) {
    if (!in_move_text) {
      if (!ReadLine(file)) return kPgnEndOfFile;
      const char* first = line_buffer;
      while (IsBlank(*first)) ++first;
      if (*first == '[') {
        if (move_text_seen) {
          // The header of the next game.
          game_fen[0] = 0;
          game_first_move = 1;
          move_text_seen = 0;
        }
        DropRestOfCutLine(file);
        if (TakeTagLine()) {
          line_buffer[0] = 0;
          line_offset = 0;
          return kPgnTagLine;
        }
        continue;
      }
      if (*first) move_text_seen = 1;
      in_move_text = 1;
    }
    if (!NextToken()) {
      in_move_text = 0;
      continue;
    }
    if (std::strpbrk(input_line, "{(")) {
      char candidate[kPgnSuggestionSize] = "";
      bool found = false;
      if (SkipCommentsAndVariations(file, candidate, found) == kSkipEndOfFile) return kPgnEndOfFile;
      if (mode == kPgnWithSuggestions && found) {
        std::snprintf(input_line, kInputLineSize, "%s", candidate);
        return kPgnSuggestion;
      }
      continue;
    }
    // Move numbers go, alone or glued to the move: 1.e4 is e4.
    const size_t numbers = std::strspn(input_line, kNumberCharacters);
    if (numbers >= 2) std::memmove(input_line, input_line + numbers, std::strlen(input_line + numbers) + 1);
    if (!IsLetter(input_line[0]) && !std::strchr(input_line, '-')) continue;
    pgn_play_weight = PlayWeightAfterMove();
    return kPgnMoveToken;
  }
}

const char* PgnGameFen() { return game_fen; }

int SetUpPgnGameStart(SearchBlock* block) {
  char saved[kInputLineSize];
  std::memcpy(saved, input_line, sizeof saved);
  if (game_fen[0]) {
    SetUpFen(block, game_fen);
  } else {
    setup_fen[0] = 0;
    SetupStartPosition(block);
    side_to_move = kWhite;
    game_move_number = 1;
    record_first_move = 1;
  }
  std::memcpy(input_line, saved, sizeof saved);
  return game_fen[0] ? game_first_move : 1;
}
