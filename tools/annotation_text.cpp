/*
 * Turns scores and lines of moves into annotation text and writes the HTML or LaTeX around the
 * annotated games. Variations are rendered by playing their moves on the caller's block and taking
 * them back, so a diagram drawn afterwards still shows the game position. The Emit functions write
 * straight to the caller's file and keep no state, so the caller must call them in document order:
 * prologue, diagrams, epilogue. The LaTeX diagrams also depend on the environments that the LaTeX
 * prologue defines.
 */
#include "tools/annotation_text.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "interface/game_state.h"
#include "base/messages.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"

namespace {

constexpr int kVariationTextSize = 4096;
// Indexed by the absolute value of a board entry: 1 is a pawn, 6 a king, and the blank at 0 keeps
// the codes aligned.
constexpr char kPieceLetters[] = " pnbrqk";

// One band of scores with its symbol in the three output forms.
struct SymbolRow {
  int above;  // the row holds scores (for white) above this
  const char* nag;
  const char* text;
  const char* latex;
};
// Must stay sorted by falling bound, because the first row whose bound lies below the score wins.
// The bounds mirror each other for whole scores: 31 to 70 gives "+=", -30 to 30 gives "=", and -70
// to -31 gives "=+".
constexpr SymbolRow kSymbols[] = {
    {150, "$18", "+-", "\\wdecisive"},   {70, "$16", "+/-", "\\wupperhand"}, {30, "$14", "+=", "\\wbetter"},
    {-31, "$10", "=", "\\equal"},        {-71, "$15", "=+", "\\bbetter"},    {-151, "$17", "-/+", "\\bupperhand"},
    {-1000000000, "$19", "-+", "\\bdecisive"},
};

void Append(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Adds formatted text at the end of a buffer that must hold kVariationTextSize bytes and already
// be terminated. Text that does not fit is cut off, and a full buffer is left as it is.
void Append(char* text, const char* format, ...) {
  const size_t used = std::strlen(text);
  if (used + 1 >= size_t(kVariationTextSize)) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, size_t(kVariationTextSize) - used, format, args);
  va_end(args);
}

// Rank and file counted from 0 at a1: an odd sum is a light square.
bool IsLightSquare(int rank, int file) { return (rank + file) % 2 == 1; }

}  // namespace

// A score of 45 for black becomes -45 for white, passes the -71 bound and gives "$15". When both
// flags are set, latex wins over html.
const char* AnnotationSymbol(int score, int side, int html, int latex) {
  const int white_score = side == kWhite ? score : -score;
  for (const SymbolRow& row : kSymbols) {
    if (white_score > row.above) return latex ? row.latex : html ? row.text : row.nag;
  }
  // Reached only by scores at or below the bound of the last row.
  return "";
}

const char* RenderVariationText(SearchBlock* block, int side, const VariationRecord* variation) {
  return RenderMovesText(block, side, variation, (verbosity_mask & kShowMoveNumbers) != 0);
}

// Plays the line move by move, since each SAN text needs the position its move is made from, then
// unwinds it. With numbers set, game_move_number 12 and black to move, a line of two moves reads
// like " 12. ... Nf6 13. Nc3".
const char* RenderMovesText(SearchBlock* block, int side, const VariationRecord* variation, bool numbers) {
  static char text[kVariationTextSize];
  text[0] = 0;
  int move_number = game_move_number;
  if (numbers) {
    Append(text, " %d.", move_number);
    if (side == kBlack) Append(text, " ...");
  }
  // The line is played from ply 1, so that ply must start with the status of the game position at
  // ply 0.
  block->ply_status[1] = block->ply_status[0];
  // Keeps the loop below kMaxPly however long the stored path claims to be.
  const int last = variation->pathl < kMaxPly ? variation->pathl : kMaxPly - 1;
  int mover = side;
  int ply = 1;
  for (; ply <= last; ply++) {
    const MoveWord move = MoveWord(variation->line_moves[ply]);
    // A zero move ends the line early; ply then stands one past the last move played, as it does
    // after a full loop.
    if (!move) break;
    // White's first move already has its number from the start of the text, hence the ply test.
    if (numbers && mover == kWhite && ply > 1) Append(text, " %d.", move_number);
    Append(text, " %s", MoveToSAN(block, move, ply, mover));
    PlayMove(block, ply, move, mover);
    if (mover == kBlack) move_number++;
    mover ^= 1;
  }
  // Takes the moves back in reverse order. After the loop above, mover is the side that would move
  // next, so it is switched before each step.
  while (--ply >= 1) {
    mover ^= 1;
    TakeBackMove(block, ply, MoveWord(variation->line_moves[ply]), mover);
  }
  return text;
}

// Works character by character on the input, so the "&" of an entity it has just written is not
// escaped again: "a<b" becomes "a&lt;b".
std::string EscapeHtml(const char* text) {
  std::string out;
  for (const char* c = text; *c; c++) {
    switch (*c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += *c;
    }
  }
  return out;
}

std::string EscapePgnTag(const char* text) {
  std::string out;
  for (const char* c = text; *c; c++) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out;
}

std::string EscapeLatex(const char* text) {
  std::string out;
  for (const char* c = text; *c; c++) {
    switch (*c) {
      // A backslash before these three would form another LaTeX command, such as a line break or
      // an accent, so they are spelled out; the empty braces end the command name before any
      // following letter.
      case '\\': out += "\\textbackslash{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '_': case '%':
        out += '\\';
        out += *c;
        break;
      default: out += *c;
    }
  }
  return out;
}

