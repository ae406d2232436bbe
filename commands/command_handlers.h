// The command handlers the command table points at, grouped by the file
// that holds them. Each reads command_words/word_count and returns an
// ExecuteCommand result.
#pragma once

struct SearchBlock;

// Prints "usage:  <text>" on standard output and returns the handled
// result, so that a handler can end with it.
int PrintUsage(const char* text);

// commands_protocol.cpp
int CommandEnd(SearchBlock* block);        // "end", "quit"
int CommandExit(SearchBlock* block);       // "exit"
int CommandMoveNow(SearchBlock* block);    // "?"

// commands_position.cpp
int CommandSetboard(SearchBlock* block);   // "setboard"
int CommandFenLine(SearchBlock* block);    // a bare FEN line
int CommandEdit(SearchBlock* block);       // "edit"
int CommandLoad(SearchBlock* block);       // "load"
int CommandWild(SearchBlock* block);       // "wild"
int CommandFlip(SearchBlock* block);       // "flip"
int CommandFlop(SearchBlock* block);       // "flop"

// commands_game.cpp
int CommandNew(SearchBlock* block);         // "new"
int CommandWhite(SearchBlock* block);       // "white"
int CommandBlack(SearchBlock* block);       // "black"
int CommandGo(SearchBlock* block);          // "go", "move"
int CommandForce(SearchBlock* block);       // "force"
int CommandUndo(SearchBlock* block);        // "undo"
int CommandRemove(SearchBlock* block);      // "remove"
int CommandReset(SearchBlock* block);       // "reset"
int CommandSearch(SearchBlock* block);      // "search"
int CommandMoveNumber(SearchBlock* block);  // "mn"

// commands_tools.cpp
int CommandAnalyze(SearchBlock* block);    // "analyze"
int CommandAnnotate(SearchBlock* block);   // "annotate", "annotateh", "annotatet"
int CommandBench(SearchBlock* block);      // "bench"
int CommandBenchLess1(SearchBlock* block); // "bench1", "bench-1"
int CommandBenchLess2(SearchBlock* block); // "bench2", "bench-2"
int CommandBenchMore1(SearchBlock* block); // "bench+1"
int CommandBenchMore2(SearchBlock* block); // "bench+2"
int CommandPerft(SearchBlock* block);      // "perft"
int CommandPerf(SearchBlock* block);       // "perf"
int CommandBook(SearchBlock* block);       // "book", "<name> create"
int CommandEvtest(SearchBlock* block);     // "evtest"
int CommandTest(SearchBlock* block);       // "test"

// commands_time.cpp
int CommandLevel(SearchBlock* block);      // "level"
int CommandTime(SearchBlock* block);       // "time"
int CommandOtime(SearchBlock* block);      // "otime"
int CommandTimeleft(SearchBlock* block);   // "timeleft"
int CommandSettc(SearchBlock* block);      // "settc"
int CommandClock(SearchBlock* block);      // "clock"
int CommandSt(SearchBlock* block);         // "st"
int CommandSd(SearchBlock* block);         // "sd"
int CommandDepth(SearchBlock* block);      // "depth"
int CommandSn(SearchBlock* block);         // "sn"
int CommandOperator(SearchBlock* block);   // "operator"
int CommandSurplus(SearchBlock* block);    // "surplus"
int CommandTimebook(SearchBlock* block);   // "timebook"
int CommandUsage(SearchBlock* block);      // "usage"
int CommandHard(SearchBlock* block);       // "hard"
int CommandEasy(SearchBlock* block);       // "easy"
int CommandFlag(SearchBlock* block);       // "flag"
int CommandPonder(SearchBlock* block);     // "ponder"
int CommandTt(SearchBlock* block);         // "tt"

