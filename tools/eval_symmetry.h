// The evaluation symmetry test: every position of a FEN file is scored as
// it stands, mirrored left to right and with the colours reversed; a
// position whose four scores differ is reported.
#pragma once

// Lines hold FEN words, optionally "id" and a name from the third word on;
// a line "end" stops. Castling rights are left out of the comparison.
void CheckScoreSymmetry(const char* file_name);
