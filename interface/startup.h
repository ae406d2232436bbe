// Start-up: the paths and the version, the one-time initialisation, the
// run from the command line to the game loop, and the reset for a new
// game.
#pragma once

constexpr int kPathSize = 128;
extern char book_dir[kPathSize];
extern char log_dir[kPathSize];
extern char tablebase_dir[kPathSize];

// Copies a path into a path setting, cut so the buffer stays terminated.
void SetPathSetting(char* setting, const char* value);

extern const char* const version_text;   // "23.1 ZW"
constexpr int kMajorVersion = 23;

// One-time initialisation between the two configuration passes.
void InitEngineState();
// Start-up from the command line to the game loop; never returns.
int RunEngine(int argc, char** argv);
// 1: record the settings every new game restores; 0: start a new game.
void StartFreshGame(int save_only);
