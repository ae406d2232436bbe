// Board editing: the "edit" command's own input loop, which places and
// removes men on the game position and then rebuilds it.
#pragma once

// Reads edit lines from the command source until "end" or "." (or the
// end of input), then infers the castling rights from the board and
// rebuilds block 0; an implausible result gives the initial position.
void RunEditMode();
