/*
 * Collects up to kMaxArchives archive jobs before Start, then runs one worker thread per job. Each
 * worker reads its file when it has a path, then waits for its turn: every job with a lower index
 * must first be marked walked. It then decodes its archive through PrepareArchiveEntries, marks
 * its own turn, and afterwards decodes the archive's picture entries with d3dx8::PrepareImage. The
 * atomic stopping_ flag is read by GoOn during decoding and between entries, which lets Finish end
 * the workers early before it joins them and forgets what was prepared.
 */
#include "media_preparation.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "d3dx8/prepared_images.h"
#include "whole_file.h"

// Its destructor runs Finish, so any workers still running when the process's statics are
// destroyed are stopped and joined.
MediaPreparation mediaPreparation;

namespace {

// The picture files among the entries: what the loading makes textures of.
bool IsPictureName(const char* name) {
  // Only the text from the last dot is compared, case-insensitively, so "a.backup.JPG" matches
  // ".JPG" and a name with no dot is never a picture.
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return false;
  for (const char* extension : {".jpg", ".jpeg", ".png", ".tga", ".dds", ".bmp"}) {
    if (_stricmp(dot, extension) == 0) return true;
  }
  return false;
}

}  // namespace

void MediaPreparation::AddArchive(const MemoryArchive& archive, const char* password) {
  // jobCount_ grows only when a job is accepted, so indices 0..jobCount_-1 stay dense for Start
  // and the turn order.
  if (started_ || jobCount_ == kMaxArchives || archive.data == nullptr) return;
  Job& job = jobs_[jobCount_++];
  // Clearing the job leaves path empty, which makes Prepare use the in-memory archive; the offset
  // is reset so decoding starts at the archive's beginning whatever the caller passed.
  job = Job{};
  job.archive = archive;
  job.archive.offset = 0;
  job.password = password;
}

void MediaPreparation::AddArchiveFile(const char* path, const char* password) {
  // A path of at most 259 characters plus its zero fits the 260-byte field, so the memcpy below
  // stays in range.
  if (started_ || jobCount_ == kMaxArchives || path == nullptr || std::strlen(path) >= kPathSize) return;
  Job& job = jobs_[jobCount_++];
  job = Job{};
  std::memcpy(job.path, path, std::strlen(path) + 1);
  job.password = password;
}

void MediaPreparation::Start() {
  if (started_) return;
  started_ = true;
  stopping_ = false;
  // The turns are cleared here so a Start after Finish does not see the previous run's turns as
  // taken.
  for (bool& walked : walked_) walked = false;
  for (int i = 0; i < jobCount_; ++i) {
    // The start record lives in a member array, so the pointer given to the thread stays valid
    // until Wait joins it.
    starts_[i] = {this, i};
    workers_[i] = CreateThread(nullptr, 0, RunWorker, &starts_[i], 0, nullptr);
    if (workers_[i] == nullptr) EndTurn(i);  // read by the loading itself; the later workers go on
  }
}

DWORD WINAPI MediaPreparation::RunWorker(void* start) {
  const WorkerStart& worker = *static_cast<const WorkerStart*>(start);
  worker.owner->Prepare(worker.index);
  return 0;
}

// Handles are closed and nulled, so a second Wait skips them; slots whose CreateThread failed are
// already null.
void MediaPreparation::Wait() {
  for (HANDLE& worker : workers_) {
    if (worker == nullptr) continue;
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    worker = nullptr;
  }
}

// Stop comes before Wait so workers end at their next check; forgetting comes only after the join,
// so no worker adds anything afterwards.
void MediaPreparation::Finish() {
  Stop();
  Wait();
  if (started_) {
    ForgetPreparedArchives();
    d3dx8::ForgetPreparedImages();
  }
  started_ = false;
  jobCount_ = 0;
}

bool MediaPreparation::GoOn(void* preparation, uint32_t) {
  return !static_cast<const MediaPreparation*>(preparation)->stopping_;
}

void MediaPreparation::AwaitTurn(int index) {
  std::unique_lock<std::mutex> turn(turnLock_);
  // The predicate is re-checked under turnLock_ after each notification: index 2 waits for
  // walked_[0] and walked_[1], and index 0 never waits.
  turnTaken_.wait(turn, [&] {
    for (int earlier = 0; earlier < index; ++earlier) {
      if (!walked_[earlier]) return false;
    }
    return true;
  });
}

void MediaPreparation::EndTurn(int index) {
  const std::lock_guard<std::mutex> turn(turnLock_);
  walked_[index] = true;
  // All waiters are woken because each one waits on a different set of earlier turns.
  turnTaken_.notify_all();
}

void MediaPreparation::Prepare(int index) {
  const Job& job = jobs_[index];
  // file owns the bytes that archive points into, so it must live until Prepare returns.
  FileBytes file;
  MemoryArchive archive = job.archive;
  if (job.path[0] != '\0' && !stopping_) {
    ReadWholeFile(job.path, file);
    archive = MemoryArchive{file.data(), file.size(), 0};
  }
  // The walk runs outside the turn's lock: only the next worker waits for it, not the loading.
  AwaitTurn(index);
  // EndTurn runs even when nothing was decoded, so a failed read or a stop never blocks later
  // workers.
  const int kept =
      archive.data != nullptr && !stopping_ ? PrepareArchiveEntries(&archive, job.password, GoOn, this) : 0;
  EndTurn(index);
  if (kept == 0) return;
  ArchiveEntryInfo* entries = nullptr;
  if (ListArchiveEntries(&archive, &entries) <= 0) return;
  for (const ArchiveEntryInfo* entry = entries; entry != nullptr && !stopping_; entry = entry->next) {
    if (!IsPictureName(entry->name)) continue;
    unsigned char* data = nullptr;
    uint32_t size = 0;
    // Only a return of 1 counts as extracted; the buffer is freed in every case, and std::free
    // does nothing for null.
    if (ExtractArchiveEntry(&data, &size, entry->name, &archive, job.password) == 1) d3dx8::PrepareImage(data, size);
    std::free(data);
  }
  FreeArchiveList(entries);
}