void EmitHtmlPrologue(FILE* output, const char* title) {
  std::fprintf(output, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n");
  std::fprintf(output, "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n");
  std::fprintf(output, "<HTML>\n");
  std::fprintf(output, "<HEAD><TITLE>%s</TITLE>\n", EscapeHtml(title).c_str());
  std::fprintf(output, "<LINK REV=\"made\" HREF=\"mailto:tamrik@example.org\"></HEAD>\n");
  std::fprintf(output, "<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n");
}

void EmitHtmlDiagram(SearchBlock* block, int side, FILE* output) {
  std::fprintf(output, "<br>\n");
  std::fprintf(output, "<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n");
  // Rows run from the eighth rank down, as white sees the board; a1 is board entry 0 and h8 is
  // entry 63.
  for (int rank = 7; rank >= 0; rank--) {
    std::fprintf(output, "<TR>\n");
    for (int file = 0; file < 8; file++) {
      const int man = block->position.board[rank * 8 + file];
      const char square_colour = IsLightSquare(rank, file) ? 'w' : 'b';
      char image[32];
      char alt[3] = " ";
      if (man) {
        const char letter = kPieceLetters[man > 0 ? man : -man];
        // The name joins square colour, piece colour and piece: a white knight on a light square
        // is "wwn.gif", a black king on a dark one "bbk.gif".
        std::snprintf(image, sizeof image, "bitmaps/%c%c%c.gif", square_colour, man > 0 ? 'w' : 'b', letter);
        const char upper = char(std::toupper(letter));
        if (man > 0) {
          alt[0] = upper;
        } else {
          // The star tells black pieces from white ones where the images are not shown; alt has
          // room for star, letter and terminator.
          alt[0] = '*';
          alt[1] = upper;
        }
      } else {
        std::snprintf(image, sizeof image, "bitmaps/%csq.gif", square_colour);
      }
      std::fprintf(output, "<TD><IMG ALT=\"%s\" SRC=\"%s\"></TD>\n", alt, image);
    }
    std::fprintf(output, "</TR>\n\n");
  }
  std::fprintf(output, "</TABLE>\n");
  std::fprintf(output, side == kWhite ? "<H2>White to move.</H2>\n" : "<H2>Black to move.</H2>\n");
  std::fprintf(output, "<BR>\n");
}

void EmitHtmlEpilogue(FILE* output) {
  std::fprintf(output, "</BODY>\n");
  std::fprintf(output, "</HTML>\n");
}

// In these format strings "%%" prints a single percent sign, which starts a LaTeX comment; at a
// line's end it stops the line break from adding a space.
void EmitLatexPrologue(FILE* output) {
  std::fprintf(output, "\\documentclass[12pt,twocolumn]{article}\n");
  std::fprintf(output, "%% This is a LaTeX file generated by Tamrik \n");
  std::fprintf(output, "%% You must have the \"chess12\" package to typeset this file.\n");
  std::fprintf(output, "\n");
  std::fprintf(output, "\\usepackage{times}\n");
  std::fprintf(output, "\\usepackage{a4wide}\n");
  std::fprintf(output, "\\usepackage{chess}\n");
  std::fprintf(output, "\\usepackage{bdfchess}\n");
  std::fprintf(output, "\\usepackage[T1]{fontenc}\n");
  std::fprintf(output, "\n");
  std::fprintf(output, "\\setlength{\\columnsep}{7mm}\n");
  std::fprintf(output, "\\setlength{\\parindent}{0pt}\n");
  std::fprintf(output, "\n");
  std::fprintf(output, "%% Macros for variations and diagrams:\n");
  // The closing part of an environment cannot use its arguments, so both are stored in macros that
  // the end code reads.
  std::fprintf(output, "\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%%\n");
  std::fprintf(output, "\\newcommand{\\commentator}{#2}\\begin{chess}}%%\n");
  std::fprintf(output, "{\\end{chess}\\finito{\\result}{\\commentator}}\n");
  std::fprintf(output, "\\newenvironment{variation}{[\\begingroup\\rm\\ignorespaces}%%\n");
  std::fprintf(output, "{\\endgroup]\\ignorespaces\\newline}\n");
  std::fprintf(output, "\\newcommand{\\finito}[2]{{\\bf\\hfill#1\\hfill[#2]\\par}}\n");
  std::fprintf(output, "\\setlength{\\parindent}{0pt}\n");
  std::fprintf(output, "\\newenvironment{diagram}{\\begin{nochess}}{$$\\showboard$$\\end{nochess}}\n");
  std::fprintf(output, "\n\n\\begin{document}\n\n");
}

// White pieces are capitals, black ones small letters, and empty dark squares stars, so an empty
// fourth rank is written as " * * * *".
void EmitLatexDiagram(SearchBlock* block, int side, FILE* output) {
  std::fprintf(output, "\\begin{diagram}\n\\board\n");
  for (int rank = 7; rank >= 0; rank--) {
    char row[9];
    for (int file = 0; file < 8; file++) {
      const int man = block->position.board[rank * 8 + file];
      if (man > 0)
        row[file] = char(std::toupper(kPieceLetters[man]));
      else if (man < 0)
        row[file] = kPieceLetters[-man];
      else
        row[file] = IsLightSquare(rank, file) ? ' ' : '*';
    }
    row[8] = 0;
    std::fprintf(output, "   {%s}\n", row);
  }
  std::fprintf(output, "\\end{diagram}\n");
  std::fprintf(output, "\\begin{center} \\begin{nochess}\n  {\\small ");
  std::fprintf(output, side == kWhite ? "White to move.\n" : "Black to move.\n");
  std::fprintf(output, "}\n \\end{nochess}\\end{center} \n\n");
  std::fprintf(output, "\n");
}

void EmitLatexEpilogue(FILE* output) { std::fprintf(output, "\n\n\\end{document}\n"); }
