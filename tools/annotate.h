// Game annotation: every move of the games of a PGN file that the chosen
// colour or player made is searched again, with the best alternatives;
// the games are written with the evaluations and better lines as PGN
// (".can"), HTML with board diagrams (".html") or LaTeX (".tex").
// annotating (interface/game_state.h) is set while it runs.
#pragma once

// Reads its arguments from command_words: the command ("annotate",
// "annotateh" for HTML, "annotatet" for LaTeX), the PGN file, the colour
// ("w", "b", "wb", "bw") or a player's name, the move range ("10",
// "10-20"), the margin in pawns, the search time in seconds and
// optionally the number of moves to search (1 by default).
void RunAnnotation();
