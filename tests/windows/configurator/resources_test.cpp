// The program file's resources: the icon "MAINICON", the About picture and the version.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "configurator_test_support.h"

namespace config_test {
namespace {

// This reads one string from the version table for language 0x0409 and code page 0x04E4 (U.S.
// English, code page 1252). A missing name gives "(missing)", so a failed check prints that text.
std::string VersionString(const std::vector<char>& block, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
    return "(missing)";
  }
  return std::string(value);
}

TEST(ConfiguratorResources, IconAboutPictureAndVersion) {
  const std::string program = ProgramFolder() + "\\Configure Orvanta 3D Halden.exe";
  // Loaded as a data file, the program is mapped only for its resources, and none of its code
  // runs.
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << program;
  EXPECT_NE(FindResourceA(module, "MAINICON", MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
  // LR_CREATEDIBSECTION keeps the bitmap's own size, which GetObjectA then reports.
  HBITMAP about = static_cast<HBITMAP>(LoadImageA(module, "ABOUT", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(about, nullptr);
  BITMAP info{};
  GetObjectA(about, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 169);
  EXPECT_EQ(info.bmHeight, 329);
  DeleteObject(about);
  FreeLibrary(module);

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020003u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020002u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00040000u);
  EXPECT_EQ(VersionString(block, "FileVersion"), "2.3.0.0");
  EXPECT_EQ(VersionString(block, "ProductVersion"), "2.2.4.0");
  EXPECT_EQ(VersionString(block, "FileDescription"), "Orvanta 3D Halden Configurator");
  EXPECT_EQ(VersionString(block, "InternalName"), "Configure Orvanta 3D Halden");
  EXPECT_EQ(VersionString(block, "OriginalFilename"), "Configure Orvanta 3D Halden");
  EXPECT_EQ(VersionString(block, "ProductName"), "Orvanta 3D Halden");
  EXPECT_EQ(VersionString(block, "CompanyName"), "Quillmark");
}

}  // namespace
}  // namespace config_test
