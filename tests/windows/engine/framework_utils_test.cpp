/*
 * Exercises the registry, media-file, text-conversion and trace helpers against the real Windows
 * registry, temp folder and runtime. The registry tests share a fixture that deletes and recreates
 * a scratch key under the current user before each test and deletes it after, so no value survives
 * from one test to the next. The tests pin down sizes, terminators, defaults and partial reads: a
 * text value counts its terminator, a failed or missing read gives the default, a short binary
 * value overwrites only its own leading bytes, and copies stay inside their buffer size. One test
 * needs write access to the local machine hive.
 */
#include "framework_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr char kTestKey[] = "Software\\HaldenTests\\FrameworkUtils";

class RegistryRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears anything a crashed run left behind. The result is ignored because the key usually
    // does not exist.
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  }
  HKEY key = nullptr;
};

TEST_F(RegistryRoutinesTest, TextRoundTripCountsTheTerminator) {
  EXPECT_EQ(RegistryWriteText(key, "Name", "Halden"), S_OK);
  DWORD type = 0;
  DWORD size = 0;
  RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Seven bytes: six characters plus the terminator, which the writer includes in the stored size.
  EXPECT_EQ(size, 7u);
  char buffer[16];
  // Pre-filling with 'x' lets the test see which bytes the read touched.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(RegistryReadText(key, "Name", buffer, sizeof buffer, "default"), S_OK);
  EXPECT_STREQ(buffer, "Halden");
  // Index 7 is the first byte past the stored seven, so the read copied only the value's own
  // bytes.
  EXPECT_EQ(buffer[7], 'x');  // the rest stays as it was
  // A missing value still returns S_OK, with the default copied in.
  EXPECT_EQ(RegistryReadText(key, "Missing", buffer, sizeof buffer, "default"), S_OK);
  EXPECT_STREQ(buffer, "default");
}

TEST_F(RegistryRoutinesTest, TextReadsStayInTheBuffer) {
  RegSetValueExA(key, "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcdef"), 6);  // no terminator
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  RegistryReadText(key, "Raw", buffer, sizeof buffer, "");
  // The reader adds the terminator itself inside the eight-byte buffer.
  EXPECT_STREQ(buffer, "abcdef");
  char small[4];
  RegistryReadText(key, "Raw", small, sizeof small, "a long default text");
  // Whether the value or the default is used, the four-byte buffer ends with a terminator after at
  // most three characters.
  EXPECT_EQ(std::strlen(small), 3u);
}

TEST_F(RegistryRoutinesTest, NumbersFlagsAndGuids) {
  DWORD number = 0;
  // With no value stored yet, the result is S_OK and the default.
  EXPECT_EQ(RegistryReadDword(key, "Count", &number, 77), S_OK);
  EXPECT_EQ(number, 77u);
  EXPECT_EQ(RegistryWriteDword(key, "Count", 0xDEADBEEF), S_OK);
  RegistryReadDword(key, "Count", &number, 77);
  EXPECT_EQ(number, 0xDEADBEEFu);

  BOOL flag = TRUE;
  RegistryReadFlag(key, "Flag", &flag, FALSE);
  EXPECT_FALSE(flag);
  RegistryWriteFlag(key, "Flag", TRUE);
  RegistryReadFlag(key, "Flag", &flag, FALSE);
  EXPECT_TRUE(flag);

  const GUID fallback = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const GUID stored = {0xA1B2C3D4, 0xE5F6, 0x0718, {0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90}};
  GUID read{};
  RegistryReadGuid(key, "Id", &read, fallback);
  // An absent GUID value gives the fallback byte for byte.
  EXPECT_EQ(std::memcmp(&read, &fallback, sizeof read), 0);
  EXPECT_EQ(RegistryWriteGuid(key, "Id", stored), S_OK);
  DWORD type = 0;
  RegQueryValueExA(key, "Id", nullptr, &type, nullptr, nullptr);
  // GUIDs are stored as raw binary, not as text.
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  RegistryReadGuid(key, "Id", &read, fallback);
  EXPECT_EQ(std::memcmp(&read, &stored, sizeof read), 0);
}

TEST_F(RegistryRoutinesTest, ShortValuesFillOnlyTheirOwnBytes) {
  const BYTE twoBytes[] = {0xAA, 0xBB};
  RegSetValueExA(key, "Short", 0, REG_BINARY, twoBytes, sizeof twoBytes);
  DWORD number = 0x11223344;
  // The two stored bytes replace only the low two bytes of the little-endian 0x11223344, giving
  // 0x1122BBAA. The high bytes keep their old values. The flag and the GUID's first field behave
  // the same way.
  EXPECT_EQ(RegistryReadDword(key, "Short", &number, 77), S_OK);
  EXPECT_EQ(number, 0x1122BBAAu);
  BOOL flag = 0x55667788;
  RegistryReadFlag(key, "Short", &flag, FALSE);
  EXPECT_EQ(static_cast<DWORD>(flag), 0x5566BBAAu);
  GUID read = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  const GUID fallback{};
  RegistryReadGuid(key, "Short", &read, fallback);
  EXPECT_EQ(read.Data1, 0x0102BBAAu);
  // The last byte of the GUID is left untouched.
  EXPECT_EQ(read.Data4[7], 16);

  // A value longer than the out value is a failed query: the default.
  const BYTE eightBytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  RegSetValueExA(key, "Long", 0, REG_BINARY, eightBytes, sizeof eightBytes);
  // Eight bytes do not fit a four-byte DWORD, so the query fails and the default 77 is used.
  RegistryReadDword(key, "Long", &number, 77);
  EXPECT_EQ(number, 77u);
}

