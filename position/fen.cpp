/*
 * Turns FEN words into the position at the head of a search block, and checks positions for
 * legality and for agreement between their redundant fields. Loading parses the words, writes the
 * board array and ply 0's status, has RebuildPositionFromBoard derive the rest, and only then
 * calls CheckPositionLegal, which reads the derived bitboards and the global side to move. A
 * rejected position is replaced by a start position, so the previous one does not survive a failed
 * load. The consistency check recomputes fields of a position in use and ends in an exit call when
 * one disagrees.
 */
#include "position/fen.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "book/learning.h"
#include "position/board_diagram.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "position/attacks.h"
#include "position/zobrist.h"
#include "search/search_block.h"
#include "search/orderly_exit.h"

namespace {

// The parser searches this string: black king to pawn, an empty square,
// white pawn to king, digits, rank separator.
constexpr char kFenLetters[] = "kqrbnp*PNBRQK*12345678/";
// Indexed by the place of the letter in kFenLetters. A search for '*' stops at the first one,
// index 6, which is an empty square.
constexpr int kFenPieceCodes[14] = {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 0};
constexpr int kRankStarts[8] = {56, 48, 40, 32, 24, 16, 8, 0};

constexpr Bitboard kFirstAndLastRank = 0xFF000000000000FFull;

const char* const kSideNames[2] = {"black", "white"};

// A missing or null word becomes the empty string, so callers may read its first character without
// a test.
const char* WordAt(int word_count, const char* const* words, int index) {
  return index < word_count && words[index] ? words[index] : "";
}

// The standard array, whatever setup_fen holds: a rejected stored FEN must
// not be read again.
void SetupStandardArray(SearchBlock* block) {
  // setup_fen is emptied only for the duration of the call. With it still filled,
  // SetupStartPosition would load the rejected text again, fail again and come back here; the copy
  // restores the text afterwards.
  char saved[kSetupFenSize];
  std::memcpy(saved, setup_fen, sizeof saved);
  setup_fen[0] = 0;
  SetupStartPosition(block);
  std::memcpy(setup_fen, saved, sizeof saved);
}

}  // namespace

