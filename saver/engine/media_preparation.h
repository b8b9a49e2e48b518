// Loading work done ahead on worker threads.
//
// The loading reads its pictures and models from archives, one step after another on the
// saver's one thread, and most of its time goes into decoding those archives and pictures,
// which needs no device. Once a run knows it will load (its windows are open and the device is
// next), every archive the loading will read is decoded whole on a worker thread of its own and
// its pictures are decoded as well, while the device is made and the loading picture shown.
// The loading then goes through its steps in its own order as before: ExtractArchiveEntry
// answers from the archives kept, the texture functions take the pictures decoded, and what is
// not ready yet is waited for or done as it always was. Nothing the user sees changes.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "archive_reader.h"

class MediaPreparation {
 public:
  static constexpr int kMaxArchives = 8;
  static constexpr int kPathSize = 260;

  MediaPreparation() = default;
  MediaPreparation(const MediaPreparation&) = delete;
  MediaPreparation& operator=(const MediaPreparation&) = delete;
  ~MediaPreparation() { Finish(); }

  // An archive held in memory for the whole run (an embedded resource), with its password (a
  // string that lives as long). Ignored beyond kMaxArchives or once started.
  void AddArchive(const MemoryArchive& archive, const char* password);
  // An archive file, read whole by its worker; a path too long for kPathSize is ignored.
  void AddArchiveFile(const char* path, const char* password);
  // Starts a worker for each archive added (one that cannot be started is left to the loading
  // itself). The archives are decoded one after another in the order added, so the first added
  // is ready first and a core is left to the loading; each worker then decodes its archive's
  // pictures alongside the others.
  void Start();
  // Waits for the workers to end.
  void Wait();
  // Tells the workers to stop without waiting: an archive being decoded ends at its next read,
  // and nothing more is begun.
  void Stop() { stopping_ = true; }
  // Stops the workers (what they would still make is forgotten anyway), waits for them, then
  // forgets every archive and picture prepared and not used, and the archives added.
  void Finish();

 private:
  struct Job {
    MemoryArchive archive;
    char path[kPathSize];
    const char* password;
  };
  void Prepare(int index);
  static DWORD WINAPI RunWorker(void* start);
  // The preparation's walk check: false once Finish has begun.
  static bool GoOn(void* preparation, uint32_t offset);
  // Waits until the archives added before this one are decoded (or left to the loading).
  void AwaitTurn(int index);
  void EndTurn(int index);

  Job jobs_[kMaxArchives] = {};
  int jobCount_ = 0;
  HANDLE workers_[kMaxArchives] = {};
  struct WorkerStart {
    MediaPreparation* owner;
    int index;
  } starts_[kMaxArchives] = {};
  bool started_ = false;
  std::atomic<bool> stopping_{false};  // Finish has begun: the workers end what they do
  std::mutex turnLock_;
  std::condition_variable turnTaken_;
  bool walked_[kMaxArchives] = {};  // which archives are decoded (or left to the loading)
};

// The one object of the process.
extern MediaPreparation mediaPreparation;
