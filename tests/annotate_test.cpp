// Game annotation: which moves get lines, the headers and documents of the
// three outputs, escaping of the games' texts, the symbols and variation
// texts, and every way the tool ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "search/score_text.h"
#include "search/threads.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"
#include "tests/text_file.h"
#include "tests/tool_run_fixture.h"
#include "tools/annotate.h"
#include "tools/annotation_text.h"

using namespace testing_board;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The fixture directory hangs off a macro that has to expand to a string literal or other string
// when this source is built.
const std::string kFixtures = std::string(TAMRIK_TEST_DATA) + "/annotate";
// An absolute path, not a search of PATH. The tests that replay games check that it can be
// executed and skip themselves when it cannot.
const char* const kPgnExtract = "/usr/games/pgn-extract";
// SetUp sets this as the search depth. Expected texts such as "({3:" carry the same number, so a
// change here means changing them too.
constexpr int kDepth = 3;

// Each search starts one character after the last hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) count++;
  return count;
}

// A score as FormatScore shows it, in centipawns; mates far beyond.
int ParseScore(const std::string& text) {
  // The sign is read from the first character, so the text must start right at the score: "-Mat01"
  // gives -100000. The mate values lie far outside any centipawn score, so comparisons with a
  // margin added still come out right.
  const size_t mate = text.find("Mat");
  if (mate != std::string::npos) return text[0] == '-' ? -100000 : 100000;
  // atof stops at the first character that is no part of a number, so the rest of the line may
  // follow the score. Rounding matters because 0.29 * 100 is slightly below 29 in floating point,
  // and a plain cast would give 28.
  return int(std::lround(std::atof(text.c_str()) * 100));
}

// The annotation blocks of a PGN output: the move line before each run
// of "(" lines, and the scores of those lines (white's view), the
// suggestions left out.
struct Block {
  std::string move_line;
  // Shorter than lines when the block holds a suggestion, which is kept there but adds no score. A
  // block with nothing but suggestions has no scores at all.
  std::vector<int> scores;
  std::vector<std::string> lines;
};
// Reads the text line by line, keeping the last line that could be a move line and whether the
// previous line belonged to a block. A run of "(" lines thus becomes one block under the move
// printed above it.
std::vector<Block> Blocks(const std::string& text) {
  const std::string lead = "                ({";
  std::vector<Block> blocks;
  std::string previous;
  bool in_block = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind(lead, 0) != 0) {
      in_block = false;
      // An empty line ends a run but is not remembered, so a block after it is still filed under
      // the last line with text.
      if (!line.empty()) previous = line;
      continue;
    }
    // Only the first line of a run opens a block; the following ones are added to it.
    if (!in_block) blocks.push_back({previous, {}, {}});
    in_block = true;
    // The score begins after the first colon: "({3:+0.35} ..." hands "+0.35} ..." to ParseScore.
    if (line.find("{suggested") == std::string::npos)
      blocks.back().scores.push_back(ParseScore(line.substr(line.find(':') + 1)));
    blocks.back().lines.push_back(line);
  }
  return blocks;
}

class Annotation : public ToolRunFixture {
 protected:
  Annotation() : ToolRunFixture("tamrik_annotate_") {}

  // The base class goes first so that the values here are the ones that hold. The swindle and
  // ponder options start at 1 so that a test can tell a restored setting (1 again) from one the
  // tool switches off (0).
  void SetUp() override {
    ToolRunFixture::SetUp();
    depth_limit = kDepth;
    draw_swindle_option = 1;
    ponder_allowed = 1;
    annotating = 0;
  }
  void TearDown() override {
    annotating = 0;
    ToolRunFixture::TearDown();
  }

