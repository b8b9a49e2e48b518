#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "message_pump.h"
#include "registry_keys.h"
#include "saver_application.h"

// Clears the saver's per-user and per-machine keys (settings and cars) on entry and exit.
class CleanRegistry {
 public:
  CleanRegistry();
  ~CleanRegistry();
  static void Clear();
};

// Watches for message boxes of this process on a thread of its own, records their caption and
// text and closes them with OK, so that code which shows one can run inside a test.
class MessageBoxCloser {
 public:
  struct Box {
    std::string caption;
    std::string text;
  };
  MessageBoxCloser();
  ~MessageBoxCloser();
  std::vector<Box> Boxes();

 private:
  void Watch();
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Box> boxes_;
  std::thread thread_;
};

// A saver application for tests: records the messages passed on to the default procedure and
// counts the shutdowns (StopMusic is the first step of ShutdownSaver).
class RecordingSaver : public SaverApplication {
 public:
  RecordingSaver();
  ~RecordingSaver() override;

  LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void StopMusic() override { ++shutdowns; }

  // Opens a captioned test window (Test mode) and then switches to `runMode`, so that the
  // message handler acts as in that mode without taking the whole screen.
  void OpenWindowAs(SaverMode runMode);
  bool PassedOn(UINT message) const;

  std::vector<UINT> passedOn;
  int shutdowns = 0;
};
