/*
 * Feeds each screen-saver command line in the table to SaverApplication::ReadSaverMode and checks
 * both the mode it returns and the parent window handle it leaves behind. The cases cover slash
 * and dash switches, upper and lower case, and numbers after a colon, a blank or nothing.
 */
#include <gtest/gtest.h>

#include "saver_application.h"

namespace {
struct CommandLineCase {
  const char* commandLine;
  SaverMode mode;
  intptr_t parent;  // 0: no parent window
};

// Program names as Windows passes them: quoted (blanks and dashes inside are skipped whole)
// and unquoted (skipped only up to the first blank).
const CommandLineCase kCases[] = {
    {"\"C:\\Saver\\Orvanta 3D Halden.scr\"", Configure, 0},
    {"saver.scr", Configure, 0},
    {"saver.scr /c", Configure, 0},
    {"saver.scr /c:1234", Configure, 1234},
    {"saver.scr /p 4567", Preview, 4567},
    {"saver.scr /P4567", Preview, 4567},
    {"saver.scr /t", Test, 0},
    {"saver.scr /t 99", Test, 0},
    {"saver.scr /a 99", ChangePassword, 99},
    {"saver.scr /A", ChangePassword, 0},
    {"saver.scr /s", Full, 0},
    {"saver.scr -S", Full, 0},
    {"saver.scr /x", Full, 0},
    {"saver.scr /", Full, 0},
    {"\"C:\\My-Savers\\a-b\\Orvanta 3D.scr\" /p 77", Preview, 77},
    {"\"C:\\My-Savers\\a-b\\Orvanta 3D.scr\" -c", Configure, 0},
    {"C:\\Program Files\\a-b\\s.scr /p 5", Full, 0},
    {"\"unterminated quote /p 5", Configure, 0},
    {"", Configure, 0},
};

class ReadSaverModeTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ReadSaverModeTest, ModeAndParentWindow) {
  // One application serves every case. Setting parentWindow to 0x5555 first proves that
  // ReadSaverMode writes 0 itself when no parent is given, rather than the expected 0 coming from
  // an earlier case.
  static SaverApplication application;
  const CommandLineCase& c = GetParam();
  application.parentWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5555));
  EXPECT_EQ(application.ReadSaverMode(c.commandLine), c.mode) << c.commandLine;
  EXPECT_EQ(reinterpret_cast<intptr_t>(application.parentWindow), c.parent) << c.commandLine;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ReadSaverModeTest, ::testing::ValuesIn(kCases));
}  // namespace
