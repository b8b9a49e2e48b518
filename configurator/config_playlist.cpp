// The playlist editor on the "Music" tab: the node list beside the list box, the playlist
// file's reader and writer, and the five buttons with the music preview.
#include <bass_audio.h>

#include <cstdio>
#include <cstring>

#include "config.h"

namespace {
// The file name of a path: what follows its last '\' or ':'.
const char* ExtractFileName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '\\' || *c == ':') name = c + 1;
  return name;
}

constexpr int kLineBufferSize = 260;  // a line of at most 259 characters, its line end included

// Reads one line into `line`. False at the end of the file. A line longer than the buffer
// takes is dropped whole (`line` then comes back empty, as a skipped line).
bool ReadLine(FILE* file, char (&line)[kLineBufferSize]) {
  std::memset(line, 0, sizeof(line));
  if (!std::fgets(line, sizeof(line), file)) return false;
  const size_t length = std::strlen(line);
  if ((length == 0 || line[length - 1] != '\n') && !std::feof(file)) {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    std::memset(line, 0, sizeof(line));
  }
  return true;
}
}  // namespace

void TZentraApp::PlaylistFilePath(char (&path)[kPathSize]) const {
  const int written = std::snprintf(path, sizeof(path), "%s\\%s", installFolder, kPlaylistFileName);
  if (written < 0 || written >= static_cast<int>(sizeof(path))) path[0] = '\0';
}

void TZentraApp::PlaylistInsert(const char* path, int position) {
  auto* node = new PlaylistNode{};
  std::snprintf(node->path, sizeof(node->path), "%s", path);
  if (playlistHead == nullptr || position < 0) {
    node->next = playlistHead;
    playlistHead = node;
    return;
  }
  PlaylistNode* after = playlistHead;
  for (int i = 0; i < position && after->next != nullptr; ++i) after = after->next;
  node->next = after->next;
  after->next = node;
}

void TZentraApp::PlaylistRemove(int position) {
  if (playlistHead == nullptr || position < 0) return;
  PlaylistNode** link = &playlistHead;
  for (int i = 0; i < position && *link != nullptr; ++i) link = &(*link)->next;
  PlaylistNode* node = *link;
  if (node == nullptr) return;
  *link = node->next;
  delete node;
}

void TZentraApp::FreePlaylist() {
  while (playlistHead != nullptr) {
    PlaylistNode* next = playlistHead->next;
    delete playlistHead;
    playlistHead = next;
  }
}

int TZentraApp::PlaylistCount() const {
  int count = 0;
  for (const PlaylistNode* node = playlistHead; node != nullptr; node = node->next) ++count;
  return count;
}

const PlaylistNode* TZentraApp::PlaylistAt(int position) const {
  if (position < 0) return nullptr;
  const PlaylistNode* node = playlistHead;
  for (int i = 0; i < position && node != nullptr; ++i) node = node->next;
  return node;
}

void TZentraApp::LoadPlaylist() {
  playlistHead = nullptr;
  char path[kPathSize];
  PlaylistFilePath(path);
  FILE* file = path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    playingIndex = 0;
    return;
  }
  int k = -1;
  char line[kLineBufferSize];
  while (ReadLine(file, line)) {
    size_t length = std::strlen(line);
    if (length <= 1) continue;  // an empty line, a lone line feed, a dropped over-long line
    // Only the line end that is there goes: CR LF, or LF; a last line may have none.
    if (line[length - 1] == '\n') line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    PlaylistInsert(line, k);
    RichEdit1.AddItem(ExtractFileName(line));
    ++k;
  }
  std::fclose(file);
  if (k != -1) RichEdit1.SetItemIndex(k);
  playingIndex = k;
}

void TZentraApp::SavePlaylist() {
  char path[kPathSize];
  PlaylistFilePath(path);
  FILE* file = path[0] != '\0' ? std::fopen(path, "wt") : nullptr;
  if (file == nullptr) return;
  for (const PlaylistNode* node = playlistHead; node != nullptr; node = node->next) {
    std::fputs(node->path, file);
    std::fputs("\n", file);
  }
  std::fclose(file);
}

void TZentraApp::Button5Click(TControl*) {
  if (!OpenDialog1.Execute(Handle())) return;
  const int k = RichEdit1.ItemIndex();
  PlaylistInsert(OpenDialog1.fileName.c_str(), k);
  RichEdit1.InsertItem(k + 1, ExtractFileName(OpenDialog1.fileName.c_str()));
}

void TZentraApp::Button6Click(TControl*) {
  const int k = RichEdit1.ItemIndex();
  if (k == playingIndex) BASS_ChannelStop(currentStream);
  if (k >= 0) {
    PlaylistRemove(k);
    RichEdit1.DeleteItem(k);
  }
  RichEdit1.SetItemIndex(0);
}

void TZentraApp::BitBtn1Click(TControl*) {
  if (playlistHead == nullptr) return;
  const int k = RichEdit1.ItemIndex();
  const PlaylistNode* node = PlaylistAt(k);
  if (node == nullptr) return;
  BASS_ChannelStop(currentStream);
  currentStream = BASS_StreamCreateFile(FALSE, node->path, 0, 0, 0);
  BASS_StreamPlay(currentStream, FALSE, 0);
  playingIndex = k;
}

void TZentraApp::Button11Click(TControl*) { BASS_ChannelStop(currentStream); }

void TZentraApp::Button10Click(TControl*) { SavePlaylist(); }
