// The audio library's portable readers: MP3 frame headers and the layout read from the start of
// a file, and WAV chunks, with damaged input bounded by the bytes there are.
#include "mp3_frames.h"
#include "pcm_decoder.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace audio {
namespace {

using Bytes = std::vector<uint8_t>;

struct HeaderCase {
  const char* label;
  Bytes header;
  int version, sampleRate, channels, bitrateKbps, samplesPerFrame;
  size_t frameBytes;
};

TEST(Mp3Frames, ValidHeaders) {
  const HeaderCase cases[] = {
      {"MPEG-1 128 kbit/s 44.1 kHz stereo", {0xFF, 0xFB, 0x90, 0x00}, 1, 44100, 2, 128, 1152, 417},
      {"the same with padding", {0xFF, 0xFB, 0x92, 0x00}, 1, 44100, 2, 128, 1152, 418},
      {"MPEG-1 320 kbit/s 48 kHz joint stereo", {0xFF, 0xFB, 0xE4, 0x40}, 1, 48000, 2, 320, 1152, 960},
      {"MPEG-2 64 kbit/s 22.05 kHz mono", {0xFF, 0xF3, 0x80, 0xC0}, 2, 22050, 1, 64, 576, 208},
      {"MPEG-2.5 64 kbit/s 11.025 kHz mono", {0xFF, 0xE3, 0x80, 0xC0}, 25, 11025, 1, 64, 576, 417},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto header = ParseMp3FrameHeader(c.header);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->version, c.version);
    EXPECT_EQ(header->sampleRate, c.sampleRate);
    EXPECT_EQ(header->channels, c.channels);
    EXPECT_EQ(header->bitrateKbps, c.bitrateKbps);
    EXPECT_EQ(header->samplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(header->frameBytes, c.frameBytes);
  }
}

TEST(Mp3Frames, InvalidHeaders) {
  const std::pair<const char*, Bytes> cases[] = {
      {"no sync", {0xFE, 0xFB, 0x90, 0x00}},       {"reserved version", {0xFF, 0xEB, 0x90, 0x00}},
      {"layer I", {0xFF, 0xFF, 0x90, 0x00}},       {"layer II", {0xFF, 0xFD, 0x90, 0x00}},
      {"free bitrate", {0xFF, 0xFB, 0x00, 0x00}},  {"bad bitrate", {0xFF, 0xFB, 0xF0, 0x00}},
      {"reserved rate", {0xFF, 0xFB, 0x9C, 0x00}}, {"too short", {0xFF, 0xFB, 0x90}},
  };
  for (const auto& [label, bytes] : cases) EXPECT_FALSE(ParseMp3FrameHeader(bytes).has_value()) << label;
}

// An MPEG-1 128 kbit/s 44.1 kHz stereo frame of 417 bytes (418 with padding), zeros after the
// header unless `body` is given.
void AppendFrame(Bytes& out, bool padded = false, const Bytes& body = {}) {
  const Bytes header = {0xFF, 0xFB, uint8_t(padded ? 0x92 : 0x90), 0x00};
  const size_t start = out.size();
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), body.begin(), body.end());
  out.resize(start + (padded ? 418 : 417), 0);
}

// Frames of 128 kbit/s at 44.1 kHz, padded as an encoder pads them: 417.96 bytes on average.
void AppendConstantBitRate(Bytes& out, int frames, int damagedAfter = -1) {
  double owed = 0.0;
  for (int i = 0; i < frames; ++i) {
    owed += 417.959 - 417.0;
    const bool padded = owed >= 1.0;
    if (padded) owed -= 1.0;
    AppendFrame(out, padded);
    if (i == damagedAfter) out.insert(out.end(), {0x12, 0xFF, 0x34});
  }
}

// The body of a first frame carrying a header of frame counts at `offset` from the frame start.
Bytes CountHeader(size_t offset, const char* tag, uint32_t flags, uint32_t frames) {
  Bytes body(offset - 4, 0);
  for (int i = 0; i < 4; ++i) body.push_back(uint8_t(tag[i]));
  auto put = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(uint8_t(value >> shift));
  };
  if (std::string(tag) == "VBRI") {
    body.insert(body.end(), {0, 1, 0, 0, 0, 50});  // version, delay, quality
    put(123456);                                   // bytes
    put(frames);
  } else {
    put(flags);
    put(frames);
  }
  return body;
}