  // A fixture copied beside the outputs, which land next to their input.
  std::string Copy(const std::string& name) {
    const std::filesystem::path to = dir_ / name;
    // Without the overwrite option, copying the same fixture twice in one test would throw.
    std::filesystem::copy_file(kFixtures + "/" + name, to, std::filesystem::copy_options::overwrite_existing);
    return to.string();
  }
  // pgn-extract reads the annotated file and writes its own copy: what it
  // said (nothing when every game replays) and the copy's text.
  void ReplayInPgnExtract(const std::string& annotated, std::string* said, std::string* copy) {
    const std::string report = (dir_ / "report.txt").string();
    // The order of the redirections matters: standard output goes to the report first, then 2>&1
    // sends the error stream to the same place. The other way round, complaints would miss the
    // report.
    const std::string command = std::string(kPgnExtract) + " -s -o " + (dir_ / "copy.pgn").string() + " " +
                                annotated + " >" + report + " 2>&1";
    // ASSERT needs a function returning void, which is why the results come back through pointers.
    // On failure only this helper returns; the caller goes on with its strings unchanged.
    ASSERT_EQ(std::system(command.c_str()), 0);
    *said = FileText(report);
    *copy = FileText((dir_ / "copy.pgn").string());
  }
  // Runs a command line the way the interpreter hands it over.
  std::string Run(const std::string& line) {
    // snprintf cuts a line that is longer than the input buffer and still ends it with a zero.
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    // Blanks, tabs and semicolons separate words, so a file name in the line may contain none of
    // them.
    word_count = SplitIntoWords(input_line, command_words, " \t;");
    // The capture surrounds the tool alone. What is returned is its console output; the
    // annotations themselves are read from the output file.
    testing::internal::CaptureStdout();
    RunAnnotation();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Annotation, WhiteMovesWorseThanTheMarginGetTheirLines) {
  const std::string pgn = Copy("two_games.pgn");
  // The words after the file are the colour, the move range, the margin in pawns and the time
  // limit. The range 1-999 covers the whole of both games.
  Run("annotate " + pgn + " w 1-999 0.5 30");
  const std::string out = FileText(pgn + ".can");

  EXPECT_THAT(out, StartsWith("[Event \"Club match\"]\n[Site \"Riga\"]\n[Date \"2024.01.02\"]\n[Round \"1\"]\n"
                              "[White \"Alpha\"]\n[WhiteElo \"\"]\n[Black \"Beta\"]\n[BlackElo \"\"]\n"
                              "[Result \"1-0\"]\n[Annotator \"Tamrik v23.1 ZW\"]\n"
                              "{annotating only white moves.}\n"
                              "{using a scoring margin of +0.50 pawns.}\n"
                              "{search time limit is 30.00}\n\n"));
  EXPECT_THAT(out, HasSubstr("[Date \"2024.01.03\"]\n[Round \"2\"]\n[White \"Beta\"]\n[WhiteElo \"1500\"]\n"
                             "[Black \"Alpha\"]\n[BlackElo \"1600\"]\n[Result \"0-1\"]\n"));
  // Each game repeats the notes on how it was annotated, hence two for two games.
  EXPECT_EQ(Count(out, "{annotating only white moves.}\n"), 2u);
  EXPECT_THAT(out, HasSubstr("\n       1-0 \n"));
  EXPECT_THAT(out, EndsWith("\n       0-1 \n"));

  const std::vector<Block> blocks = Blocks(out);
  // Without this check an output with no annotations would pass, as the loop below would have
  // nothing to test.
  ASSERT_FALSE(blocks.empty()) << out;
  for (const Block& block : blocks) {
    // Only white moves, each line of a move's own block ending its line.
    EXPECT_THAT(block.move_line, Not(HasSubstr("...")));
    // An ASSERT, since the next line reads both of the first two scores.
    ASSERT_GE(block.scores.size(), 2u) << block.move_line;
    // The first line of a block scores the move played, the second the best alternative; 50 is the
    // margin of 0.5 pawns in centipawns. A played move at -20 needs an alternative above +30. For
    // 2.g4, which allows mate, -100000 + 50 is below any ordinary score.
    EXPECT_LT(block.scores[0] + 50, block.scores[1]) << block.move_line;
  }
  // 1.e4 stays within the margin of the best move; 1.f3 and 2.g4 do not.
  EXPECT_THAT(out, HasSubstr("  1.      e4      e5\n"));
  EXPECT_THAT(out, HasSubstr("  1.      f3\n                ({3:"));
  // $19 stands for a decisive advantage for black, the symbol expected for white scores of -151
  // and below.
  EXPECT_THAT(out, HasSubstr("\n                ({3:-Mat01}  2. g4 Qh4# $19)\n"));
  // The variation of the game suggests 2.e4, searched on its own.
  EXPECT_THAT(out, ::testing::ContainsRegex("\n                \\(\\{suggested 3:[-+][0-9.]+\\} e4 [^\n]*\\$1[0-9]\\)\n"));
  // The annotation of 2.g4 has broken the move line, so black's reply is printed with its number
  // again and dots in place of white's move.
  EXPECT_THAT(out, HasSubstr("\n  2.     ...    Qh4#\n"));
}

TEST_F(Annotation, AGameShowsOnlyItsOwnTags) {
  // The second game names neither site, date, round nor ratings: its
  // header shows the defaults, not the first game's values.
  const std::string pgn = (dir_ / "tags.pgn").string();
  // The stream is a temporary, destroyed at the end of this statement. The file is therefore
  // flushed and closed before the tool opens it.
  std::ofstream(pgn) << "[Event \"A\"]\n[Site \"Riga\"]\n[Date \"2024.01.02\"]\n[Round \"7\"]\n[White \"Alpha\"]\n"
                        "[WhiteElo \"2100\"]\n[Black \"Beta\"]\n[BlackElo \"2000\"]\n[Result \"1-0\"]\n\n"
                        "1. e4 e5 1-0\n\n"
                        "[Event \"B\"]\n[White \"Gamma\"]\n[Black \"Delta\"]\n[Result \"0-1\"]\n\n"
                        "1. d4 d5 0-1\n";
  // Move 99 lies beyond both one-move games, so the output consists of headers and plain move
  // lines.
  Run("annotate " + pgn + " w 99 0.5 30");
  const std::string out = FileText(pgn + ".can");
  EXPECT_THAT(out, HasSubstr("[Event \"A\"]\n[Site \"Riga\"]\n[Date \"2024.01.02\"]\n[Round \"7\"]\n"
                             "[White \"Alpha\"]\n[WhiteElo \"2100\"]\n[Black \"Beta\"]\n[BlackElo \"2000\"]\n"));
  EXPECT_THAT(out, HasSubstr("\n       1-0 \n[Event \"B\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
                             "[White \"Gamma\"]\n[WhiteElo \"\"]\n[Black \"Delta\"]\n[BlackElo \"\"]\n"
                             "[Result \"0-1\"]\n"));
  EXPECT_THAT(out, EndsWith("  1.      d4      d5\n\n       0-1 \n"));
}

TEST_F(Annotation, NegativeMarginAnnotatesEveryMoveInTheRange) {
  const std::string pgn = Copy("two_games.pgn");
  // With a negative margin even the best move counts as too weak by the comparison of played score
  // plus margin against best score: at +20 for both, 20 - 100 is below 20.
  Run("annotate " + pgn + " w 1-2 -1 30");
  const std::string out = FileText(pgn + ".can");
  EXPECT_THAT(out, HasSubstr("{using a scoring margin of -1.00 pawns.}\n"));
  std::vector<std::string> moves;
  // The blocks come in the order of the file, so the expected list has the first game's moves and
  // then the second's.
  for (const Block& block : Blocks(out)) moves.push_back(block.move_line);
  // The best move of its position, 1.e4 too; moves 3 and 4 lie outside.
  EXPECT_THAT(moves, ::testing::ElementsAre("  1.      e4", "  2.     Qh5", "  1.      f3", "  2.      g4"));
  // White and black share a line where no annotation comes between them, which shows that these
  // moves were passed over.
  EXPECT_THAT(out, HasSubstr("  3.     Bc4     Nf6\n  4.   Qxf7#\n"));
}

TEST_F(Annotation, SearchesOfAlternativesStopOnceThePlayedMoveIsFoundWithinTheMargin) {
  // Black's second moves, 2...Nc6 and 2...Qh4#, are the best moves found:
  // the first search finds the played move, and with a margin no
  // alternative is searched after it. A negative count never stops early.
  const std::string pgn = Copy("two_games.pgn");
  const std::string searches = "Searching all legal moves.";
  // One black move in each of the two games and one search for each: 2.
  EXPECT_EQ(Count(Run("annotate " + pgn + " b 2-2 0.5 30 3"), searches), 2u);
  // The count of three is used up for each move: 2 moves times 3 searches makes 6.
  EXPECT_EQ(Count(Run("annotate " + pgn + " b 2-2 0.5 30 -3"), searches), 6u);
  const std::string out = Run("annotate " + pgn + " b 2-2 0.5 30 3");
  EXPECT_THAT(out, Not(HasSubstr("Searching only the move played in game.")));
}

TEST_F(Annotation, PlayerModeFollowsThePlayerToEitherColour) {
  const std::string pgn = Copy("two_games.pgn");
  // A name in the place of the colour selects the player; the range leaves only the first move of
  // each game.
  Run("annotate " + pgn + " Alpha 1-1 -1 30");
  const std::string out = FileText(pgn + ".can");
  EXPECT_EQ(Count(out, "{annotating for player Alpha}\n"), 2u);
  std::vector<std::string> moves;
  // The block under 2.g4 holds only a suggestion and so has no scores. Dropping such blocks leaves
  // the moves that were annotated for themselves.
  for (const Block& block : Blocks(out))
    if (!block.scores.empty()) moves.push_back(block.move_line);
  // White in the first game, black in the second. The suggestion of the
  // game's variation is searched whoever moves.
  EXPECT_THAT(moves, ::testing::ElementsAre("  1.      e4", "  1.      f3      e5"));
  EXPECT_THAT(out, HasSubstr("  2.      g4\n                ({suggested 3:"));
}

TEST_F(Annotation, HtmlIsOneDocumentWithBoardDiagrams) {
  const std::string pgn = Copy("two_games.pgn");
  Run("annotateh " + pgn + " w 1-999 0.5 30");
  const std::string out = FileText(pgn + ".html");
  EXPECT_THAT(out, StartsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n"
                              "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n"
                              "<HTML>\n<HEAD><TITLE>" + pgn + ".html</TITLE>\n"));
  EXPECT_THAT(out, HasSubstr("</HEAD>\n<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n"
                             "[Event \"Club match\"]<br>\n"));
  EXPECT_THAT(out, HasSubstr("{search time limit is 30.00}<br>\n<br>\n"));
  // The two games share one document, so the frame must be opened and closed once, not once for
  // each game.
  EXPECT_EQ(Count(out, "<HTML>"), 1u);
  EXPECT_EQ(Count(out, "</HTML>"), 1u);
  EXPECT_THAT(out, EndsWith("\n       0-1 <br>\n<br>\n</BODY>\n</HTML>\n"));
  // 1.f3 is annotated: the diagram shows the start position, white to move.
  EXPECT_THAT(out, HasSubstr("  1.      f3<br>\n<br>\n<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n<TR>\n"
                             "<TD><IMG ALT=\"*R\" SRC=\"bitmaps/wbr.gif\"></TD>\n"
                             "<TD><IMG ALT=\"*N\" SRC=\"bitmaps/bbn.gif\"></TD>\n"));
  // In an image name the first letter is the colour of the square, followed by the piece, or by
  // "sq" on an empty square. This row starts with an empty light square, as the sixth and fourth
  // ranks do at a6 and a4.
  EXPECT_THAT(out, HasSubstr("<TR>\n<TD><IMG ALT=\" \" SRC=\"bitmaps/wsq.gif\"></TD>\n"));
  // a1 is a dark square with a white rook.
  EXPECT_THAT(out, HasSubstr("<TR>\n<TD><IMG ALT=\"R\" SRC=\"bitmaps/bwr.gif\"></TD>\n"
                             "<TD><IMG ALT=\"N\" SRC=\"bitmaps/wwn.gif\"></TD>\n"));
  EXPECT_THAT(out, HasSubstr("</TR>\n\n</TABLE>\n<H2>White to move.</H2>\n<BR>\n                ({3:"));
  // HTML shows the readable symbol "-+" where the PGN output has $19 for the same score.
  EXPECT_THAT(out, HasSubstr("Qh4# -+)<br>\n"));
}

