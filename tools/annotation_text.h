// The texts of the annotation tool: the evaluation symbols, variations as
// move text, and the HTML and LaTeX pieces (prologue, board diagram,
// epilogue) around the annotated games.
#pragma once

#include <cstdio>
#include <string>

#include "position/types.h"

struct SearchBlock;
struct VariationRecord;

// The symbol of a score from side's point of view, judged from white's:
// a NAG ("$14") for PGN, a text ("+=") with html set, a LaTeX command
// ("\wbetter") with latex set.
const char* AnnotationSymbol(int score, int side, int html, int latex);

// The variation's moves as SAN, each " %s", numbered from
// game_move_number when the display shows move numbers. The block's
// position is unchanged afterwards. The text is a buffer of its own,
// overwritten by the next call.
const char* RenderVariationText(SearchBlock* block, int side, const VariationRecord* variation);
// The same with or without the move numbers, whatever the display shows.
const char* RenderMovesText(SearchBlock* block, int side, const VariationRecord* variation, bool numbers);

// Text from a game (tags, names) made safe to place in a document: no
// markup in HTML, no commands in LaTeX.
std::string EscapeHtml(const char* text);
// A PGN tag value: its quotes and backslashes escaped.
std::string EscapePgnTag(const char* text);
std::string EscapeLatex(const char* text);

void EmitHtmlPrologue(FILE* output, const char* title);
// The block's game position (ply 0) as a table of square images.
void EmitHtmlDiagram(SearchBlock* block, int side, FILE* output);
void EmitHtmlEpilogue(FILE* output);
void EmitLatexPrologue(FILE* output);
void EmitLatexDiagram(SearchBlock* block, int side, FILE* output);
void EmitLatexEpilogue(FILE* output);
