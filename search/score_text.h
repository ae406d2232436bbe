// Scores as text, with the mate distances of the search's score scale.
// Each returns a buffer of its own, valid until the same formatter is
// called again on the same thread.
#pragma once

// A score from side's point of view (1 white, 0 black) shown from white's:
// "+0.50", "Mat02"/"-Mat02" (mate in moves), "Mate"/"-Mate", "+infnty".
const char* FormatScore(int score, int side);
// As FormatScore, padded for the columns of the variation lines.
const char* FormatScoreColumn(int score, int side);
