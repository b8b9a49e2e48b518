/*
 * Writes a truncated log file framed by start and finish lines. WriteLine and Close do nothing
 * until Open succeeds, and each write is flushed at once.
 */
#include "log_file.h"

void LogFile::Open(const char* fileName) {
  if (!enabled) return;
  open = false;
  if (stream_.is_open()) stream_.close();
  stream_.clear();
  stream_.open(fileName, std::ios::out | std::ios::trunc);
  if (!stream_.is_open()) return;
  stream_ << "Log started" << '\n' << '\n';
  stream_.flush();
  open = true;
}

void LogFile::WriteLine(const char* text) {
  if (!enabled || !open) return;
  stream_ << (text ? text : "") << '\n';
  stream_.flush();
}

void LogFile::Close() {
  if (!enabled || !open) return;
  stream_ << '\n' << "Log finished" << '\n';
  stream_.flush();
  stream_.close();
  open = false;
}
