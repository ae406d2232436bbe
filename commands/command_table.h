// The ordered list of command tests that ExecuteCommand walks; the first
// test that matches the typed line selects the command.
#pragma once

struct SearchBlock;

// A handler runs with command_words/word_count holding the split line and
// returns an ExecuteCommand result.
using CommandHandler = int(SearchBlock* block);

enum CommandMatch : unsigned char {
  kMatchAbbreviable,   // the first word equals the command word or begins it
  kMatchWhole,         // the first word equals the command word
  kMatchSecondCreate,  // the second word is exactly "create"
  kMatchFenLine,       // the first word holds 4 or more '/'
};

enum CommandBusy : unsigned char {
  kRunsAnytime,
  kNeedsIdle,                // returns 2 while a search or ponder search runs
  kNeedsIdleOutsideProtocol, // the same, but only outside protocol mode
};

struct CommandEntry {
  const char* word;       // command word; for the special tests the command they run
  CommandMatch match;
  CommandBusy busy;
  // A reference, not a pointer: an entry without a handler would match its
  // word and then do nothing, so such a table must not build.
  CommandHandler& handler;
  const char* excluded;   // a typed word that must not select it, or nullptr
};

extern const CommandEntry command_table[];
extern const int command_table_size;

// The entry the split line in command_words selects, or nullptr.
const CommandEntry* FindCommand();
