/*
 * Turns the screen-saver command line into a run mode and, for the modes that take one, a parent
 * window handle read as a decimal number: "/p 1234" gives Preview with window 1234.
 */
#include <cstdlib>

#include "saver_application.h"

namespace {
const char* SkipProgramName(const char* text) {
  // A quoted program name ends at its closing quote; an unquoted one ends at the first space,
  // which is also skipped.
  if (*text == '"') {
    ++text;
    while (*text != '\0' && *text != '"') ++text;
    if (*text == '"') ++text;
    return text;
  }
  while (*text != '\0' && *text != ' ') ++text;
  if (*text == ' ') ++text;
  return text;
}

// The decimal number after the mode letter: every non-digit is skipped; false when no digit.
bool FindNumber(const char* text, long& number) {
  while (*text != '\0' && (*text < '0' || *text > '9')) ++text;
  if (*text == '\0') return false;
  number = std::atol(text);
  return true;
}

HWND HandleFromNumber(long number) { return reinterpret_cast<HWND>(static_cast<intptr_t>(number)); }
}  // namespace

SaverMode SaverApplication::ReadSaverMode(const char* commandLine) {
  parentWindow = nullptr;
  const char* text = SkipProgramName(commandLine ? commandLine : "");
  while (*text != '\0' && *text != '/' && *text != '-') ++text;
  // No switch at all means Configure.
  if (*text == '\0') return Configure;

  const char letter = text[1];
  // A bare "/" at the end has letter '\0', which falls to the default and runs Full.
  const char* rest = letter != '\0' ? text + 2 : text + 1;
  long number = 0;
  switch (letter) {
    case 'a':
    case 'A':
      if (FindNumber(rest, number)) parentWindow = HandleFromNumber(number);
      return ChangePassword;
    case 'c':
    case 'C':
      parentWindow = FindNumber(rest, number) ? HandleFromNumber(number) : nullptr;
      return Configure;
    case 'p':
    case 'P':
      if (FindNumber(rest, number)) parentWindow = HandleFromNumber(number);
      return Preview;
    case 't':
    case 'T':
      return Test;
    // Any other letter, such as "/s", runs full screen.
    default:
      return Full;
  }
}