TEST_F(Annotation, LatexIsOneDocumentWithItsPrologue) {
  const std::string pgn = Copy("two_games.pgn");
  Run("annotatet " + pgn + " w 1-999 0.5 30");
  const std::string out = FileText(pgn + ".tex");
  EXPECT_THAT(out, StartsWith("\\documentclass[12pt,twocolumn]{article}\n"
                              "% This is a LaTeX file generated by Tamrik \n"
                              "% You must have the \"chess12\" package to typeset this file.\n\n"
                              "\\usepackage{times}\n\\usepackage{a4wide}\n\\usepackage{chess}\n"
                              "\\usepackage{bdfchess}\n\\usepackage[T1]{fontenc}\n\n"
                              "\\setlength{\\columnsep}{7mm}\n\\setlength{\\parindent}{0pt}\n\n"
                              "% Macros for variations and diagrams:\n"
                              "\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%\n"
                              "\\newcommand{\\commentator}{#2}\\begin{chess}}%\n"
                              "{\\end{chess}\\finito{\\result}{\\commentator}}\n"
                              "\\newenvironment{variation}{[\\begingroup\\rm\\ignorespaces}%\n"
                              "{\\endgroup]\\ignorespaces\\newline}\n"
                              "\\newcommand{\\finito}[2]{{\\bf\\hfill#1\\hfill[#2]\\par}}\n"
                              "\\setlength{\\parindent}{0pt}\n"
                              "\\newenvironment{diagram}{\\begin{nochess}}{$$\\showboard$$\\end{nochess}}\n"
                              "\n\n\\begin{document}\n\n"
                              "\\textbf{\\sc Alpha  -- Beta }\\\\\n{\\em Riga, 2024.01.02}\\\\\n"
                              "{\\small Club match, Round: 1}\\\\\n\\begin{mainline}{1-0}{Tamrik v23.1 ZW}\n"));
  // One document holds both games, while each game has a main line environment of its own, closed
  // before the next begins.
  EXPECT_EQ(Count(out, "\\begin{document}"), 1u);
  EXPECT_EQ(Count(out, "\\end{document}"), 1u);
  EXPECT_EQ(Count(out, "\\end{mainline}\n"), 2u);
  // Here the notes on colour, margin and time follow the moves of a game; in the other two outputs
  // they stand in its header.
  EXPECT_THAT(out, EndsWith("search time limit is 30.00\\\\\n } \\end{flushright}\n\n\\end{document}\n"));
  // The board is drawn from the eighth rank down, with capitals for white and "*" for empty dark
  // squares. The sixth rank starts with a space because a6 is light, the fifth with "*" because a5
  // is dark.
  EXPECT_THAT(out, HasSubstr("  1.      f3\\\\\n\\begin{diagram}\n\\board\n   {rnbqkbnr}\n   {pppppppp}\n"
                             "   { * * * *}\n   {* * * * }\n   { * * * *}\n   {* * * * }\n   {PPPPPPPP}\n"
                             "   {RNBQKBNR}\n\\end{diagram}\n\\begin{center} \\begin{nochess}\n  {\\small White to move.\n"
                             "}\n \\end{nochess}\\end{center} \n\n\n   \\begin{variation}\\{3:"));
  EXPECT_THAT(out, HasSubstr(" 2. g4 Qh4# \\bdecisive\n   \\end{variation}\n"));
  EXPECT_THAT(out, HasSubstr("\\begin{flushright}{\\small annotating only white moves.\\\\\n"
                             "using a scoring margin of +0.50 pawns.\\\\\n"));
}

