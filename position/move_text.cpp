/*
 * Translates between move words and text, in short algebraic and in coordinate form. Reading turns
 * the text into a pattern of demanded fields, runs it over the generated moves and accepts it only
 * if exactly one fits. Writing short algebraic text uses the reader in reverse: shorter spellings
 * are tried until one reads back as the same move. Both directions play trial moves on the scratch
 * ply after copying the status of the real ply there, so the block must not be in use by a search
 * meanwhile.
 */
#include "position/move_text.h"

#include <cstdlib>
#include <cstring>

#include "interface/game_state.h"
#include "base/messages.h"
#include "position/attacks.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "search/search_block.h"

namespace {

// Indexed by kind; the blank fills the place of kind 0.
constexpr const char* kOutputLetters = " PNBRQK";
// A character's position divided by 2 is its kind.
constexpr const char* kKindLetters = "  PpNnBbRrQqKk";
// The leading piece letter of SAN: a lower-case "b" there is a file.
constexpr const char* kLeadingPieceLetters = "  PpNnBBRrQqKk";

constexpr int kCandidateListSize = kMaxMovesPerPosition;

// Compared with the whole text, so a "+" here is accepted without demanding a check. "#" needs no
// spelling because ParseMoveText has cut it off already.
const char* const kKingSideSpellings[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
const char* const kQueenSideSpellings[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};

// What a text demands of a move; -1 leaves a field free.
struct MovePattern {
  int piece = -1;
  int from_file = -1, from_rank = -1;
  int to_file = -1, to_rank = -1;
  // -1 accepts a move with or without promotion, while 0 demands one without.
  int promote = -1;
  // Set by an "x". When false it demands nothing, so a capture written without the "x" still fits.
  bool capture = false;
  bool check = false;
  bool impossible = false;  // the text can fit no move at all
};

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// -1 for a character outside the list, the terminator included.
int LetterKind(const char* letters, char c) {
  // strchr also finds the terminator, which would give a false kind: 14 / 2 = 7 for the letter
  // lists here.
  if (c == 0) return -1;
  const char* found = std::strchr(letters, c);
  return found ? int(found - letters) / 2 : -1;
}

// Move text is read in positions set up by hand too, which may lack a king.
int InCheckWithKing(const SearchBlock* block, int side) {
  // A location of 64 or more means there is no king on the board; the check test is then skipped
  // and the answer is no.
  return block->position.king_location[side] < 64 && InCheck(block, side);
}

bool Fits(const MovePattern& p, MoveWord m) {
  if (p.piece >= 0 && MovePiece(m) != p.piece) return false;
  if (p.from_file >= 0 && FileOf(MoveFrom(m)) != p.from_file) return false;
  if (p.from_rank >= 0 && RankOf(MoveFrom(m)) != p.from_rank) return false;
  if (p.to_file >= 0 && FileOf(MoveTo(m)) != p.to_file) return false;
  if (p.to_rank >= 0 && RankOf(MoveTo(m)) != p.to_rank) return false;
  if (p.promote >= 0 && MovePromote(m) != p.promote) return false;
  if (p.capture && MoveCaptured(m) == 0) return false;
  return true;
}

// Counts the candidates of side at the scratch ply that fit the pattern
// (and, unless restricted, are legal and give the demanded check); the
// last of them goes to *found.
int MatchCandidates(SearchBlock* block, int side, int restricted, const MovePattern& pattern, MoveWord* found) {
  *found = 0;
  if (pattern.impossible) return 0;
  MoveWord list[kCandidateListSize];
  int count = 0;
  if (restricted) {
    // Restricted reading chooses from the stored reply list instead of the generators. Empty
    // entries are dropped, and the moves are taken as they are, with neither a legality nor a
    // check test.
    for (int i = 0; i < ponder_reply_count && count < kCandidateListSize; ++i) {
      if (move_text_scratch[i]) list[count++] = move_text_scratch[i];
    }
  } else {
    MoveWord* end = ListCaptureMoves(block, kScratchPly, side, list);
    end = ListNonCaptureMoves(block, kScratchPly, side, end);
    count = int(end - list);
  }
  int matches = 0;
  for (int i = 0; i < count; ++i) {
    MoveWord m = list[i];
    if (!Fits(pattern, m)) continue;
    if (!restricted) {
      // The generators may list moves that leave the own king attacked, so each fitting move is
      // played out. A demanded check is tested in the same trial.
      PlayMove(block, kScratchPly, m, side);
      bool rejected = InCheckWithKing(block, side) || (pattern.check && !InCheckWithKing(block, side ^ 1));
      TakeBackMove(block, kScratchPly, m, side);
      if (rejected) continue;
    }
    // The loop runs on after a hit because the callers have to tell one match from several.
    ++matches;
    *found = m;
  }
  return matches;
}

// Reads a SAN or castling text (already cut at "!", "?" and "#") into a
// pattern; the work text is cut up on the way.
MovePattern ReadSanPattern(char* work, int side) {
  MovePattern p;
  // Castling comes first, since "O" and "0" mean nothing to the letter rules below. It becomes a
  // king move from the e-file to the g-file on the side's home rank.
  for (const char* spelling : kKingSideSpellings) {
    if (std::strcmp(work, spelling) == 0) {
      p.piece = kKing;
      p.from_file = 4;
      p.from_rank = p.to_rank = side == kWhite ? 0 : 7;
      p.to_file = 6;
      return p;
    }
  }
  for (const char* spelling : kQueenSideSpellings) {
    if (std::strcmp(work, spelling) == 0) {
      p.piece = kKing;
      p.from_file = 4;
      p.from_rank = p.to_rank = side == kWhite ? 0 : 7;
      p.to_file = 2;
      return p;
    }
  }

  // A leading "b" normally names the b-file. Doubled, as in "bb5", it is read as a bishop going to
  // b5.
  if (work[0] == 'b' && work[1] == 'b') work[0] = 'B';
  if (char* plus = std::strchr(work, '+')) {
    *plus = 0;
    p.check = true;
  }
  // "e8=Q" gives kind 5, as Q is character 10 of the list. An unknown or absent letter after "="
  // makes the text fit nothing; a blank leaves the promotion open.
  if (char* equals = std::strchr(work, '=')) {
    int kind = LetterKind(kKindLetters, equals[1]);
    if (kind < 0) p.impossible = true;
    else if (kind > 0) p.promote = kind;
    *equals = 0;
  } else {
    // Without "=" a promotion letter may follow directly, as in "e8Q". The rank digit of "e4" is
    // not in the list, so nothing is cut there.
    size_t length = std::strlen(work);
    if (length > 0) {
      int kind = LetterKind(kKindLetters, work[length - 1]);
      if (kind >= 0) {
        if (kind > 0) p.promote = kind;
        work[length - 1] = 0;
      }
    }
  }

  size_t length = std::strlen(work);
  // The target is taken from the end, rank before file, because what stands in front varies in
  // length. "Nbxd7" gives rank 6 and file 3 and leaves "Nbx". Either part may be missing and then
  // stays free.
  if (length > 0 && IsRank(work[length - 1])) {
    p.to_rank = work[--length] - '1';
    work[length] = 0;
  }
  if (length > 0 && IsFile(work[length - 1])) {
    p.to_file = work[--length] - 'a';
    work[length] = 0;
  }

  char* rest = work;
  // Text without a piece letter is a pawn move. A lower-case "b" is absent from this list, so
  // "bxc3" is a capture from the b-file.
  int piece = LetterKind(kLeadingPieceLetters, rest[0]);
  if (piece >= 0) ++rest;
  p.piece = piece > 0 ? piece : kPawn;

  length = std::strlen(rest);
  // With the target gone, the capture mark is the last character: "bx" becomes "b".
  if (length > 0 && rest[length - 1] == 'x') {
    p.capture = true;
    rest[--length] = 0;
  }

  // What remains tells apart men of the same kind: a file, a rank or both, as the "b1" in "Nb1d2".
  if (length > 0) {
    if (IsFile(rest[0])) {
      p.from_file = rest[0] - 'a';
      if (length == 2) {
        if (IsRank(rest[1])) p.from_rank = rest[1] - '1';
        else p.impossible = true;
      }
    } else if (IsRank(rest[0])) {
      p.from_rank = rest[0] - '1';
    } else {
      p.impossible = true;
    }
  }
  return p;
}

void ReportFailure(int silent, int matches, const char* text) {
  if (silent) return;
  if (matches > 1) EmitMessage(kAlwaysShow, "Illegal move (ambiguous): %s\n", text);
  else EmitMessage(kAlwaysShow, "Illegal move: %s\n", text);
}

// The move the text names, parsed silently, on a private copy.
MoveWord ParseCopy(SearchBlock* block, const char* text, int ply, int side) {
  // ParseMoveText cuts its argument at annotation marks, so the caller's constant text cannot be
  // handed over directly.
  char copy[kMoveTextSize];
  if (std::strlen(text) >= sizeof copy) return 0;
  std::strcpy(copy, text);
  return ParseMoveText(block, copy, ply, side, 1, 0);
}

// Writes two characters and moves out past them; the caller adds the terminator.
void AppendSquare(char*& out, int square) {
  *out++ = char('a' + FileOf(square));
  *out++ = char('1' + RankOf(square));
}

}  // namespace

// The result lies in a buffer that belongs to the thread and is overwritten by its next call, so
// copy it if it is needed longer. Move 0 gives "null".
const char* MoveToSAN(SearchBlock* block, MoveWord move, int ply, int side) {
  thread_local char text[16];
  if (move == 0) return "null";

  // A move that does not fit the position is written out in full and never
  // played: making it would corrupt the block.
  const bool legal = IsMoveLegal(block, ply, side, move) != 0;
  const int piece = MovePiece(move);
  const int from = MoveFrom(move);
  const int to = MoveTo(move);

  // Only castling moves a king two files; ending on c1 (2) or c8 (58) makes it queen-side.
  if (piece == kKing && std::abs(FileOf(to) - FileOf(from)) == 2) {
    std::strcpy(text, to == (side == kWhite ? 2 : 58) ? "O-O-O" : "O-O");
  } else {
    // The part every form shares: capture mark, target, promotion.
    char tail[8];
    // Kept apart so that each spelling below can put its own prefix in front. The longest, such as
    // "xd8=Q", has five characters.
    char* t = tail;
    if (MoveCaptured(move)) *t++ = 'x';
    AppendSquare(t, to);
    if (MovePromote(move)) {
      *t++ = '=';
      *t++ = kOutputLetters[MovePromote(move)];
    }
    *t = 0;

    // The full form, such as "Ng1f3", is written first and stays if no shorter spelling is found
    // or wanted.
    char* out = text;
    if (piece != kPawn) *out++ = kOutputLetters[piece & 7];
    AppendSquare(out, from);
    std::strcpy(out, tail);

    if (output_long <= 0 && legal) {
      char candidate[16];
      const char file = char('a' + FileOf(from));
      const char rank = char('1' + RankOf(from));
      const char letter = kOutputLetters[piece];
      bool found = false;
      if (piece != kPawn) {
        // Shortest first: "Nd2", then "Nbd2", then "N1d2". The reader counts legal moves only, so
        // a pinned second knight does not force a longer form.
        const char prefixes[3][3] = {{letter, 0, 0}, {letter, file, 0}, {letter, rank, 0}};
        for (const auto& prefix : prefixes) {
          std::strcpy(candidate, prefix);
          std::strcat(candidate, tail);
          if (ParseCopy(block, candidate, ply, side) == move) {
            found = true;
            break;
          }
        }
      } else if (MoveCaptured(move)) {
        // Pawn captures carry the file they come from, as in "exd5".
        candidate[0] = file;
        std::strcpy(candidate + 1, tail);
        found = ParseCopy(block, candidate, ply, side) == move;
      } else {
        std::strcpy(candidate, tail);
        found = ParseCopy(block, candidate, ply, side) == move;
        if (!found) {
          candidate[0] = file;
          std::strcpy(candidate + 1, tail);
          found = ParseCopy(block, candidate, ply, side) == move;
        }
      }
      if (found) std::strcpy(text, candidate);
    }
  }

  if (legal) {
    // PlayMove reads rights and en passant square from the ply it is given, so the scratch ply
    // needs those of the real one.
    block->ply_status[kScratchPly] = block->ply_status[ply];
    PlayMove(block, kScratchPly, move, side);
    if (InCheckWithKing(block, side ^ 1)) {
      // The replies go into the scratch part of the move buffer. PlayMove has just filled the
      // status at kScratchPly + 1, and an empty list there means mate.
      MoveWord* start = block->move_buffer + kScratchMoveListStart;
      MoveWord* end = ListEscapesFromCheck(block, kScratchPly + 1, side ^ 1, start);
      std::strcat(text, end == start ? "#" : "+");
    }
    TakeBackMove(block, kScratchPly, move, side);
  }
  return text;
}

// Returns the one move the text names, or 0 if none or several fit. The caller's text is shortened
// at "!" or "?", so it must be writable.
MoveWord ParseMoveText(SearchBlock* block, char* text, int ply, int side, int silent, int restricted) {
  if (char* bang = std::strchr(text, '!')) *bang = 0;
  if (char* query = std::strchr(text, '?')) *query = 0;
  // Nothing left once the annotation is cut ("??"): such a text names no
  // move, although every move would match its empty pattern.
  if (text[0] == 0 || std::strlen(text) >= kMoveTextSize - 1) {
    ReportFailure(silent, 0, text);
    return 0;
  }
  // The tests stop at the first failure, so a shorter text is not read past its terminator.
  if (IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3])) {
    return ParseCoordinateMove(block, text, ply, side, silent, restricted);
  }

  block->ply_status[kScratchPly] = block->ply_status[ply];
  char work[kMoveTextSize];
  std::strcpy(work, text);
  // Unlike "+", a mate sign is dropped without demanding anything of the move.
  if (char* mate = std::strchr(work, '#')) *mate = 0;
  MovePattern pattern = ReadSanPattern(work, side);

  MoveWord found;
  int matches = MatchCandidates(block, side, restricted, pattern, &found);
  if (matches == 1) return found;
  ReportFailure(silent, matches, text);
  return 0;
}