// Returns 1 when the given position was accepted and 0 when a start position was set in its place.
// Errors are collected rather than returned at once, so one call can report several bad fields.
int LoadFenPosition(SearchBlock* block, int word_count, const char* const* words, int stored) {
  i8 board[64] = {};
  int error = 0;

  // Placement, from a8 down.
  const char* placement = WordAt(word_count, words, 0);
  int square = kRankStarts[0];
  int rank_count = 0;
  int separators = 0;
  for (const char* c = placement; *c; ++c) {
    const char* found = std::strchr(kFenLetters, *c);
    if (!found) break;
    int index = int(found - kFenLetters);
    if (index <= 13) {
      // The count is tested before the write, which keeps square inside the current rank and
      // therefore inside the array.
      if (++rank_count > 8) {
        std::printf("more than 8 squares on one rank\n");
        error = 1;
      } else {
        board[square] = i8(kFenPieceCodes[index]);
        ++square;
      }
    } else if (index <= 21) {
      // The digits sit at indexes 14 to 21, so '1' gives 14 - 13 = 1 and '8' gives 8. Once the
      // count has passed 8 it stays there, and further men on that rank are refused as well.
      int skip = index - 13;
      rank_count += skip;
      if (rank_count > 8) {
        std::printf("more than 8 squares on one rank\n");
        error = 1;
      } else {
        square += skip;
      }
    } else {
      if (separators == 7) break;
      ++separators;
      // Each rank starts from the table, not from where the last one ended, so a short or overlong
      // rank cannot shift the ranks below it.
      square = kRankStarts[separators];
      rank_count = 0;
    }
  }

  // Side to move; black when the word is bad.
  const char* side_word = WordAt(word_count, words, 1);
  // A valid value is needed even after an error, because side goes on to serve as an array index.
  int side = kBlack;
  if (side_word[0] == 'w') {
    side = kWhite;
  } else if (side_word[0] != 'b') {
    std::printf("side to move is bad\n");
    error = 1;
  }

  // Castling rights, [black, white].
  int rights[2] = {0, 0};
  const char* castling = WordAt(word_count, words, 2);
  if (word_count > 2 && castling[0] && std::strcmp(castling, "-") != 0) {
    for (const char* c = castling; *c; ++c) {
      switch (*c) {
        case 'K': rights[kWhite] |= 1; break;
        case 'Q': rights[kWhite] |= 2; break;
        case 'k': rights[kBlack] |= 1; break;
        case 'q': rights[kBlack] |= 2; break;
        default:
          // A word that begins with '-' is let through even when other characters follow.
          if (castling[0] != '-') {
            std::printf("castling status is bad.\n");
            error = 1;
          }
      }
    }
  }

  // En passant square; 0 is none (a1 can never be one).
  int ep_square = 0;
  const char* ep_word = WordAt(word_count, words, 3);
  if (word_count > 3 && ep_word[0] && std::strcmp(ep_word, "-") != 0) {
    // The second character is read only when the first is a file letter, so a one-character word
    // ends at its terminator and is reported as bad.
    if (ep_word[0] >= 'a' && ep_word[0] <= 'h' && ep_word[1] >= '1' && ep_word[1] <= '8') {
      ep_square = SquareAt(ep_word[1] - '1', ep_word[0] - 'a');
    } else if (ep_word[0] != '-') {
      std::printf("enpassant status is bad.\n");
      error = 1;
    }
  }

  // From here on the block's old position is gone. The legality check works on the block, so the
  // new position has to be installed before it can be judged.
  BoardState& position = block->position;
  std::memcpy(position.board, board, sizeof board);
  PlyStatus& status = block->ply_status[0];
  status.castle_rights[kBlack] = i8(rights[kBlack]);
  status.castle_rights[kWhite] = i8(rights[kWhite]);
  status.fifty_move_count = 0;
  // Without a valid field no square survives from the previous position.
  status.ep_square = 0;

  // The square must be the one just crossed by a double step of the side
  // not to move: its pawn beyond it, the square itself and the pawn's
  // starting square empty. Anything else would let a capture conjure up or
  // lose pawns.
  if (ep_square) {
    int rank = RankOf(ep_square);
    int fits = 0;
    if (rank == 5) {
      // With White to move and e6 (44), the black pawn must be on e5 (36), and e6 and e7 (52) must
      // be empty. Black's case below mirrors this: e3 (20), a white pawn on e4 (28), e2 (12)
      // empty.
      fits = side == kWhite && board[ep_square - 8] == -kPawn && board[ep_square] == 0 &&
             board[ep_square + 8] == 0;
    } else if (rank == 2) {
      fits = side == kBlack && board[ep_square + 8] == kPawn && board[ep_square] == 0 &&
             board[ep_square - 8] == 0;
    }
    if (!fits) {
      std::printf("enpassant status is bad (must be on 3rd/6th rank only.\n");
      error = 1;
      ep_square = 0;
    }
  }

  // A right whose king or rook is not at home would let the move generator
  // castle with men that are not there: keep only the rights that fit.
  static constexpr int kKingHome[2] = {60, 4};
  static constexpr int kKingRook[2] = {63, 7};
  static constexpr int kQueenRook[2] = {56, 0};
  int castling_mismatch = 0;
  // A missing king drops both rights, a missing rook only its own: rights 3 without a rook on h1
  // become 2. The mismatch is reported but is not an error, and the position is still accepted.
  for (int s = kBlack; s <= kWhite; ++s) {
    int code = signed_piece_codes[s][kKing];
    int rook = signed_piece_codes[s][kRook];
    int kept = rights[s];
    if (board[kKingHome[s]] != code) kept = 0;
    if ((kept & 1) && board[kKingRook[s]] != rook) kept &= ~1;
    if ((kept & 2) && board[kQueenRook[s]] != rook) kept &= ~2;
    if (kept != rights[s]) {
      castling_mismatch = 1;
      status.castle_rights[s] = i8(kept);
    }
  }
  if (castling_mismatch) std::printf("ERROR-- castling status does not match board position\n");

  // Keep the square only when a pawn of the side to move can take, as
  // PlayMove records it, so that the keys agree.
  if (ep_square) {
    int file = FileOf(ep_square);
    int capturer = signed_piece_codes[side][kPawn];
    int can_take;
    if (side == kWhite) {
      // The file tests stop the offsets from wrapping: for a6 (40), 40 - 9 = 31 is h4, which is no
      // neighbour. For e6 (44) the capturers stand on d5 (35) and f5 (37).
      can_take = (file > 0 && board[ep_square - 9] == capturer) || (file < 7 && board[ep_square - 7] == capturer);
    } else {
      can_take = (file > 0 && board[ep_square + 7] == capturer) || (file < 7 && board[ep_square + 9] == capturer);
    }
    if (can_take) status.ep_square = u8(ep_square);
  }

  // Runs after the castling rights and the en passant square are final, since it derives the hash
  // key from ply 0's status. side_to_move must be set before CheckPositionLegal, which uses it to
  // pick the king that may not be in check.
  RebuildPositionFromBoard(block);
  side_to_move = side;
  if (CheckPositionLegal(block)) error = 1;

  if (error) {
    EmitMessage(kAlwaysShow, "bad string = \"%s\"\n", stored ? setup_fen : placement);
    // The fallback is the game's start: the set-up position when one is
    // stored, and the message names what was set.
    const bool to_setup = !stored && setup_fen[0];
    // A stored FEN that fails must fall back to the standard array; going through
    // SetupStartPosition with the text in place would lead to the same failure.
    if (stored) {
      SetupStandardArray(block);
    } else {
      SetupStartPosition(block);
    }
    EmitMessage(kAlwaysShow, to_setup ? "Illegal position, using the last set-up position\n"
                                      : "Illegal position, using normal initial chess position\n");
    return 0;
  }

  if (message_log) PrintBoardDiagram(message_log, block->position);
  block->repetition_fill[0] = 0;
  block->repetition_fill[1] = 0;
  block->ply_status[0].fifty_move_count = 0;
  block->ply_status[1] = block->ply_status[0];
  // A position given from outside starts afresh: the killers, the remembered variations, the mate
  // flag and the book counter belong to the old one. Loading the stored set-up leaves them as they
  // are.
  if (!stored) {
    mate_score_seen = 0;
    ClearKillersAndRepetitions();
    previous_variation.pathl = 0;
    previous_variation.found_at_depth = 0;
    block->ply_path[0].pathl = 0;
    block->ply_path[0].found_at_depth = 0;
    moves_since_book = 0;
  }
  return 1;
}