TEST(Mp3Layout, SkipsTagsAndCountsTheFramesOfAConstantBitRate) {
  Bytes file = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  file.resize(30, 0xFF);                   // tag contents that look like sync bytes
  AppendConstantBitRate(file, 1000, 500);  // a few damaged bytes among the frames
  const size_t end = file.size();
  const std::string trailer = "TAG" + std::string(125, 'x');
  file.insert(file.end(), trailer.begin(), trailer.end());

  const auto layout = ReadMp3Layout(file);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->dataBegin, 30u);
  EXPECT_EQ(layout->dataEnd, end);
  EXPECT_EQ(layout->frameCount, 1000u);
  EXPECT_FALSE(layout->countFromHeader);
  EXPECT_EQ(layout->first.sampleRate, 44100);
}

TEST(Mp3Layout, TakesTheCountOfAXingInfoOrVbriHeader) {
  struct Case {
    const char* label;
    Bytes firstFrameHeader;  // four bytes
    size_t tagOffset;
    const char* tag;
    uint32_t flags;
    uint64_t frameCount;  // expected; 0 when the count is estimated
  };
  const Case cases[] = {
      {"Xing, MPEG-1 stereo", {0xFF, 0xFB, 0x90, 0x00}, 36, "Xing", 0xF, 5001},
      {"Info, MPEG-1 stereo", {0xFF, 0xFB, 0x90, 0x00}, 36, "Info", 0x1, 5001},
      {"Xing, MPEG-1 mono", {0xFF, 0xFB, 0x90, 0xC0}, 21, "Xing", 0x1, 5001},
      {"Xing, MPEG-2 mono", {0xFF, 0xF3, 0x80, 0xC0}, 13, "Xing", 0x1, 5001},
      {"Xing with a CRC", {0xFF, 0xFA, 0x90, 0x00}, 38, "Xing", 0x1, 5001},
      {"VBRI", {0xFF, 0xFB, 0x90, 0x00}, 36, "VBRI", 0, 5001},
      {"Xing without a frame count", {0xFF, 0xFB, 0x90, 0x00}, 36, "Xing", 0xE, 0},
      {"Xing in the wrong place", {0xFF, 0xFB, 0x90, 0x00}, 40, "Xing", 0x1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto header = ParseMp3FrameHeader(c.firstFrameHeader);
    ASSERT_TRUE(header.has_value());
    Bytes file(c.firstFrameHeader);
    Bytes body = CountHeader(c.tagOffset, c.tag, c.flags, 5000);
    file.insert(file.end(), body.begin(), body.end());
    file.resize(header->frameBytes, 0);
    for (int i = 0; i < 3; ++i) {
      file.insert(file.end(), c.firstFrameHeader.begin(), c.firstFrameHeader.end());
      file.resize(file.size() + header->frameBytes - 4, 0);
    }
    const auto layout = ReadMp3Layout(file);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->countFromHeader, c.frameCount != 0);
    EXPECT_EQ(layout->frameCount, c.frameCount != 0 ? c.frameCount : 4u);
  }
}