TEST_F(RegistryRoutinesTest, WritesToAClosedKeyFail) {
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  // The key is open for reading only, so both writes report E_FAIL.
  EXPECT_EQ(RegistryWriteDword(readOnly, "Count", 1), E_FAIL);
  EXPECT_EQ(RegistryWriteText(readOnly, "Name", "x"), E_FAIL);
  RegCloseKey(readOnly);
}

TEST(MediaFileTest, LocatesByOwnNameOrFails) {
  char path[MAX_PATH];
  // A null output buffer or a null name is rejected before any search.
  EXPECT_EQ(LocateMediaFile(nullptr, sizeof path, "a"), E_INVALIDARG);
  EXPECT_EQ(LocateMediaFile(path, sizeof path, nullptr), E_INVALIDARG);

  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string existing = std::string(folder) + "halden_media_file.txt";
  FILE* file = std::fopen(existing.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // An existing full path is found as given and copied out unchanged.
  EXPECT_EQ(LocateMediaFile(path, sizeof path, existing.c_str()), S_OK);
  EXPECT_EQ(existing, path);
  std::remove(existing.c_str());

  // On failure the name itself is left in the output, cut to fit the buffer: "no_" is three
  // characters plus the terminator in four bytes.
  EXPECT_EQ(LocateMediaFile(path, sizeof path, "no_such_file_anywhere.x"), E_FAIL);
  EXPECT_STREQ(path, "no_such_file_anywhere.x");
  char tiny[4];
  EXPECT_EQ(LocateMediaFile(tiny, sizeof tiny, "no_such_file_anywhere.x"), E_FAIL);
  EXPECT_STREQ(tiny, "no_");
}

TEST(MediaFileTest, SamplesFolderFromTheRegistry) {
  HKEY key = nullptr;
  // Needs the right to write the local machine hive. The streamed message explains the failure
  // when that right is missing.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS)
      << "HKEY_LOCAL_MACHINE is not writable";
  // Eleven bytes: ten characters and the terminator.
  RegSetValueExA(key, "DX8SDK Samples Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\Samples"), 11);
  // The result is the stored path with a Media subfolder and a trailing backslash appended.
  EXPECT_STREQ(GetSamplesMediaFolder(), "C:\\Samples\\Media\\");
  RegDeleteValueA(key, "DX8SDK Samples Path");
  EXPECT_STREQ(GetSamplesMediaFolder(), "");
  RegCloseKey(key);
}

TEST(TextConversionTest, WideAndAnsi) {
  wchar_t wide[8];
  // A count of -1 converts the whole string together with its terminator.
  AnsiToWideText(wide, "Halden", -1);
  EXPECT_STREQ(wide, L"Halden");
  wmemset(wide, L'x', 8);
  AnsiToWideText(wide, "Halden", 4);  // at most three characters and the terminator
  EXPECT_EQ(wide[3], L'\0');
  char ansi[8];
  WideToAnsiText(ansi, L"Orvanta", -1);
  EXPECT_STREQ(ansi, "Orvanta");
  std::memset(ansi, 'x', sizeof ansi);
  // A count of 3 leaves room for two characters and the terminator.
  WideToAnsiText(ansi, L"Orvanta", 3);
  EXPECT_EQ(ansi[2], '\0');
  // Null destinations and sources are only required not to crash; nothing is checked.
  AnsiToWideText(nullptr, "a", -1);
  WideToAnsiText(ansi, nullptr, -1);
  CopyTextToWide(wide, "abc", -1);
  EXPECT_STREQ(wide, L"abc");
  CopyWideToText(ansi, L"def", -1);
  EXPECT_STREQ(ansi, "def");
}

TEST(TextConversionTest, PlainCopiesAreTerminated) {
  char out[8];
  CopyTextToAnsi(out, "short", -1);
  EXPECT_STREQ(out, "short");
  std::memset(out, 'x', sizeof out);
  // With a count of 8, the copy keeps seven characters and terminates.
  CopyTextToAnsi(out, "much longer text", 8);
  EXPECT_EQ(std::string(out), "much lo");
  CopyAnsiToText(out, "ab", 8);
  EXPECT_STREQ(out, "ab");
  // A null destination is skipped without a crash.
  CopyTextToAnsi(nullptr, "a", 3);
  CopyTextToAnsi(out, "zz", 0);  // nothing to write into
  EXPECT_STREQ(out, "ab");
}

TEST(TraceTest, ReturnsTheStatus) {
  // The status passed in is returned unchanged, whether it is success or failure.
  EXPECT_EQ(TraceToDebugger("file.cpp", 12, 0, "message"), 0);
  EXPECT_EQ(TraceToDebugger("file.cpp", 12, E_FAIL, "message"), E_FAIL);
  const std::string longName(1000, 'f');
  // A 1000-character file name and a null message still return the given status.
  EXPECT_EQ(TraceToDebugger(longName.c_str(), 1, 5, nullptr), 5);
}
}  // namespace