// Returns 1 for an illegal position and 0 for a legal one. It reads the bitboards and king
// squares, so they must have been rebuilt from the board array first.
int CheckPositionLegal(SearchBlock* block) {
  const BoardState& position = block->position;
  int result = 0;
  for (int s = kWhite; s >= kBlack; --s) {
    const char* name = kSideNames[s];
    int count[7];
    for (int kind = kPawn; kind <= kKing; ++kind) count[kind] = std::popcount(position.bitboards[s][kind]);
    int pawns = count[kPawn];
    if (pawns > 8) {
      EmitMessage(kAlwaysShow, "illegal position, too many %s pawns\n", name);
      result = 1;
    }
    static const char* const kKindNames[6] = {"", "", "knights", "bishops", "rooks", "queens"};
    for (int kind = kKnight; kind <= kQueen; ++kind) {
      // A side starts with at most two of each of these kinds, or one queen, and every further one
      // costs a pawn. Six pawns and four knights make 10 and pass; seven and four make 11 and do
      // not.
      if (pawns + count[kind] > 10) {
        EmitMessage(kAlwaysShow, "illegal position, too many %s %s\n", name, kKindNames[kind]);
        result = 1;
      }
    }
    if (count[kKing] == 0) {
      EmitMessage(kAlwaysShow, "illegal position, no %s king\n", name);
      result = 1;
    } else if (count[kKing] > 1) {
      // Everything that follows, the search included, assumes one king.
      EmitMessage(kAlwaysShow, "illegal position, too many %s kings\n", name);
      result = 1;
    }
    if (pawns + count[kKnight] + count[kBishop] + count[kRook] + count[kQueen] > 15) {
      EmitMessage(kAlwaysShow, "illegal position, too many %s pieces\n", name);
      result = 1;
    }
    if (position.bitboards[s][kPawn] & kFirstAndLastRank) {
      EmitMessage(kAlwaysShow, "illegal position, %s pawns on first/eighth rank(s)\n", name);
      if (s == kBlack) return 1;
      result = 1;
    }
  }
  // The attack test needs one real king square per side, and king_location is 64 without a king,
  // so it must not run after a failed count.
  if (result) return 1;
  int other = side_to_move ^ 1;
  // The side that has just moved cannot have left its king attacked, or the side to move could
  // capture it.
  if (SquareAttackedBy(block, position.king_location[other], side_to_move)) {
    EmitMessage(kAlwaysShow, "ERROR side not on move is in check!\n");
    return 1;
  }
  return 0;
}