// Reads "e2e4", "e7e8q" or "e7e8=q"; castling is given as the king's move, "e1g1". Empty text
// gives 0 without a report.
MoveWord ParseCoordinateMove(SearchBlock* block, const char* text, int ply, int side, int silent, int restricted) {
  if (text[0] == 0) return 0;
  if (std::strlen(text) >= kMoveTextSize - 1) {
    ReportFailure(silent, 0, text);
    return 0;
  }
  block->ply_status[kScratchPly] = block->ply_status[ply];
  char work[kMoveTextSize];
  std::strcpy(work, text);

  MovePattern p;
  if (IsFile(work[0]) && IsRank(work[1]) && IsFile(work[2]) && IsRank(work[3])) {
    p.from_file = work[0] - 'a';
    p.from_rank = work[1] - '1';
    p.to_file = work[2] - 'a';
    p.to_rank = work[3] - '1';
    // The fifth character, whatever it is, is read as a promotion letter:
    // "e2e4+" names no move.
    char letter = work[4];
    if (letter == '=') letter = work[5];
    // With no letter the move must not promote, so "e7e8" does not stand for a promotion to a
    // queen.
    if (work[4] == 0 || work[4] == ' ') {
      p.promote = 0;
    } else {
      int kind = LetterKind(kKindLetters, letter);
      if (kind < 0) p.impossible = true;
      else p.promote = kind;
    }
  } else {
    p.impossible = true;
  }

  MoveWord found;
  int matches = MatchCandidates(block, side, restricted, p, &found);
  if (matches == 1) return found;
  ReportFailure(silent, 0, text);
  return 0;
}

