// Streams of WAV, OGG and MP3 files: opening, length, playing to the end, pause and resume,
// stopping (also through ordinal 31) and freeing.
#include "audio_test_support.h"

#include "mp3_frames.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace audio_test {
namespace {

using namespace std::string_literals;

struct ToneCase {
  const char* label;
  std::string path;
  QWORD minLength;  // bytes of 16-bit PCM the file holds at least
  QWORD maxLength;  // and at most (MP3 frames round up, encoders add padding)
};

// 0.5 s at 44.1 kHz stereo is 22050 frames of 4 bytes.
constexpr QWORD kHalfSecondStereo = 22050 * 4;

std::string MissingToolMessage(const char* file) {
  return std::string("test tone ") + file + " was not made at build time; missing tools: [" +
         HALDEN_AUDIO_MISSING_TOOLS + "] (install sox and lame)";
}

std::vector<ToneCase> ToneCases() {
  return {
      {"wav 16-bit mono 22.05 kHz", WriteToneWav("halden_tone16.wav", 22050, 1, 0.3, 440), 6615 * 2, 6615 * 2},
      {"wav 8-bit stereo 11.025 kHz", WriteToneWav("halden_tone8.wav", 11025, 2, 0.2, 440, 8), 2205 * 4, 2205 * 4},
      {"ogg", GeneratedTone("tone.ogg"), kHalfSecondStereo, kHalfSecondStereo},
      {"mp3", GeneratedTone("tone.mp3"), kHalfSecondStereo, kHalfSecondStereo + 4 * 1152 * 4},
  };
}

// An MP3's length is read from the start of its file; with a count there that is wrong, the
// position stays below that length until the frames end and is the length then (the capture
// test checks that the whole tone is heard).
TEST_F(AudioLibraryTest, AnMp3EndsWhereItsFramesEndWhateverItsHeaderCounts) {
  struct Case {
    const char* label;
    uint32_t frames;
  } const cases[] = {{"count too small", 2}, {"count too large", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = ToneWithFrameCount(c.frames);
    ASSERT_FALSE(path.empty()) << MissingToolMessage("tone.mp3 with an Info header");
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
    const QWORD length = BASS_StreamGetLength(stream);
    EXPECT_EQ(length, QWORD(c.frames + 1) * 1152 * 4);
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
    EXPECT_TRUE(WaitForEnd(stream, 5000));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), length);
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

// An ID3v2 tag of `contentBytes` bytes after its header, filled with bytes that look like frame
// headers, as pictures hold them.
std::string Id3v2Tag(uint32_t contentBytes) {
  std::string tag = "ID3\x04\x00\x00"s;
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(char((contentBytes >> shift) & 0x7F));
  for (uint32_t i = 0; i < contentBytes; ++i) tag.push_back(char(i % 5 == 0 ? 0xFF : 0xFB));
  return tag;
}

// `count` ID3v2 tags of nothing but their header, one after another.
std::string EmptyId3v2Tags(size_t count) {
  const std::string tag = Id3v2Tag(0);
  std::string tags;
  tags.reserve(count * tag.size());
  for (size_t i = 0; i < count; ++i) tags += tag;
  return tags;
}

// An MP3 is opened from copies of its file's start, read in steps: wherever its audio starts
// within the search after the tags that open the file, however long they are, the stream is the
// one that the whole file gives. A file whose audio starts past it is refused, and so is one
// whose tags go on past what the walk through them reads.
TEST_F(AudioLibraryTest, AnMp3IsFoundWithinTheSearchAfterItsTags) {
  const std::string tone = GeneratedToneBytes("tone.mp3");
  ASSERT_FALSE(tone.empty()) << MissingToolMessage("tone.mp3");
  const HSTREAM plain = BASS_StreamCreateFile(FALSE, GeneratedTone("tone.mp3").c_str(), 0, 0, 0);
  ASSERT_NE(plain, 0u) << "error " << BASS_ErrorGetCode();
  const QWORD length = BASS_StreamGetLength(plain);
  EXPECT_TRUE(BASS_StreamFree(plain));

  std::string loneHeader(20000, 'x');  // a frame header alone whose frame ends where the first read ends
  loneHeader.replace(16 * 1024 - 417, 4, "\xFF\xFB\x90\x00"s);
  const std::string emptyTags = EmptyId3v2Tags(3 * 1024 * 1024 / 10);
  const std::string coverArt = Id3v2Tag(audio::kMp3SearchLength + 1024 * 1024);
  std::string noise(audio::kMp3SearchLength, '\0');
  uint32_t state = 23;
  for (char& byte : noise) {
    state = state * 1664525u + 1013904223u;
    byte = char(state >> 24);
  }
  const struct {
    const char* label;
    std::string before;
    bool opens;
  } cases[] = {
      {"two ID3v2 tags, the second with 1.5 MB of cover art", Id3v2Tag(100) + Id3v2Tag(1536 * 1024), true},
      {"junk with a lone frame header", loneHeader, true},
      {"3 MB of junk", std::string(3 * 1024 * 1024, 'x'), true},
      {"3 MB of empty ID3v2 tags, then 3 MB of junk", emptyTags + std::string(3 * 1024 * 1024, 'x'), true},
      {"more empty ID3v2 tags than the walk through them reads",
       EmptyId3v2Tags(audio::kMp3MostHeadReads * audio::kMp3HeadRead / 10 + 100), false},
      {"junk as long as the search", std::string(audio::kMp3SearchLength, 'x'), false},
      {"cover art longer than the search, then junk as long as the search",
       coverArt + std::string(audio::kMp3SearchLength, 'x'), false},
      {"random bytes as long as the search", noise, false},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "halden_placed_" + std::to_string(number++) + ".mp3";
    const std::string path = WriteBytes(name.c_str(), c.before + tone);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    if (c.opens) {
      EXPECT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
      if (stream != 0) {
        EXPECT_EQ(BASS_StreamGetLength(stream), length);
      }
    } else {
      EXPECT_EQ(stream, 0u);
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    if (stream != 0) {
      EXPECT_TRUE(BASS_StreamFree(stream));
    }
  }
}

// Tags that close a file: ID3v1, APEv2 (with its header, `itemBytes` of items), Lyrics3 v2 and v1.
std::string Id3v1Tag() { return "TAG" + std::string(125, 'x'); }
std::string ApeTag(uint32_t itemBytes) {
  const auto part = [&](uint32_t flags) {
    std::string bytes = "APETAGEX";
    for (uint32_t value : {2000u, itemBytes + 32, 1u, flags, 0u, 0u}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char(value >> shift));
    }
    return bytes;
  };
  return part(0xA0000000u) + std::string(itemBytes, '\xFF') + part(0x80000000u);
}
std::string Lyrics3v2Tag(size_t lyricsBytes) {
  const std::string body = "LYRICSBEGIN" + std::string(lyricsBytes, 'l');
  char size[7];
  std::snprintf(size, sizeof size, "%06u", unsigned(body.size()));
  return body + size + "LYRICS200";
}
std::string Lyrics3v1Tag(size_t lyricsBytes) { return "LYRICSBEGIN" + std::string(lyricsBytes, 'l') + "LYRICSEND"; }

// Without a count in its first frame, an MP3's length is counted from its frame data, which ends
// where the tags that close the file begin.
TEST_F(AudioLibraryTest, TheTagsThatCloseAnMp3AreNeitherCountedNorPlayed) {
  std::string tone = GeneratedToneBytes("tone.mp3");
  ASSERT_FALSE(tone.empty()) << MissingToolMessage("tone.mp3");
  const std::span<const uint8_t> toneBytes(reinterpret_cast<const uint8_t*>(tone.data()), tone.size());
  const auto layout = audio::ReadMp3Layout(toneBytes);
  ASSERT_TRUE(layout.has_value());
  ASSERT_TRUE(layout->countFromHeader);
  tone.erase(layout->dataBegin, layout->first.frameBytes);  // the frame with the count

  const struct {
    const char* label;
    std::string trailer;
  } cases[] = {
      {"none", ""},
      {"APEv2, Lyrics3 v2 and ID3v1", ApeTag(1500) + Lyrics3v2Tag(700) + Id3v1Tag()},
      {"Lyrics3 v1 and APEv2 with cover art, and ID3v1", Lyrics3v1Tag(5100) + ApeTag(100000) + Id3v1Tag()},
  };
  QWORD length = 0;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "halden_closed_" + std::to_string(number++) + ".mp3";
    const std::string path = WriteBytes(name.c_str(), tone + c.trailer);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
    if (length == 0) length = BASS_StreamGetLength(stream);  // the file without tags
    EXPECT_EQ(BASS_StreamGetLength(stream), length);
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
    EXPECT_TRUE(WaitForEnd(stream, 5000));
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

TEST_F(AudioLibraryTest, StreamsHaveTheirLengthAndPlayToTheEnd) {
  for (const ToneCase& tone : ToneCases()) {
    SCOPED_TRACE(tone.label);
    ASSERT_FALSE(tone.path.empty()) << MissingToolMessage(tone.label);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, tone.path.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
    const QWORD length = BASS_StreamGetLength(stream);
    EXPECT_GE(length, tone.minLength);
    EXPECT_LE(length, tone.maxLength);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);
    EXPECT_TRUE(BASS_StreamPreBuf(stream));
    ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0)) << "error " << BASS_ErrorGetCode();
    EXPECT_TRUE(WaitForEnd(stream, 5000)) << "position " << BASS_ChannelGetPosition(stream) << " of " << length;
    EXPECT_EQ(BASS_ChannelGetPosition(stream), length);  // never past the end
    // Calls on an ended stream are harmless; playing it again starts from the beginning.
    EXPECT_TRUE(BASS_ChannelResume(stream));
    EXPECT_TRUE(BASS_ChannelPause(stream));
    EXPECT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
    EXPECT_LT(BASS_ChannelGetPosition(stream), length);
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_EQ(BASS_StreamGetLength(stream), QWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  }
}

TEST_F(AudioLibraryTest, FilesThatCannotBePlayedGiveNoStream) {
  struct BadCase {
    const char* label;
    std::string path;
    int error;
  };
  const std::string tone = WriteToneWav("halden_cut_source.wav", 8000, 1, 0.1, 440);
  const BadCase cases[] = {
      {"missing file", "Z:\\nonexistent\\halden\\none.mp3", BASS_ERROR_FILEOPEN},
      {"empty path", "", BASS_ERROR_FILEOPEN},
      {"empty file", WriteBytes("halden_empty.wav", ""), BASS_ERROR_FILEOPEN},
      {"text file", WriteBytes("halden_text.mp3", std::string(4000, 'x')), BASS_ERROR_FILEFORM},
      {"wav without data chunk", WriteBytes("halden_nodata.wav", "RIFF\x04\x00\x00\x00WAVE"s), BASS_ERROR_FILEFORM},
      {"wav of 5 channels",
       WriteBytes("halden_5ch.wav",
                  "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x05\x00"
                  "\x40\x1f\x00\x00\x80\x3e\x00\x00\x0a\x00\x10\x00"
                  "data\x00\x00\x00\x00"s),
       BASS_ERROR_FILEFORM},
      {"ogg header only", WriteBytes("halden_bad.ogg", std::string("OggS") + std::string(60, '\0')),
       BASS_ERROR_FILEFORM},
  };
  for (const BadCase& bad : cases) {
    SCOPED_TRACE(bad.label);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, bad.path.c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), bad.error);
  }
  // Handle 0 and stale handles are refused without harm.
  for (DWORD handle : {0u, 1u, 0x12345601u}) {
    EXPECT_FALSE(BASS_StreamPlay(handle, FALSE, 0));
    EXPECT_EQ(BASS_ChannelGetPosition(handle), QWORD(-1));
    EXPECT_FALSE(BASS_ChannelStop(handle));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  }
}

