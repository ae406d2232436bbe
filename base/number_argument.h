// Numbers given as command arguments: read in 64 bits, so that no typed
// value wraps, and held to the range the command can use.
#pragma once

// The decimal number at the start of text (after blanks, with a sign),
// held to the 64-bit range; text that is no number gives 0.
long long ReadNumber(const char* text);

// Reads text as a number within [low, high] into *value and returns true.
// Outside the range it prints "ERROR.  <what> must be from <low> to
// <high>; "<text>" refused." (always shown), leaves *value alone and
// returns false.
bool ReadNumberInRange(const char* text, long long low, long long high, const char* what, long long* value);
// The same for a decimal number (the "st" seconds).
bool ReadDecimalInRange(const char* text, double low, double high, const char* what, double* value);