int ParsedMovePieceType(SearchBlock* block, const char* text, int ply, int side) {
  // Unreadable text parses to move 0, whose piece field is 0 as well.
  return MovePiece(ParseCopy(block, text, ply, side));
}

// Gives -1 for "exit", 0 when the token names no move, else the move. Move words stay below 2^21,
// so they cannot be mistaken for -1.
i32 ReadMoveToken(SearchBlock* block, char* text, int ply, int side) {
  auto is_castling = [](const char* t) { return std::strcmp(t, "0-0") == 0 || std::strcmp(t, "0-0-0") == 0; };
  // Leading move numbers are skipped, "12.Nf3" becoming "Nf3", and a result such as "1/2-1/2"
  // shrinks to nothing and gives 0. Castling written with zeros is exempt, as it would vanish the
  // same way.
  char* rest = text;
  if (!is_castling(rest)) {
    while (*rest && std::strchr("0123456789./-", *rest)) ++rest;
  }
  bool letter = (*rest >= 'a' && *rest <= 'z') || (*rest >= 'A' && *rest <= 'Z');
  if (!letter && !is_castling(rest)) return 0;
  if (std::strcmp(rest, "exit") == 0) return -1;
  return i32(ParseMoveText(block, rest, ply, side, 1, 0));
}

