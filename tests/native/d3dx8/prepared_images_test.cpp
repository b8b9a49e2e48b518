// Pictures decoded ahead: taking one gives exactly what decoding the same bytes gives, once, and
// never the picture of other bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "d3dx8/prepared_images.h"
#include "fixtures/picture_fixtures.h"

namespace {

using d3dx8::DecodeStatus;
using d3dx8::Image;
using d3dx8_fixtures::Bytes;
using d3dx8_fixtures::MakePng;

// A picture of its own for each seed.
Bytes Picture(std::uint32_t width, std::uint32_t height, int seed) {
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + i / 97);
  return MakePng(width, height, rgba.data(), true);
}

void ExpectSamePicture(const Image& got, const Image& wanted) {
  EXPECT_EQ(got.fileFormat, wanted.fileFormat);
  EXPECT_EQ(got.sourceFormat, wanted.sourceFormat);
  ASSERT_EQ(got.surfaces.size(), wanted.surfaces.size());
  for (std::size_t i = 0; i < got.surfaces.size(); ++i) {
    EXPECT_EQ(got.surfaces[i].width, wanted.surfaces[i].width);
    EXPECT_EQ(got.surfaces[i].pixels, wanted.surfaces[i].pixels);
  }
}

class PreparedImages : public ::testing::Test {
 protected:
  void TearDown() override { d3dx8::ForgetPreparedImages(); }
};

TEST_F(PreparedImages, TakenOnceAsDecoded) {
  const Bytes file = Picture(37, 21, 1);
  Image decoded;
  ASSERT_EQ(d3dx8::DecodeImage(file.data(), file.size(), decoded), DecodeStatus::Ok);
  d3dx8::PrepareImage(file.data(), file.size());

  // Other bytes of the same length, and a copy cut short, are not matched.
  Bytes other = file;
  other[other.size() / 2] ^= 0x40;
  Image image;
  DecodeStatus status = DecodeStatus::Ok;
  EXPECT_FALSE(d3dx8::TakePreparedImage(other.data(), other.size(), image, status));
  EXPECT_FALSE(d3dx8::TakePreparedImage(file.data(), file.size() - 1, image, status));

  const Bytes copy = file;  // the same bytes elsewhere in memory
  status = DecodeStatus::Corrupt;
  d3dx8::PreparedLevels levels;
  ASSERT_TRUE(d3dx8::TakePreparedImage(copy.data(), copy.size(), image, status, &levels));
  EXPECT_EQ(status, DecodeStatus::Ok);
  ExpectSamePicture(image, decoded);
  // Its levels are those a full chain at its own size with the default filters has.
  const std::vector<d3dx8::Surface> built =
      d3dx8::BuildLevels(decoded, 0, 37, 21, d3dx8::FullMipCount(37, 21), d3dx8::kFilterDefault, d3dx8::kFilterDefault);
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_EQ(levels[0].size(), built.size());
  for (std::size_t level = 0; level < built.size(); ++level) {
    EXPECT_EQ(levels[0][level].width, built[level].width);
    EXPECT_EQ(levels[0][level].height, built[level].height);
    EXPECT_EQ(levels[0][level].pixels, built[level].pixels) << level;
  }
  EXPECT_FALSE(d3dx8::TakePreparedImage(copy.data(), copy.size(), image, status));  // used up
}

TEST_F(PreparedImages, AFailedDecodingIsTakenWithItsStatus) {
  Bytes broken = Picture(16, 16, 2);
  broken.resize(broken.size() / 2);
  Image decoded;
  const DecodeStatus wanted = d3dx8::DecodeImage(broken.data(), broken.size(), decoded);
  ASSERT_NE(wanted, DecodeStatus::Ok);
  d3dx8::PrepareImage(broken.data(), broken.size());
  Image image;
  DecodeStatus status = DecodeStatus::Ok;
  ASSERT_TRUE(d3dx8::TakePreparedImage(broken.data(), broken.size(), image, status));
  EXPECT_EQ(status, wanted);
}

TEST_F(PreparedImages, BeyondTheCountNothingIsHeldAndForgottenOnesAreGone) {
  std::vector<Bytes> files;
  for (int i = 0; i <= d3dx8::kMaxPreparedImages; ++i) files.push_back(Picture(4, 4, i));
  for (const Bytes& file : files) d3dx8::PrepareImage(file.data(), file.size());
  Image image;
  DecodeStatus status;
  EXPECT_FALSE(d3dx8::TakePreparedImage(files.back().data(), files.back().size(), image, status));
  EXPECT_TRUE(d3dx8::TakePreparedImage(files[5].data(), files[5].size(), image, status));
  d3dx8::ForgetPreparedImages();
  EXPECT_FALSE(d3dx8::TakePreparedImage(files[6].data(), files[6].size(), image, status));
}

TEST_F(PreparedImages, ThreadsPrepareWhileTheUserTakes) {
  // Workers prepare pictures while this thread takes them as it needs them: each picture is
  // either taken as decoded or (when asked for before its preparation began) not there.
  constexpr int kPictures = 12;
  std::vector<Bytes> files;
  std::vector<Image> decoded(kPictures);
  for (int i = 0; i < kPictures; ++i) {
    files.push_back(Picture(256, 128, 100 + i));
    ASSERT_EQ(d3dx8::DecodeImage(files[i].data(), files[i].size(), decoded[i]), DecodeStatus::Ok);
  }
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&] {
      for (int i = next++; i < kPictures; i = next++) d3dx8::PrepareImage(files[i].data(), files[i].size());
    });
  }
  int taken = 0;
  for (int i = 0; i < kPictures; ++i) {
    Image image;
    DecodeStatus status = DecodeStatus::Corrupt;
    if (d3dx8::TakePreparedImage(files[i].data(), files[i].size(), image, status)) {
      ++taken;
      EXPECT_EQ(status, DecodeStatus::Ok);
      ExpectSamePicture(image, decoded[i]);
    }
  }
  for (std::thread& worker : workers) worker.join();
  // Whatever was not taken yet is there now, whole.
  for (int i = 0; i < kPictures; ++i) {
    Image image;
    DecodeStatus status = DecodeStatus::Corrupt;
    if (d3dx8::TakePreparedImage(files[i].data(), files[i].size(), image, status)) {
      ++taken;
      ExpectSamePicture(image, decoded[i]);
    }
  }
  EXPECT_EQ(taken, kPictures);
}

}  // namespace
