// The password change of the /a mode, with a stand-in "MPR.DLL" beside the test program (the
// test runs with Wine's load order preferring it over the built-in library).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host_test_support.h"

TEST(PasswordChange, CallsPwdChangePasswordWithTheScreenSaverProvider) {
  DeleteFileA("mpr_standin_record.txt");
  RecordingSaver saver;
  saver.parentWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(4567));
  saver.RunPasswordChange();
  std::ifstream record("mpr_standin_record.txt");
  ASSERT_TRUE(record.is_open()) << "the stand-in was not called";
  std::string text;
  std::getline(record, text);
  EXPECT_EQ(text, "SCRSAVE 4567 0 0");
  record.close();
  DeleteFileA("mpr_standin_record.txt");
  // The library was freed after the call.
  EXPECT_EQ(GetModuleHandleA("MPR.DLL"), nullptr);
}