TEST_F(AudioLibraryTest, PauseKeepsThePositionAndResumeGoesOn) {
  const std::string path = WriteToneWav("halden_long.wav", 22050, 2, 3.0, 440);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
  Sleep(300);
  EXPECT_TRUE(BASS_ChannelPause(stream));
  EXPECT_TRUE(BASS_ChannelPause(stream));  // repeated pauses are harmless
  const QWORD paused = BASS_ChannelGetPosition(stream);
  EXPECT_GT(paused, 0u);
  Sleep(250);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), paused);
  EXPECT_TRUE(BASS_ChannelResume(stream));
  EXPECT_TRUE(BASS_ChannelResume(stream));  // and so are repeated resumes
  Sleep(250);
  const QWORD resumed = BASS_ChannelGetPosition(stream);
  EXPECT_GT(resumed, paused);
  EXPECT_LT(resumed, BASS_StreamGetLength(stream));
  // The library-wide stop and start pause and resume the stream too.
  EXPECT_TRUE(BASS_Stop());
  const QWORD stopped = BASS_ChannelGetPosition(stream);
  Sleep(200);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), stopped);
  EXPECT_TRUE(BASS_Start());
  Sleep(200);
  EXPECT_GT(BASS_ChannelGetPosition(stream), stopped);
  EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(AudioLibraryTest, Ordinal31StopsTheStream) {
  HMODULE library = GetModuleHandleA("BASS.dll");
  ASSERT_NE(library, nullptr);
  using StopCall = BOOL(WINAPI*)(DWORD);
  const auto stop = reinterpret_cast<StopCall>(reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(31))));
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(stop), reinterpret_cast<void*>(GetProcAddress(library, "BASS_ChannelStop")));

  EXPECT_FALSE(stop(0));  // no stream yet: harmless
  const std::string path = WriteToneWav("halden_stop.wav", 22050, 1, 3.0, 440);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
  Sleep(200);
  EXPECT_TRUE(stop(stream));
  const QWORD stopped = BASS_ChannelGetPosition(stream);
  EXPECT_GT(stopped, 0u);
  Sleep(200);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), stopped);
  EXPECT_TRUE(stop(stream));  // a stopped stream: harmless
  EXPECT_TRUE(BASS_ChannelResume(stream));
  EXPECT_EQ(BASS_ChannelGetPosition(stream), stopped);
  // Playing a stopped stream starts it again from the beginning.
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
  EXPECT_LT(BASS_ChannelGetPosition(stream), stopped);
  EXPECT_TRUE(BASS_StreamFree(stream));
  EXPECT_FALSE(stop(stream));  // a freed stream: refused without harm
}

TEST_F(AudioLibraryTest, StreamsAreIndependentAndFreedWithTheLibrary) {
  const std::string path = WriteToneWav("halden_pair.wav", 22050, 1, 2.0, 440);
  const HSTREAM first = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  const HSTREAM second = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  ASSERT_TRUE(BASS_StreamPlay(first, FALSE, 0));
  Sleep(150);
  EXPECT_GT(BASS_ChannelGetPosition(first), 0u);
  EXPECT_EQ(BASS_ChannelGetPosition(second), 0u);
  // A freed stream's handle stays dead even when its slot is used again.
  EXPECT_TRUE(BASS_StreamFree(second));
  const HSTREAM third = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  ASSERT_NE(third, 0u);
  EXPECT_NE(third, second);
  EXPECT_EQ(BASS_StreamGetLength(second), QWORD(-1));
  // BASS_Free (in TearDown) stops and releases the playing stream.
}

}  // namespace
}  // namespace audio_test
