// The alarm bell and the spoken output that accompany the program's moves
// and results.
#pragma once

// Character sent after the program's move; 0 = none ("alarm").
extern char alarm_bell;
// Moves and results are also spoken ("speech").
extern char speech_enabled;

// Sends alarm_bell to standard output when it is set, never in protocol
// mode.
void RingAlarmBell();
// With speech on, runs "./speak " followed by text. Callers pass only
// fixed words and the program's own move texts, never typed input.
void Speak(const char* text);