TEST(Mp3Layout, OtherBytes) {
  Bytes truncated;
  AppendFrame(truncated);
  AppendFrame(truncated);
  truncated.resize(417 + 100);  // the second frame is cut off
  const auto layout = ReadMp3Layout(truncated);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->frameCount, 1u);

  EXPECT_FALSE(ReadMp3Layout(Bytes(5000, 'x')).has_value());
  EXPECT_FALSE(ReadMp3Layout(Bytes{}).has_value());
  EXPECT_FALSE(ReadMp3Layout(Bytes{'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}).has_value());  // a tag past the end
  EXPECT_FALSE(ReadMp3Layout(Bytes{0xFF, 0xFB, 0x90, 0x00, 0xFF, 0xFB}).has_value());  // a frame longer than the file
}

// An ID3v2 tag of `contentBytes` bytes after its header (filled with bytes that look like frame
// headers, as pictures hold them), with a footer when asked.
Bytes Id3v2Tag(uint32_t contentBytes, bool footer = false) {
  Bytes tag = {'I', 'D', '3', 4, 0, uint8_t(footer ? 0x10 : 0x00)};
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(uint8_t((contentBytes >> shift) & 0x7F));
  for (uint32_t i = 0; i < contentBytes; ++i) tag.push_back(i % 5 == 0 ? 0xFF : 0xFB);
  if (footer) tag.insert(tag.end(), {'3', 'D', 'I', 4, 0, 0x10, tag[6], tag[7], tag[8], tag[9]});
  return tag;
}

// `count` ID3v2 tags of nothing but their header, one after another.
Bytes EmptyId3v2Tags(size_t count) {
  const Bytes tag = Id3v2Tag(0);
  Bytes tags;
  tags.reserve(count * tag.size());
  for (size_t i = 0; i < count; ++i) tags.insert(tags.end(), tag.begin(), tag.end());
  return tags;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Reads of a file in memory as the library reads its file: counted, with the bytes they copy.
class CountedReads {
 public:
  explicit CountedReads(const Bytes& file) : file_(file) {}
  Mp3FileReader Reader() {
    return [this](uint64_t offset, size_t length) {
      EXPECT_LE(offset + length, file_.size());
      ++reads;
      bytes += length;
      return Bytes(file_.begin() + ptrdiff_t(offset), file_.begin() + ptrdiff_t(offset + length));
    };
  }
  uint64_t reads = 0, bytes = 0;

 private:
  const Bytes& file_;
};

TEST(Mp3Layout, SkipsTheId3v2TagsThatFollowOneAnother) {
  struct Case {
    const char* label;
    std::vector<Bytes> tags;
  };
  const Case cases[] = {
      {"none", {}},
      {"one", {Id3v2Tag(100)}},
      {"one with a footer", {Id3v2Tag(100, true)}},
      {"two, the second with large cover art", {Id3v2Tag(100), Id3v2Tag(1536 * 1024)}},
      {"three", {Id3v2Tag(10, true), Id3v2Tag(0), Id3v2Tag(3000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file;
    for (const Bytes& tag : c.tags) file.insert(file.end(), tag.begin(), tag.end());
    const size_t audioBegin = file.size();
    AppendConstantBitRate(file, 300);
    EXPECT_EQ(Mp3TagEnd(file), audioBegin);
    CountedReads counted(file);
    EXPECT_EQ(Mp3TagEnd(file.size(), counted.Reader()), audioBegin);
    // A start that shows the first tags only gives where they end.
    if (!c.tags.empty()) {
      EXPECT_EQ(Mp3TagEnd(std::span(file).first(c.tags[0].size() + 9)), c.tags[0].size());
    }
    const auto layout = ReadMp3Layout(file);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->dataBegin, audioBegin);
    EXPECT_EQ(layout->frameCount, 300u);
  }
}

// The library walks the tags that open a file through reads of it: each byte of the tags is
// read once (but for the 9 bytes at most that two reads share), the contents of a tag that runs
// past a read are not read at all, and the walk gives up after kMp3MostHeadReads reads.
TEST(Mp3Layout, TheTagsThatOpenAFileAreWalkedInLinearTime) {
  constexpr size_t kMegabyte = 1024 * 1024;
  struct Case {
    const char* label;
    Bytes tags;
    uint64_t mostBytes;  // read of the file
    bool walked = true;  // else the walk gives up
  };
  const Bytes empty = EmptyId3v2Tags(3 * kMegabyte / 10);
  Bytes small;
  for (int i = 0; i < 3000; ++i) {
    const Bytes tag = Id3v2Tag(1000);
    small.insert(small.end(), tag.begin(), tag.end());
  }
  const Bytes coverArt = Id3v2Tag(kMp3HeadRead + 1);
  Bytes coverArts;
  for (int i = 0; i < kMp3MostHeadReads; ++i) coverArts.insert(coverArts.end(), coverArt.begin(), coverArt.end());
  const Bytes tooMany = EmptyId3v2Tags(kMp3MostHeadReads * kMp3HeadRead / 10 + 100);
  const Case cases[] = {
      {"3 MB of empty tags", empty, empty.size() + empty.size() / 1000 + kMp3HeadRead},
      {"3 MB of tags of a kilobyte", small, small.size() + small.size() / 1000 + kMp3HeadRead},
      {"three tags, two with megabytes of cover art", Joined({Id3v2Tag(100), Id3v2Tag(5 << 20), Id3v2Tag(3 << 20)}),
       3 * kMp3HeadRead},
      {"as many tags longer than a read as there are reads", coverArts, kMp3MostHeadReads * kMp3HeadRead, false},
      {"empty tags past what the reads may show", tooMany, kMp3MostHeadReads * kMp3HeadRead, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file = c.tags;
    AppendConstantBitRate(file, 300);
    CountedReads counted(file);
    const auto tagEnd = Mp3TagEnd(file.size(), counted.Reader());
    EXPECT_EQ(tagEnd.has_value(), c.walked);
    if (tagEnd) {
      EXPECT_EQ(*tagEnd, c.tags.size());
    }
    EXPECT_LE(counted.bytes, c.mostBytes);
    EXPECT_LE(counted.reads, std::min<uint64_t>(c.tags.size() / (kMp3HeadRead - 9) + 3, kMp3MostHeadReads));
    // The library's walk through a file in memory is the same.
    EXPECT_EQ(Mp3BytesPastTags(file).size(), c.walked ? file.size() - c.tags.size() : 0u);
  }
  // A tag that runs past the file's end ends past it, and is not read.
  Bytes cut = Id3v2Tag(1 << 20);
  cut.resize(kMp3HeadRead * 3);
  CountedReads counted(cut);
  EXPECT_EQ(Mp3TagEnd(cut.size(), counted.Reader()), (1u << 20) + 10);
  EXPECT_EQ(counted.reads, 1u);
  EXPECT_TRUE(Mp3BytesPastTags(cut).empty());
}

// The first frame is looked for within kMp3SearchLength past the tags that open the file,
// however long they are, and a file with none there is refused. The library reads that stretch
// after the tags (with the bytes that decide its last candidate), and finds in it what the whole
// file gives.
TEST(Mp3Layout, LooksForTheFirstFrameWithinTheSearchPastTheTags) {
  struct Case {
    const char* label;
    Bytes before;  // the audio's
    bool found;
    uint64_t tagEnd = 0;
    int frames = 3;
  };
  constexpr size_t kMegabyte = 1024 * 1024;
  std::mt19937 random(23);
  Bytes noise(2 * kMp3SearchLength);
  for (uint8_t& byte : noise) byte = uint8_t(random() >> 24);
  const Bytes emptyTags = EmptyId3v2Tags(3 * kMegabyte / 10);
  const Bytes coverArt = Id3v2Tag(kMp3SearchLength + kMegabyte);
  const Case cases[] = {
      {"1000 bytes of junk", Bytes(1000, 'x'), true},
      {"1 MB of junk", Bytes(kMegabyte + 10, 'x'), true},
      {"3 MB of junk", Bytes(3 * kMegabyte, 'x'), true},
      {"junk up to the search's last byte", Bytes(kMp3SearchLength - 1, 'x'), true},
      {"junk as long as the search", Bytes(kMp3SearchLength, 'x'), false},
      {"3 MB of empty tags, then 3 MB of junk", Joined({emptyTags, Bytes(3 * kMegabyte, 'x')}), true, emptyTags.size()},
      {"cover art longer than the search, then junk up to the search's last byte",
       Joined({coverArt, Bytes(kMp3SearchLength - 1, 'x')}), true, coverArt.size()},
      {"cover art longer than the search, then junk as long as the search",
       Joined({coverArt, Bytes(kMp3SearchLength, 'x')}), false, coverArt.size()},
      {"random bytes as long as the search", Bytes(noise.begin(), noise.begin() + kMp3SearchLength), false},
      {"random bytes only", noise, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file = c.before;
    AppendConstantBitRate(file, c.frames);
    const auto whole = ReadMp3Layout(file);
    EXPECT_EQ(whole.has_value(), c.found);
    if (whole) {
      EXPECT_EQ(whole->dataBegin, c.before.size());
      EXPECT_EQ(whole->frameCount, uint64_t(c.frames));
    }
    CountedReads counted(file);
    const uint64_t tagEnd = Mp3TagEnd(file.size(), counted.Reader()).value_or(file.size());
    EXPECT_EQ(tagEnd, c.tagEnd);
    const size_t searched = std::min(file.size() - size_t(tagEnd), kMp3SearchLength + kMp3FrameCheckBytes);
    const std::span<const uint8_t> head = std::span(file).subspan(size_t(tagEnd), searched);
    const auto read = ReadMp3Layout(head, tagEnd, file.size(), file.size());
    EXPECT_EQ(read.has_value(), c.found);
    if (read && whole) {
      EXPECT_EQ(read->dataBegin, whole->dataBegin);
      EXPECT_EQ(read->frameCount, whole->frameCount);
    }
  }
}

// Tags that close a file, after its frames.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Id3v1Tag() { return Text("TAG" + std::string(125, 'x')); }
Bytes ApeTag(size_t itemBytes, bool withHeader) {
  auto part = [&](bool isHeader) {
    Bytes bytes = Text("APETAGEX");
    const uint32_t flags = (withHeader ? 1u << 31 : 0u) | (isHeader ? 1u << 29 : 0u);
    for (uint32_t value : {2000u, uint32_t(itemBytes + 32), 1u, flags, 0u, 0u}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    }
    return bytes;
  };
  Bytes tag = withHeader ? part(true) : Bytes{};
  tag.resize(tag.size() + itemBytes, 0xFF);  // items that look like sync bytes
  const Bytes footer = part(false);
  tag.insert(tag.end(), footer.begin(), footer.end());
  return tag;
}
Bytes Lyrics3v2Tag(size_t lyricsBytes) {
  const std::string body = "LYRICSBEGIN" + std::string(lyricsBytes, 'l');
  char size[7];
  std::snprintf(size, sizeof size, "%06zu", body.size());
  return Text(body + size + "LYRICS200");
}
Bytes Lyrics3v1Tag(size_t lyricsBytes) { return Text("LYRICSBEGIN" + std::string(lyricsBytes, 'l') + "LYRICSEND"); }

// The tags are found in the whole file, and by the library in reads of the file's end only.
TEST(Mp3Layout, TheFrameDataEndsWhereTheTagsThatCloseTheFileBegin) {
  struct Case {
    const char* label;
    std::vector<Bytes> trailer;
    bool tags;      // the trailer is tags, else bytes that the frames end with
    int mostReads;  // of the file's end
  };
  Bytes hugeApe = ApeTag(0, false);
  hugeApe[12 + 3] = 0x7F;  // a size that reaches past the file's start
  Bytes lettersForDigits = Lyrics3v2Tag(100);
  lettersForDigits[lettersForDigits.size() - 12] = 'x';
  const Case cases[] = {
      {"nothing", {}, true, 1},
      {"ID3v1", {Id3v1Tag()}, true, 1},
      {"APEv2 with a header", {ApeTag(1500, true)}, true, 1},
      {"APEv2 without a header", {ApeTag(1500, false)}, true, 1},
      {"Lyrics3 v2", {Lyrics3v2Tag(1500)}, true, 1},
      {"Lyrics3 v1", {Lyrics3v1Tag(1500)}, true, 1},
      {"APEv2, Lyrics3 v2 and ID3v1", {ApeTag(1200, true), Lyrics3v2Tag(700), Id3v1Tag()}, true, 1},
      {"Lyrics3 v1, APEv2 with cover art and ID3v1", {Lyrics3v1Tag(5100), ApeTag(40000, false), Id3v1Tag()}, true, 3},
      {"tags with cover art one after another",
       {Lyrics3v2Tag(20000), ApeTag(100000, true), Lyrics3v1Tag(10), Id3v1Tag()},
       true,
       3},
      {"an APEv2 footer whose size reaches past the file's start", {hugeApe}, false, 1},
      {"a Lyrics3 v2 size that is not a number", {lettersForDigits}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file;
    AppendConstantBitRate(file, 100);
    const size_t framesEnd = c.tags ? file.size() : 0;
    for (const Bytes& tag : c.trailer) file.insert(file.end(), tag.begin(), tag.end());
    const size_t dataEnd = c.tags ? framesEnd : file.size();
    const auto layout = ReadMp3Layout(file);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->dataEnd, dataEnd);
    if (c.tags) {
      EXPECT_EQ(layout->frameCount, 100u);
    }

    int reads = 0;
    const auto read = [&](uint64_t offset, size_t length) {
      ++reads;
      EXPECT_LE(length, kMp3TailRead);
      EXPECT_LE(offset + length, file.size());
      return Bytes(file.begin() + ptrdiff_t(offset), file.begin() + ptrdiff_t(offset + length));
    };
    EXPECT_EQ(Mp3ClosingTagsBegin(file.size(), read), dataEnd);
    EXPECT_LE(reads, c.mostReads);
    // A tail too short to tell whether a tag ends with it leaves the end where it is.
    EXPECT_EQ(Mp3ClosingTagsBegin(std::span(file).last(kMp3ClosingTagProbe - 1), file.size()), file.size());
    // So does a file whose end cannot be read.
    EXPECT_EQ(Mp3ClosingTagsBegin(file.size(), [](uint64_t, size_t) { return Bytes(); }), file.size());
  }
}

// The library reads a first stretch of a file and reads further when that is not enough: what
// is found in a stretch is what the whole file gives, or nothing.
TEST(Mp3Layout, AFirstStretchGivesTheWholeFilesFirstFrameOrNothing) {
  constexpr size_t kStretch = 16 * 1024;
  constexpr size_t kAudioBegin = 20000;
  struct Case {
    const char* label;
    size_t falseSync;  // where a lone frame header lies in the junk before the audio
  };
  const Case cases[] = {
      {"a lone header whose frame crosses the stretch's end", kStretch - 200},
      {"a lone header whose successor's header crosses the stretch's end", kStretch - 417 - 2},
      {"a lone header whose frame ends with the stretch", kStretch - 417},
      {"a lone header well inside the stretch", kStretch - 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file(kAudioBegin, 'x');
    const Bytes header = {0xFF, 0xFB, 0x90, 0x00};
    std::copy(header.begin(), header.end(), file.begin() + c.falseSync);
    AppendConstantBitRate(file, 300);
    const auto whole = ReadMp3Layout(file);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->dataBegin, kAudioBegin);
    EXPECT_EQ(whole->frameCount, 300u);
    const std::span<const uint8_t> bytes(file);
    const auto partial = ReadMp3Layout(bytes.first(kStretch), 0, file.size(), file.size());
    if (partial.has_value()) {
      EXPECT_EQ(partial->dataBegin, whole->dataBegin);
      EXPECT_EQ(partial->frameCount, whole->frameCount);
    }
  }
  // A first frame that the stretch cuts off is found once the stretch is long enough.
  Bytes file(kStretch - 100, 'x');
  AppendConstantBitRate(file, 50);
  const std::span<const uint8_t> bytes(file);
  EXPECT_FALSE(ReadMp3Layout(bytes.first(kStretch), 0, file.size(), file.size()).has_value());
  const auto longer = ReadMp3Layout(bytes.first(kStretch + 417 + 4), 0, file.size(), file.size());
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(longer->dataBegin, kStretch - 100);
  EXPECT_EQ(longer->frameCount, 50u);
}

// A file in memory whose pages are unreadable but for the first four and the last two: reading
// them ends the test program.
class GuardedFile {
 public:
  explicit GuardedFile(const Bytes& contents) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_ = contents.size();
    mapped_ = (size_ + page - 1) / page * page;
    void* memory = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(memory);
    std::copy(contents.begin(), contents.end(), base_);
    const size_t head = 4 * page, tail = 2 * page;
    if (mapped_ > head + tail) mprotect(base_ + head, mapped_ - head - tail, PROT_NONE);
  }
  ~GuardedFile() {
    if (base_ != nullptr) munmap(base_, mapped_);
  }
  std::span<const uint8_t> View() const { return {base_, base_ != nullptr ? size_ : 0}; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0, mapped_ = 0;
};

TEST(Mp3Layout, ReadsOnlyTheStartAndTheEndOfALongFile) {
  Bytes file;
  AppendConstantBitRate(file, 20000);  // 8 MB
  const std::string trailer = "TAG" + std::string(125, 'x');
  file.insert(file.end(), trailer.begin(), trailer.end());
  const GuardedFile guarded(file);
  ASSERT_EQ(guarded.View().size(), file.size());
  const auto layout = ReadMp3Layout(guarded.View());
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->frameCount, 20000u);
  EXPECT_EQ(layout->dataEnd, file.size() - 128);
}

Bytes Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data, uint32_t dataSize) {
  auto put = [](Bytes& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
  };
  Bytes wav = {'R', 'I', 'F', 'F'};
  put(wav, 36 + uint32_t(data.size()), 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
  put(wav, 16, 4);
  put(wav, format, 2);
  put(wav, channels, 2);
  put(wav, rate, 4);
  put(wav, rate * channels * bits / 8, 4);
  put(wav, channels * bits / 8, 2);
  put(wav, bits, 2);
  for (char c : std::string("data")) wav.push_back(uint8_t(c));
  put(wav, dataSize, 4);
  wav.insert(wav.end(), data.begin(), data.end());
  return wav;
}

TEST(WavDecoder, ConvertsSampleFormatsTo16Bit) {
  struct Case {
    const char* label;
    uint16_t format, bits;
    Bytes data;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {"8-bit", 1, 8, {0x80, 0xFF, 0x00}, {0, 127 << 8, -32768}},
      {"16-bit", 1, 16, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
      {"24-bit", 1, 24, {0xAA, 0x34, 0x12, 0xBB, 0xFF, 0xFF}, {0x1234, -1}},
      {"32-bit", 1, 32, {0, 0, 0x34, 0x12}, {0x1234}},
      {"float", 3, 32, {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0xBF, 0, 0, 0x00, 0x40}, {32767, -32767, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes wav = Wav(c.format, 1, 8000, c.bits, c.data, uint32_t(c.data.size()));
    auto decoder = OpenWavDecoder(wav);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->LengthBytes(), c.expected.size() * 2);
    std::vector<int16_t> out(c.expected.size() + 4, 7);
    EXPECT_EQ(decoder->Read(out.data(), out.size()), c.expected.size());
    out.resize(c.expected.size());
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(decoder->Read(out.data(), 1), 0u);
    EXPECT_TRUE(decoder->Rewind());
    EXPECT_EQ(decoder->Read(out.data(), 1), 1u);
  }
}

TEST(WavDecoder, DamagedFiles) {
  // A data chunk claiming more than there is plays what there is, whole frames only.
  const Bytes overlong = Wav(1, 2, 8000, 16, Bytes(10, 0), 1000000);
  auto decoder = OpenWavDecoder(overlong);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->LengthBytes(), 8u);

  EXPECT_EQ(OpenWavDecoder(Wav(2, 1, 8000, 16, Bytes(4, 0), 4)), nullptr);  // compressed
  EXPECT_EQ(OpenWavDecoder(Wav(1, 0, 8000, 16, Bytes(4, 0), 4)), nullptr);  // no channels
  EXPECT_EQ(OpenWavDecoder(Wav(1, 3, 8000, 16, Bytes(6, 0), 6)), nullptr);  // three channels
  EXPECT_EQ(OpenWavDecoder(Wav(1, 1, 0, 16, Bytes(4, 0), 4)), nullptr);     // no rate
  EXPECT_EQ(OpenWavDecoder(Wav(1, 1, 8000, 12, Bytes(4, 0), 4)), nullptr);  // odd sample size
  Bytes cut = Wav(1, 1, 8000, 16, Bytes(4, 0), 4);
  cut.resize(30);  // inside the format chunk
  EXPECT_EQ(OpenWavDecoder(cut), nullptr);
}

}  // namespace
}  // namespace audio
