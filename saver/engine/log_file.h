#pragma once
#include <fstream>

// The plain text log. It writes only while both enabled and open; the file lies in the
// current directory and each line end is stored as CR LF (text mode).
class LogFile {
 public:
  LogFile() = default;
  ~LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void Open(const char* fileName);
  void WriteLine(const char* text);
  void Close();

  bool enabled = true;
  bool open = false;

 private:
  std::ofstream stream_;
};