// commands_xboard.cpp
int CommandXboard(SearchBlock* block);             // "xboard", "winboard"
int CommandProtover(SearchBlock* block);           // "protover"
int CommandPing(SearchBlock* block);               // "ping"
int CommandPost(SearchBlock* block);               // "post"
int CommandNopost(SearchBlock* block);             // "nopost"
int CommandPlayother(SearchBlock* block);          // "playother"
int CommandAccepted(SearchBlock* block);           // "accepted"
int CommandRejected(SearchBlock* block);           // "rejected"
int CommandStatus(SearchBlock* block);             // "."
int CommandIgnoredInProtocol(SearchBlock* block);  // "beep", "bogus", "random"
int CommandBk(SearchBlock* block);                 // "bk"
int CommandVariant(SearchBlock* block);            // "variant"
int CommandIgnored(SearchBlock* block);            // "echo", "title", "eot"
int CommandScale(SearchBlock* block);              // "scale"
int CommandBatch(SearchBlock* block);              // "batch"
int CommandInput(SearchBlock* block);              // "input"

// commands_display.cpp
int CommandDisplay(SearchBlock* block);    // "display"
int CommandOutput(SearchBlock* block);     // "output"
int CommandLinelength(SearchBlock* block); // "linelength"
int CommandNoise(SearchBlock* block);      // "noise"
int CommandShow(SearchBlock* block);       // "show"
int CommandTrace(SearchBlock* block);      // "trace"
int CommandHint(SearchBlock* block);       // "hint"
int CommandDebug(SearchBlock* block);      // "debug"
int CommandAlarm(SearchBlock* block);      // "alarm"
int CommandSpeech(SearchBlock* block);     // "speech"

// commands_help.cpp
int CommandHelp(SearchBlock* block);       // "help"

// commands_info.cpp
int CommandInfo(SearchBlock* block);       // "info"

// commands_log.cpp
int CommandLog(SearchBlock* block);        // "log"

// commands_record.cpp
int CommandHistory(SearchBlock* block);    // "history"
int CommandPgn(SearchBlock* block);        // "pgn"
int CommandTags(SearchBlock* block);       // "tags"
int CommandSavegame(SearchBlock* block);   // "savegame"
int CommandSavepos(SearchBlock* block);    // "savepos"

// commands_read.cpp
int CommandRead(SearchBlock* block);       // "read"
int CommandReada(SearchBlock* block);      // "reada"

// commands_result.cpp
int CommandResult(SearchBlock* block);     // "result"
int CommandResign(SearchBlock* block);     // "resign"
int CommandDraw(SearchBlock* block);       // "draw"

// commands_score.cpp
int CommandScore(SearchBlock* block);      // "score"

// commands_threads.cpp
int CommandThreads(SearchBlock* block);   // "mt", "smpmt"
int CommandSmpGroup(SearchBlock* block);  // "smpgroup"
int CommandSmpRoot(SearchBlock* block);   // "smproot"
int CommandSmpSn(SearchBlock* block);     // "smpsn"
int CommandSmpNice(SearchBlock* block);   // "smpnice"

// commands_memory.cpp
int CommandHash(SearchBlock* block);      // "hash"
int CommandHashp(SearchBlock* block);     // "hashp"
int CommandAdaptive(SearchBlock* block);  // "adaptive"

// commands_paths.cpp
int CommandBookpath(SearchBlock* block);  // "bookpath"
int CommandLogpath(SearchBlock* block);   // "logpath"
int CommandTbpath(SearchBlock* block);    // "tbpath"

// commands_personality.cpp
int CommandPersonality(SearchBlock* block);  // "personality"

// commands_opponent.cpp
int CommandName(SearchBlock* block);      // "name"
int CommandList(SearchBlock* block);      // "list"
int CommandComputer(SearchBlock* block);  // "computer"
int CommandRating(SearchBlock* block);    // "rating"
int CommandMode(SearchBlock* block);      // "mode"

// commands_book_choice.cpp
int CommandBookw(SearchBlock* block);     // "bookw"
int CommandLearn(SearchBlock* block);     // "learn"

// commands_server.cpp
int CommandKibitz(SearchBlock* block);    // "kibitz"
int CommandWhisper(SearchBlock* block);   // "whisper"
int CommandChannel(SearchBlock* block);   // "channel"
int CommandSwindle(SearchBlock* block);   // "swindle"

// commands_tablebases.cpp
int CommandEgtb(SearchBlock* block);      // "egtb"
int CommandCache(SearchBlock* block);     // "cache"