TEST_F(Annotation, TheGamesTextsCannotInjectMarkupOrCommands) {
  const std::string pgn = Copy("markup.pgn");
  // The wide margin of nine pawns keeps the focus on the headers, where the texts of the game's
  // tags end up.
  Run("annotateh " + pgn + " w 1 9 30");
  const std::string html = FileText(pgn + ".html");
  EXPECT_THAT(html, HasSubstr("[White \"Alpha &amp; &lt;b&gt;Omega&lt;/b&gt;\"]<br>\n"));
  EXPECT_THAT(html, HasSubstr("[Event \"Cup &amp; &lt;i&gt;open&lt;/i&gt;\"]<br>\n"));
  EXPECT_THAT(html, HasSubstr("[Black \"O&#39;Neil\"]<br>\n"));
  // The tool's own "<br>" does not match this, since the ">" must follow the b directly. A hit
  // could only come from the player's name.
  EXPECT_THAT(html, Not(HasSubstr("<b>")));

  Run("annotatet " + pgn + " w 1 9 30");
  const std::string tex = FileText(pgn + ".tex");
  // Angle brackets have no special meaning in LaTeX text and stay as they are; the ampersand
  // separates table columns and needs its backslash.
  EXPECT_THAT(tex, HasSubstr("\\textbf{\\sc Alpha \\& <b>Omega</b>  -- O'Neil }\\\\\n"));
  EXPECT_THAT(tex, HasSubstr("{\\em 50\\% \\$ \\#1 \\_x\\_ \\{y\\} \\textasciitilde{} \\textasciicircum{} "
                             "\\textbackslash{} here, ????.??.??}\\\\\n"));
}

