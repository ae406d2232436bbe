// Loading personality files. A personality file is a list of command
// lines, so loading one runs its lines; its last line "exit" must end that
// file only, not the command source of whoever loaded it.
#pragma once

// Personality files being loaded, one inside the other; 0 outside a load.
extern int personality_load_depth;
// Set by "exit" while a personality file is loaded: its loader reads no
// further line of that file.
extern int personality_file_exit;
