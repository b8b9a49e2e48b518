/*
 * Tests LogFile. While disabled it creates no file. When enabled, Open truncates the file and
 * writes a header, each WriteLine adds a CRLF-ended line, and Close writes a footer. Writing after
 * Close, or after an Open that failed, does nothing.
 */
#include <gtest/gtest.h>

#include "log_file.h"
#include "test_files.h"

namespace {
TEST(LogFile, WritesNothingWhileDisabled) {
  const std::string folder = MakeTempFolder("log_disabled");
  const std::string path = folder + "\\Saver_Log.txt";
  LogFile log;
  log.enabled = false;
  log.Open(path.c_str());
  log.WriteLine("Map loaded!");
  log.Close();
  EXPECT_FALSE(log.open);
  EXPECT_FALSE(FileExists(path));
}

TEST(LogFile, FormatWithCrLfLineEnds) {
  const std::string folder = MakeTempFolder("log_enabled");
  const std::string path = folder + "\\Saver_Log.txt";
  {
    LogFile log;
    log.Open(path.c_str());
    EXPECT_TRUE(log.open);
    log.WriteLine("Map loaded!");
    log.WriteLine("");
    log.Close();
    EXPECT_FALSE(log.open);
    log.WriteLine("after close");  // ignored
  }
  // The header is "Log started" plus a blank line. "" yields a bare CRLF. The footer is a blank
  // line then "Log finished".
  EXPECT_EQ(ReadWholeFile(path), "Log started\r\n\r\nMap loaded!\r\n\r\n\r\nLog finished\r\n");
}

TEST(LogFile, OpeningTruncatesAnEarlierLog) {
  const std::string folder = MakeTempFolder("log_truncate");
  const std::string path = folder + "\\Config_Log.txt";
  {
    LogFile first;
    first.Open(path.c_str());
    first.WriteLine("a long line from the previous run");
    first.Close();
  }
  LogFile second;
  second.Open(path.c_str());
  second.Close();
  // Only header and footer remain, so the longer earlier line was truncated rather than
  // overwritten in place.
  EXPECT_EQ(ReadWholeFile(path), "Log started\r\n\r\n\r\nLog finished\r\n");
}

TEST(LogFile, UnopenableFileLeavesItClosed) {
  LogFile log;
  log.Open("Z:\\no\\such\\folder\\log.txt");
  EXPECT_FALSE(log.open);
  log.WriteLine("ignored");
  log.Close();
}
}  // namespace
