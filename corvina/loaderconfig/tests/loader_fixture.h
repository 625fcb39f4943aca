// An iPod on E: for the loader.cfg tests, scripted dialogs, and a preview
// that records the calls it gets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loaderconfig/loader_entry.h"
#include "loaderconfig/loader_setup.h"
#include "platform/drives.h"
#include "program/app_state.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace corvina::testing {

// Records each call as one text, such as "changeBgColor(0,0,255)", so a test can compare the whole
// sequence of calls and their order at once.
class RecordingPreview : public LoaderPreviewCalls {
 public:
  void addLoaderItem(const std::string& title) override { calls.push_back("addLoaderItem(" + title + ")"); }
  void changeBgColor(int r, int g, int b) override { calls.push_back("changeBgColor" + rgb(r, g, b)); }
  void changeHiColor(int r, int g, int b) override { calls.push_back("changeHiColor" + rgb(r, g, b)); }
  void changeTimer(const std::string& s) override { calls.push_back("changeTimer(" + s + ")"); }
  void Clear() override { calls.push_back("Clear"); }
  void setDefault(int item) override { calls.push_back("setDefault(" + std::to_string(item) + ")"); }
  void enableTimer() override { calls.push_back("enableTimer"); }

  // Public so tests can clear the list between steps and inspect it.
  std::vector<std::string> calls;

 private:
  static std::string rgb(int r, int g, int b) {
    return "(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
  }
};

class LoaderDeviceTest : public ::testing::Test {
 protected:
  // Resets the global app state and names E: as the iPod drive, with a drive table mapping C and E
  // onto temporary subfolders. It also writes an iTunesDB under E. The colour texts are static, so
  // they are reset here and in TearDown to keep one test's colours out of the next.
  void SetUp() override {
    app() = AppState{};
    app().ipodDrive = "E:";
    ipod = folder.mkdir("ipod");
    folder.write("ipod/iPod_Control/iTunes/iTunesDB", "mhbd");
    platform::setDrives({{'C', folder.mkdir("c").string(), platform::DRIVE_FIXED},
                         {'E', ipod.string(), platform::DRIVE_REMOVABLE}});
    LoaderSetup::bgColor = {};
    LoaderSetup::hilightColor = {};
  }
  void TearDown() override {
    app() = AppState{};
    LoaderSetup::bgColor = {};
    LoaderSetup::hilightColor = {};
  }

  // Bytes of a file under the temporary folder ("" when missing).
  std::string bytesOf(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The real file behind "E:\\loader.cfg", under the temporary ipod folder.
  std::filesystem::path deviceCfg() const { return ipod / "loader.cfg"; }

  TempFolder folder;
  std::filesystem::path ipod;
  ScriptedDialogs dialogs;
  // Declared in the base fixture so derived fixtures can bind their editors to it.
  RecordingPreview preview;
};

}  // namespace corvina::testing