TEST(AnnotationEscapes, EachSpecialCharacter) {
  struct Case {
    const char* text;
    const char* html;
    const char* latex;
  } cases[] = {
      {"plain 1-0", "plain 1-0", "plain 1-0"},
      {"a&b", "a&amp;b", "a\\&b"},
      {"<x>", "&lt;x&gt;", "<x>"},
      {"\"q\" 'r'", "&quot;q&quot; &#39;r&#39;", "\"q\" 'r'"},
      {"\\input{x}", "\\input{x}", "\\textbackslash{}input\\{x\\}"},
      {"$#_%^~", "$#_%^~", "\\$\\#\\_\\%\\textasciicircum{}\\textasciitilde{}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeHtml(c.text), c.html) << c.text;
    // The replacement for a backslash contains braces itself, and these must not be escaped in
    // turn. The case "\input{x}" would catch an escape done in several passes over the text.
    EXPECT_EQ(EscapeLatex(c.text), c.latex) << c.text;
  }
  // Within a quoted PGN tag value a quote and a backslash each get a backslash in front, so that
  // the value does not end early.
  EXPECT_EQ(EscapePgnTag("say \"hi\" \\o/"), "say \\\"hi\\\" \\\\o/");
}

// The cases sit on both sides of each limit: 30 is still equal and 31 better, 70 better and 71 the
// upper hand, 150 the upper hand and 151 decisive. The negative scores mirror them for black.
TEST(AnnotationSymbols, BoundariesFromWhitesView) {
  struct Case {
    int white_score;
    const char* nag;
    const char* text;
    const char* latex;
  } cases[] = {
      {151, "$18", "+-", "\\wdecisive"},   {150, "$16", "+/-", "\\wupperhand"}, {71, "$16", "+/-", "\\wupperhand"},
      {70, "$14", "+=", "\\wbetter"},      {31, "$14", "+=", "\\wbetter"},      {30, "$10", "=", "\\equal"},
      {-30, "$10", "=", "\\equal"},        {-31, "$15", "=+", "\\bbetter"},     {-70, "$15", "=+", "\\bbetter"},
      {-71, "$17", "-/+", "\\bupperhand"}, {-150, "$17", "-/+", "\\bupperhand"}, {-151, "$19", "-+", "\\bdecisive"},
  };
  for (const Case& c : cases) {
    // The last two arguments choose the form: both 0 for the PGN code, the first set for plain
    // text, the second set for a LaTeX macro.
    EXPECT_STREQ(AnnotationSymbol(c.white_score, kWhite, 0, 0), c.nag) << c.white_score;
    EXPECT_STREQ(AnnotationSymbol(c.white_score, kWhite, 1, 0), c.text) << c.white_score;
    EXPECT_STREQ(AnnotationSymbol(c.white_score, kWhite, 0, 1), c.latex) << c.white_score;
    // The same judgement from black's side of the score.
    EXPECT_STREQ(AnnotationSymbol(-c.white_score, kBlack, 0, 0), c.nag) << c.white_score;
  }
}

TEST_F(Annotation, VariationTextNumbersItsMovesAndLeavesThePosition) {
  side_to_move = SetUpFen(block_.get(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  // A snapshot for the last check: rendering must leave the board as it found it.
  const BoardState before = block_->position;
  game_move_number = 1;
  VariationRecord line{};
  // Squares are numbered from a1 = 0 along the ranks, so e7 is 6 * 8 + 4 = 52 and e5 is 4 * 8 + 4
  // = 36. The moves of the line start at index 1, and pathl is the index of the last one.
  line.line_moves[1] = int(MakeMove(52, 36, kPawn));  // e5
  line.line_moves[2] = int(MakeMove(6, 21, kKnight));  // Nf3
  line.line_moves[3] = int(MakeMove(57, 42, kKnight)); // Nc6
  line.pathl = 3;
  verbosity_mask = kDefaultVerbosity;
  // Black moves first, so the text opens with the current number and dots; the number goes up to 2
  // with white's move.
  EXPECT_STREQ(RenderVariationText(block_.get(), kBlack, &line), " 1. ... e5 2. Nf3 Nc6");
  verbosity_mask = kDefaultVerbosity & ~kShowMoveNumbers;
  EXPECT_STREQ(RenderVariationText(block_.get(), kBlack, &line), " e5 Nf3 Nc6");
  EXPECT_TRUE(SamePosition(block_->position, before));
}

TEST_F(Annotation, EveryEndRestoresTheSettings) {
  const std::string pgn = Copy("two_games.pgn");
  // The output field separates two kinds of end. Bad arguments or a missing input stop the tool
  // before it creates a file; an unknown colour or player stops it after the first header is
  // written.
  struct Case {
    std::string line;
    std::string message;
    std::string output;   // "" when none may be written
  } cases[] = {
      {"annotate " + pgn + " w 1 0.5", "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n", ""},
      {"annotate " + (dir_ / "absent.pgn").string() + " w 1 0.5 30",
       "unable to open " + (dir_ / "absent.pgn").string() + " for input\n", ""},
      {"annotateh " + pgn + " x 1 0.5 30", "invalid color specification, retry\n", pgn + ".html"},
      {"annotate " + pgn + " Nobody 1 0.5 30", "Player name doesn't match any PGN name tag, retry\n", pgn + ".can"},
      {"annotatet " + pgn + " x 1 0.5 30", "invalid color specification, retry\n", pgn + ".tex"},
      // Numbers past what the tool can count with are refused before any
      // file is written.
      {"annotate " + pgn + " w 1-5 1e9 1 1", "ERROR.  annotate margin must be from -300 to 300; \"1e9\" refused.\n", ""},
      {"annotate " + pgn + " w 1-5 -301 1 1", "ERROR.  annotate margin must be from -300 to 300; \"-301\" refused.\n", ""},
      {"annotate " + pgn + " w 1-5 0.5 1e9 1", "ERROR.  annotate time must be from 0 to 3.6e+06; \"1e9\" refused.\n", ""},
      {"annotate " + pgn + " w 1-5 0.5 -1 1", "ERROR.  annotate time must be from 0 to 3.6e+06; \"-1\" refused.\n", ""},
      {"annotate " + pgn + " w 1-5 0.5 1 -2147483648",
       "ERROR.  annotate nmoves must be from -448 to 448; \"-2147483648\" refused.\n", ""},
      {"annotate " + pgn + " w 1-99999999999 0.5 1 1",
       "ERROR.  annotate moves must be from -1000000 to 1000000; \"1-99999999999\" refused.\n", ""},
      {"annotate " + pgn + " w -2147483649 0.5 1 1",
       "ERROR.  annotate moves must be from -1000000 to 1000000; \"-2147483649\" refused.\n", ""},
  };
  for (const Case& c : cases) {
    // Outputs of an earlier case are removed, or they could pass for the output of this one.
    std::filesystem::remove(pgn + ".html");
    std::filesystem::remove(pgn + ".can");
    std::filesystem::remove(pgn + ".tex");
    depth_limit = kDepth;
    draw_swindle_option = 1;
    // An arbitrary value that shows how far the tool got: it is still there after an early refusal
    // and is 0 once an output has been opened.
    fixed_move_time = 777;
    const std::string out = Run(c.line);
    EXPECT_THAT(out, HasSubstr(c.message)) << c.line;
    EXPECT_EQ(annotating, 0) << c.line;
    EXPECT_EQ(depth_limit, kDepth) << c.line;
    EXPECT_EQ(draw_swindle_option, 1) << c.line;
    EXPECT_EQ(search_active, 0) << c.line;
    if (c.output.empty()) {
      EXPECT_FALSE(std::filesystem::exists(pgn + ".can")) << c.line;
      EXPECT_EQ(fixed_move_time, 777) << c.line;
      continue;
    }
    EXPECT_EQ(fixed_move_time, 0) << c.line;
    // The file was closed whole: the header of the first game is in it,
    // and an HTML document is complete.
    const std::string written = FileText(c.output);
    if (c.output.ends_with(".tex")) {
      // The main line the header began is closed before the document.
      EXPECT_EQ(Count(written, "\\begin{mainline}"), 1u);
      EXPECT_THAT(written, EndsWith("\\begin{mainline}{1-0}{Tamrik v23.1 ZW}\n\\end{mainline}\n\n\n\\end{document}\n"));
      continue;
    }
    EXPECT_THAT(written, HasSubstr("[Annotator \"Tamrik v23.1 ZW\"]")) << c.line;
    if (c.output.ends_with(".html")) {
      EXPECT_THAT(written, EndsWith("</BODY>\n</HTML>\n"));
    }
  }
  // The tool turns pondering off for good.
  EXPECT_EQ(ponder_allowed, 0);
}

TEST_F(Annotation, AnOutputThatCannotBeCreatedStopsBeforeAnySearch) {
  const std::string pgn = Copy("two_games.pgn");
  // A directory in the place of the output file makes opening it for writing fail, whatever rights
  // the user running the test has.
  std::filesystem::create_directory(pgn + ".can");
  const std::string out = Run("annotate " + pgn + " w 1 0.5 30");
  // The whole text is compared, so any line printed by a search would fail the test.
  EXPECT_EQ(out, "unable to open " + pgn + ".can for output\n");
  EXPECT_EQ(annotating, 0);
}

TEST_F(Annotation, TheAnnotatedGamesReadBackAsPgn) {
  if (access(kPgnExtract, X_OK) != 0) GTEST_SKIP() << "pgn-extract is not installed";
  const std::string pgn = Copy("two_games.pgn");
  // Both colours, all moves and a negative margin put as many annotations as possible into the
  // file that the other program has to parse.
  Run("annotate " + pgn + " wb 1-999 -1 30 2");
  std::string said, copy;
  ReplayInPgnExtract(pgn + ".can", &said, &copy);
  EXPECT_EQ(said, "") << said;
  EXPECT_EQ(Count(copy, "[Annotator \"Tamrik v23.1 ZW\"]"), 2u) << copy;
  EXPECT_THAT(copy, HasSubstr("2... Qh4#"));
  // pgn-extract writes a space after the opening brace, so this text comes from its own copy and
  // shows that the comment was read.
  EXPECT_THAT(copy, HasSubstr("{ suggested"));
}

// A game from a set-up position, with black to move at move 2, then a
// game from the initial position: each replays from its own start.
TEST_F(Annotation, SetUpGamesCarryTheirPositionAndMoveNumbers) {
  if (access(kPgnExtract, X_OK) != 0) GTEST_SKIP() << "pgn-extract is not installed";
  const std::string pgn = Copy("set_up.pgn");
  const std::string printed = Run("annotate " + pgn + " wb 1-999 -1 30 1");
  EXPECT_THAT(printed, HasSubstr("Black(2): Qf6\n"));
  EXPECT_THAT(printed, HasSubstr("White(1): d4\n"));
  const std::string annotated = FileText(pgn + ".can");
  EXPECT_THAT(annotated, HasSubstr("[Result \"*\"]\n[SetUp \"1\"]\n"
                                   "[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2\"]\n"));
  EXPECT_THAT(annotated, HasSubstr("  2.     ...     Qf6\n"));
  // The second game begins from the initial position and must not inherit the first game's FEN
  // tag.
  EXPECT_EQ(Count(annotated, "[FEN "), 1u) << annotated;
  std::string said, copy;
  ReplayInPgnExtract(pgn + ".can", &said, &copy);
  EXPECT_EQ(said, "") << said;
  EXPECT_THAT(copy, HasSubstr("2... Qf6"));
  EXPECT_THAT(copy, HasSubstr("3. Nf3"));
  EXPECT_THAT(copy, HasSubstr("1. d4"));
  EXPECT_THAT(copy, HasSubstr("2. c4"));
  // The game record counts from the set-up start: the game-history file
  // holds the last game, from its first slot.
  EXPECT_EQ(game_move_number, 3);
  // An empty string: the position set up for the first game is gone once the second has been read.
  EXPECT_EQ(setup_fen[0], 0);
}

}  // namespace
