// An application folder with \Files and \temp, scripted dialogs, and a view
// that records what the boot-loader workflows show. The tools in \temp are
// put there by each test: stand-ins that log their command line and working
// folder, or the real partition tool and tarnwick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bootloader/bootloader_view.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace corvina::testing {

class RecordingBar : public bootloader::ProgressView {
 public:
  void setMax(int64_t max) override { maxima.push_back(max); }
  void setValue(int64_t v) override { values.push_back(v); }
  int64_t value() const override { return values.empty() ? 0 : values.back(); }
  void setVisible(bool v) override { visible.push_back(v); }

  std::vector<int64_t> maxima, values;
  std::vector<bool> visible;
};

class RecordingView : public bootloader::BootloaderView {
 public:
  // Each status line with the parameters of the last tool started before it.
  void setStatus(const std::string& text) override { record("Status: " + text); }
  void setStatusLine(const std::string& line) override { record(line); }
  bootloader::ProgressView& progressBar1() override { return bar1; }
  bootloader::ProgressView& progressBar2() override { return bar2; }
  platform::WindowHandle owner() const override { return this; }

  std::vector<std::string> lines;
  RecordingBar bar1, bar2;

 private:
  void record(const std::string& line);
};

// How a stand-in tool ends: its exit status and standard error, or, with
// deniedWithoutDisk, the partition tool's permission denial unless it is
// given --disk (whose first 9 bytes it then logs as "disk:<bytes>").
struct FakeToolEnd {
  int status = 0;
  std::string error;  // no single quotes
  bool deniedWithoutDisk = false;
  // Exits 5 (an interrupted write waits) until run with --recover once.
  bool pendingUntilRecovered = false;
};

class BootloaderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs a stand-in tool in \temp that appends "<name>|<working
  // folder>|<arguments>" to the log; with -r it writes `readBytes` bytes
  // into the named file of its working folder, and with -o (tarnwick) it
  // writes that file.
  void fakeTool(const std::string& name, int64_t readBytes = 0, const FakeToolEnd& end = {});
  std::vector<std::string> toolLog() const;

  std::string windowsPath(const std::filesystem::path& host) const;

  TempFolder folder;
  std::filesystem::path appFolder, tempFolder, outFolder;
  ScriptedDialogs dialogs;
  RecordingView view;
};

}  // namespace corvina::testing
