#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fgexec.h"
#include "test_files.h"

namespace {
struct CommandLineCase {
  std::string folder;
  bool fits;
  std::string expected;
};

TEST(ConfiguratorCommandLine, QuotedWholeAndBounded) {
  // A 226-character folder is one character longer than the largest case that must fit, so the
  // builder has to reject it.
  const std::string folder225(225, 'f');  // 225 + 2 quotes + backslash + 31 = 259 characters
  const std::string folder226(226, 'f');
  const CommandLineCase cases[] = {
      {"C:\\Program Files\\Orvanta 3D", true, "\"C:\\Program Files\\Orvanta 3D\\Configure Orvanta 3D Halden.exe\""},
      {"", true, "\"\\Configure Orvanta 3D Halden.exe\""},
      {folder225, true, "\"" + folder225 + "\\Configure Orvanta 3D Halden.exe\""},
      {folder226, false, ""},
      {std::string(600, 'x'), false, ""},
  };
  for (const CommandLineCase& c : cases) {
    char line[kConfiguratorCommandLineSize];
    // Filling the buffer with 'z' makes stale bytes visible. For the cases that do not fit, the
    // expected empty string means the builder must still write a terminator at line[0].
    std::memset(line, 'z', sizeof(line));
    EXPECT_EQ(BuildConfiguratorCommandLine(c.folder.c_str(), line), c.fits) << c.folder.size();
    EXPECT_EQ(std::string(line), c.expected);
  }
}

// Copies a built stand-in beside the test program as "fgexec.dll" for the life of the object.
class LaunchLibraryInPlace {
 public:
  // Copies from the standins subfolder of the program folder. FALSE lets an existing fgexec.dll be
  // overwritten. copied_ keeps the result so a test can assert it before relying on the library.
  explicit LaunchLibraryInPlace(const char* standin) : target_(ProgramFolder() + "\\fgexec.dll") {
    copied_ = CopyFileA((ProgramFolder() + "\\standins\\" + standin).c_str(), target_.c_str(), FALSE) != 0;
  }
  // Deletion is tried even when the copy failed. If the file is still loaded, the delete fails and
  // fgexec.dll stays behind, which breaks the later tests that assert it is absent.
  ~LaunchLibraryInPlace() { RemoveFile(target_); }
  bool copied() const { return copied_; }

 private:
  std::string target_;
  bool copied_ = false;
};

// Puts the marker program into a folder whose name has blanks, under the configurator's name.
std::string PlaceMarkerProgram(const std::string& folderName) {
  // MakeTempFolder empties the folder first, so a marker.txt from an earlier run cannot satisfy
  // WaitForFile.
  const std::string folder = MakeTempFolder(folderName);
  CopyFileA((ProgramFolder() + "\\marker_program.exe").c_str(), (folder + "\\Configure Orvanta 3D Halden.exe").c_str(),
            FALSE);
  return folder;
}

TEST(FGEXEC, StartsThroughTheSystemWithoutTheLibrary) {
  // Precondition: with a library beside the program, the launcher would take the library path
  // instead of the system one.
  ASSERT_FALSE(FileExists(ProgramFolder() + "\\fgexec.dll"));
  const std::string folder = PlaceMarkerProgram("launch folder with blanks");
  char line[kConfiguratorCommandLineSize];
  ASSERT_TRUE(BuildConfiguratorCommandLine(folder.c_str(), line));

  FGEXEC launcher;
  EXPECT_EQ(launcher.useLibrary, 0);
  EXPECT_EQ(launcher.launchLibrary, nullptr);
  EXPECT_NE(launcher.Run(line), 0);
  // The marker program writes its own command line, so matching the file against line proves the
  // quoted path was passed whole.
  ASSERT_TRUE(WaitForFile(folder + "\\marker.txt", 20000));
  // The program in the folder with blanks started, not one named after the path's first word.
  EXPECT_EQ(ReadWholeFile(folder + "\\marker.txt"), std::string(line));
}

TEST(FGEXEC, ReportsAProgramThatCannotStart) {
  FGEXEC launcher;
  // The folder does not exist, so the system start fails and Run reports 0.
  EXPECT_EQ(launcher.Run("\"C:\\no such folder\\Configure Orvanta 3D Halden.exe\""), 0);
}

TEST(FGEXEC, StartsThroughTheLaunchLibraryWhenPresent) {
  LaunchLibraryInPlace library("fgexec_standin.dll");
  ASSERT_TRUE(library.copied());
  const std::string folder = MakeTempFolder("launch_library");
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  {
    FGEXEC launcher;
    EXPECT_EQ(launcher.useLibrary, 1);
    ASSERT_NE(launcher.createProcessFunction, nullptr);
    EXPECT_NE(launcher.openLinkFunction, nullptr);
    EXPECT_EQ(launcher.Run("\"C:\\x y\\Configure Orvanta 3D Halden.exe\""), 4242);
  }  // the destructor frees the library, so the copy can be removed
  // Restores the current folder before reading, so later tests do not run inside the temp folder.
  SetCurrentDirectoryA(ProgramFolder().c_str());
  EXPECT_EQ(ReadWholeFile(folder + "\\fgexec_calls.txt"), "\"C:\\x y\\Configure Orvanta 3D Halden.exe\"\n");
}

TEST(FGEXEC, FallsBackToTheSystemWhenTheLibraryLacksTheExport) {
  LaunchLibraryInPlace library("fgexec_standin_noexport.dll");
  ASSERT_TRUE(library.copied());
  const std::string folder = PlaceMarkerProgram("launch_noexport");
  char line[kConfiguratorCommandLineSize];
  ASSERT_TRUE(BuildConfiguratorCommandLine(folder.c_str(), line));
  {
    FGEXEC launcher;
    EXPECT_NE(launcher.launchLibrary, nullptr);
    // The library loads but has no fgCreateProcess, so Run must start the marker program through
    // the system.
    EXPECT_EQ(launcher.createProcessFunction, nullptr);
    EXPECT_NE(launcher.Run(line), 0);
  }
  EXPECT_TRUE(WaitForFile(folder + "\\marker.txt", 20000));
}
TEST(FGEXEC, OpensALinkThroughTheSystemWithoutTheLibrary) {
  ASSERT_FALSE(FileExists(ProgramFolder() + "\\fgexec.dll"));
  // A program opened as a link runs: ShellExecuteA with the default verb took it.
  const std::string folder = PlaceMarkerProgram("open link folder");
  const std::string link = folder + "\\Configure Orvanta 3D Halden.exe";
  FGEXEC launcher;
  EXPECT_EQ(launcher.useLibrary, 0);
  // Through the system, success is reported as 1. The missing file below reports 0.
  EXPECT_EQ(launcher.OpenLink(link.c_str()), 1);
  EXPECT_TRUE(WaitForFile(folder + "\\marker.txt", 20000));
  EXPECT_EQ(launcher.OpenLink("C:\\no such folder\\nothing.exe"), 0);
}

TEST(FGEXEC, OpensALinkThroughTheLaunchLibraryWhenPresent) {
  LaunchLibraryInPlace library("fgexec_standin.dll");
  ASSERT_TRUE(library.copied());
  const std::string folder = MakeTempFolder("open_link_library");
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  {
    FGEXEC launcher;
    ASSERT_NE(launcher.openLinkFunction, nullptr);
    EXPECT_EQ(launcher.OpenLink("mailto:support@example.com"), 77);
  }
  SetCurrentDirectoryA(ProgramFolder().c_str());
  EXPECT_EQ(ReadWholeFile(folder + "\\fgexec_calls.txt"), "link mailto:support@example.com\n");
}
}  // namespace