// Compares stored fields with values computed afresh, and returns silently when they agree. ply
// must be the one whose status belongs to the current position, because the hash test takes the en
// passant square and castling rights from it. The move and caller only serve the report.
void CheckPositionConsistency(SearchBlock* block, int ply, MoveWord move, const char* caller) {
  const BoardState& position = block->position;
  int failed = 0;

  for (int s = kBlack; s <= kWhite; ++s) {
    Bitboard all = 0;
    for (int kind = kPawn; kind <= kKing; ++kind) all |= position.bitboards[s][kind];
    if (all != position.bitboards[s][0]) {
      EmitMessage(kShowGeneral, "ERROR %s occupied squares is bad!\n", kSideNames[s]);
      PrintBitboardPair(all, position.bitboards[s][0]);
      failed = 1;
    }
  }

  Bitboard seen = 0;
  int overlap = 0;
  for (int s = kBlack; s <= kWhite; ++s) {
    for (int kind = kPawn; kind <= kKing; ++kind) {
      // Tested before the set is added, so any square already claimed by another kind or side
      // shows up.
      if (seen & position.bitboards[s][kind]) overlap = 1;
      seen |= position.bitboards[s][kind];
    }
  }
  if (overlap) {
    EmitMessage(kShowGeneral, "ERROR two pieces on same square\n");
    failed = 1;
  }

  int material = 0;
  for (int s = kBlack; s <= kWhite; ++s) {
    for (int kind = kPawn; kind <= kQueen; ++kind) {
      // The values are signed, black ones negative, so a plain sum gives the balance. Kings are
      // left out because they cancel.
      material += std::popcount(position.bitboards[s][kind]) * piece_value_pairs[kind][s];
    }
  }
  if (material != position.material_balance) {
    EmitMessage(kShowGeneral, "ERROR  material evaluation is wrong, good=%d, bad=%d\n", material,
                position.material_balance);
    failed = 1;
  }

  for (int s = kBlack; s <= kWhite; ++s) {
    int pieces = 0;
    for (int kind = kKnight; kind <= kQueen; ++kind) {
      // Counted in pawn units without pawns or king: the full starting set gives 6 + 6 + 10 + 9 =
      // 31.
      pieces += std::popcount(position.bitboards[s][kind]) * pawn_unit_values[kind];
    }
    if (pieces != position.piece_tally[s][0]) {
      EmitMessage(kShowGeneral, "ERROR  %s pieces is wrong, good=%d, bad=%d\n", kSideNames[s], pieces,
                  position.piece_tally[s][0]);
      failed = 1;
    }
  }
  for (int s = kBlack; s <= kWhite; ++s) {
    int pawns = std::popcount(position.bitboards[s][kPawn]);
    if (pawns != position.piece_tally[s][kPawn]) {
      EmitMessage(kShowGeneral, "ERROR  %s pawns is wrong, good=%d, bad=%d\n", kSideNames[s], pawns,
                  position.piece_tally[s][kPawn]);
      failed = 1;
    }
  }

  int men = 0;
  for (int s = kBlack; s <= kWhite; ++s) {
    for (int kind = kPawn; kind <= kKing; ++kind) men += std::popcount(position.bitboards[s][kind]);
  }
  if (men != position.TotalAllPieces) {
    EmitMessage(kShowGeneral, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", men,
                position.TotalAllPieces);
    failed = 1;
  }

  // This direction finds men in the bitboards that the board array lacks or shows differently; the
  // next loop goes the other way, from the array to the bitboards.
  for (int s = kBlack; s <= kWhite; ++s) {
    for (int kind = kPawn; kind <= kKing; ++kind) {
      for (Bitboard set = position.bitboards[s][kind]; set; set &= set - 1) {
        int sq = std::countr_zero(set);
        int expected = signed_piece_codes[s][kind];
        if (position.board[sq] != expected) {
          EmitMessage(kShowGeneral, "ERROR!  board[%d]=%d, should be %d\n", sq, position.board[sq], expected);
          failed = 1;
        }
      }
    }
  }

  for (int sq = 0; sq < 64; ++sq) {
    int code = position.board[sq];
    if (code == 0) continue;
    int s = code > 0 ? kWhite : kBlack;
    int kind = code > 0 ? code : -code;
    // The range test comes first because kind is then used as an index. One mismatch is enough, so
    // the scan stops there.
    if (kind > kKing || !(position.bitboards[s][kind] & (Bitboard(1) << sq))) {
      EmitMessage(kShowGeneral, "ERROR!  bitboards/board[%d] don't agree!\n", sq);
      failed = 1;
      break;
    }
  }

  Bitboard any = 0;
  for (int s = kBlack; s <= kWhite; ++s) {
    for (int kind = 0; kind <= kKing; ++kind) any |= position.bitboards[s][kind];
  }
  for (int sq = 0; sq < 64; ++sq) {
    if (!(any & (Bitboard(1) << sq)) && position.board[sq] != 0) {
      EmitMessage(kShowGeneral, "ERROR!  board[%d]=%d, should be 0\n", sq, position.board[sq]);
      failed = 1;
    }
  }

  u64 hash = 0;
  u64 pawn_hash = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int code = position.board[sq];
    if (code == 0) continue;
    int s = code > 0 ? kWhite : kBlack;
    int kind = code > 0 ? code : -code;
    // A code beyond the king has no keys and would index past the table; the agreement test above
    // has already reported it.
    if (kind > kKing) continue;
    hash ^= piece_keys[s][kind][sq];
    if (kind == kPawn) pawn_hash ^= piece_keys[s][kind][sq];
  }
  const PlyStatus& status = block->ply_status[ply];
  if (status.ep_square) hash ^= ep_keys[status.ep_square];
  for (int s = kBlack; s <= kWhite; ++s) {
    // A negative code (castled in the search) holds neither right.
    int rights = status.castle_rights[s] > 0 ? status.castle_rights[s] : 0;
    // Keys go in for rights that are absent, so full rights add nothing. White with only the king
    // side right (1) adds castle_keys[3], its queen side key.
    if (!(rights & 1)) hash ^= castle_keys[s];
    if (!(rights & 2)) hash ^= castle_keys[s + 2];
  }
  if (hash != position.hash_key) {
    EmitMessage(kShowGeneral, "ERROR!  hash_key is bad.\n");
    failed = 1;
  }
  if (pawn_hash != position.pawn_hash_key) {
    EmitMessage(kShowGeneral, "ERROR!  pawn_hash_key is bad.\n");
    failed = 1;
  }

  // Failures were only noted up to here, so that the report lists every failed test before the
  // exit call.
  if (!failed) return;
  EmitMessage(kAlwaysShow, "processor id: cpu-%d\n", block->owner_thread);
  EmitMessage(kAlwaysShow, "current move:\n");
  LogMoveFields("move=", move);
  PrintBoardDiagram(stdout, block->position);
  EmitMessage(kAlwaysShow, "called from %s, ply=%d\n", caller, ply);
  EmitMessage(kAlwaysShow, "node=%llu\n", static_cast<unsigned long long>(block->node_count));
  EmitMessage(kAlwaysShow, "active path:\n");
  // Path entries start at ply 1; the second bound keeps a bad ply from reading past the array.
  for (int p = 1; p <= ply && p < kMaxPly; ++p) LogMoveFields("move=", MoveWord(block->ply_move[p]));
  ExitAfterStoppingThreads(1);
}

