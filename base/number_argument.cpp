/*
 * Parses numeric command arguments and holds them to inclusive bounds, reporting a refusal through
 * EmitMessage. The result is stored only after the check has passed.
 */
#include "base/number_argument.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/messages.h"

long long ReadNumber(const char* text) {
  // strtoll saturates at the 64-bit limits and reports it through errno;
  // the saturated value is what is wanted here.
  errno = 0;
  return std::strtoll(text, nullptr, 10);
}

bool ReadNumberInRange(const char* text, long long low, long long high, const char* what, long long* value) {
  // Text without digits reads as 0, so it passes when the range includes 0. An overlong number
  // saturates, so it fails any narrower bound.
  const long long number = ReadNumber(text);
  if (number < low || number > high) {
    EmitMessage(kAlwaysShow, "ERROR.  %s must be from %lld to %lld; \"%s\" refused.\n", what, low, high, text);
    return false;
  }
  *value = number;
  return true;
}

bool ReadDecimalInRange(const char* text, double low, double high, const char* what, double* value) {
  const double number = std::strtod(text, nullptr);
  // strtod accepts "nan", which compares false with both bounds; isfinite is what refuses it.
  if (!std::isfinite(number) || number < low || number > high) {
    EmitMessage(kAlwaysShow, "ERROR.  %s must be from %g to %g; \"%s\" refused.\n", what, low, high, text);
    return false;
  }
  *value = number;
  return true;
}