// Gives "e7e8Q" for a promotion and "a1a1" for move 0. The buffer is the thread's own and is
// reused by the next call.
const char* FormatMoveCoordinates(MoveWord move) {
  thread_local char text[8];
  char* out = text;
  AppendSquare(out, MoveFrom(move));
  AppendSquare(out, MoveTo(move));
  if (MovePromote(move)) *out++ = kOutputLetters[MovePromote(move)];
  *out = 0;
  return text;
}

// Returns the next readable move, or -1 at the end of the file or at "exit". Tokens that name no
// move are skipped, unless one_token asks for the first token's result, which may then be 0. Moves
// are read for the position at ply 0, which is not advanced.
i32 ReadMovesFromFile(SearchBlock* block, FILE* file, int side, int one_token) {
  for (;;) {
    int c;
    do {
      c = std::fgetc(file);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
    if (c == EOF) return -1;
    char token[kMoveTextSize];
    int length = 0;
    bool too_long = false;
    while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) {
      // An overlong token is still consumed to its end, so that its tail is not taken for a new
      // token; it then counts as no move.
      if (length < kMoveTextSize - 1) token[length++] = char(c);
      else too_long = true;
      c = std::fgetc(file);
    }
    token[length] = 0;
    // "12.e4" becomes "e4", while a lone "12." becomes empty, parses to 0 and is passed over.
    char* rest = token;
    while (*rest && std::strchr("0123456789.", *rest)) ++rest;
    if (std::strcmp(rest, "exit") == 0) return -1;
    i32 move = too_long ? 0 : i32(ParseMoveText(block, rest, 0, side, 1, 0));
    if (one_token || move) return move;
  }
}