void LogMoveFields(const char* title, MoveWord move) {
  EmitMessage(kAlwaysShow, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", title, MovePiece(move),
              MoveFrom(move), MoveTo(move), MoveCaptured(move), MovePromote(move));
}

// Prints two sets side by side for comparison. Each row runs from the h file to the a file,
// highest square first, so it mirrors the output of PrintBitboardGrid.
void PrintBitboardPair(Bitboard a, Bitboard b) {
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 7; file >= 0; --file) std::fputs(a & (Bitboard(1) << SquareAt(rank, file)) ? "X " : "- ", stdout);
    std::fputs("    ", stdout);
    for (int file = 7; file >= 0; --file) std::fputs(b & (Bitboard(1) << SquareAt(rank, file)) ? "X " : "- ", stdout);
    std::fputs("\n", stdout);
  }
}

void PrintBitboardGrid(Bitboard set) {
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) std::fputs(set & (Bitboard(1) << SquareAt(rank, file)) ? "X " : "- ", stdout);
    std::fputs("\n", stdout);
  }
}

// Bit i of selector decides whether squares[i] is in the set: squares {8, 16, 24} with selector 5
// give bits 8 and 24. Running selector from 0 to 2^count - 1 thus yields each subset of distinct
// squares once. The squares must be 0 to 63.
Bitboard BitboardFromSquareList(const int* squares, int count, u64 selector) {
  Bitboard set = 0;
  // The limit of 64 matches the width of selector; shifting by 64 or more would be undefined.
  for (int i = 0; i < count && i < 64; ++i) {
    if (selector & (u64(1) << i)) set |= Bitboard(1) << squares[i];
  }
  return set;
}
