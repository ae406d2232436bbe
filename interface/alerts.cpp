#include "interface/alerts.h"

#include <cstdio>
#include <cstdlib>

#include "interface/engine_state.h"

char alarm_bell = 7;
char speech_enabled;

void RingAlarmBell() {
  // A byte outside any line would corrupt the protocol stream.
  if (!alarm_bell || protocol_mode) return;
  std::putchar(alarm_bell);
  std::fflush(stdout);
}

void Speak(const char* text) {
  if (!speech_enabled) return;
  char command[128];
  std::snprintf(command, sizeof command, "./speak %s", text);
  // The speaker's outcome changes nothing in the game.
  [[maybe_unused]] const int status = std::system(command);
}
