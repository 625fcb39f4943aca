// A desktop for running the program as nobody: the iPod's folder, an
// application folder nobody owns, a management fixture whose iPod disk is an
// image only root may open, and a private bus every user may join; the
// UDisks2 stand-in or the real service serve the disk. Each test
// puts its partition tool into temp/ and its bytes into the image.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "private_bus.h"
#include "real_disk_service.h"
#include "testing/temp_folder.h"

namespace corvina::testing {

class InstallAsUserTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The management fixture's iPod disk (SetUp: the disk image).
  void describeIpodDisk(const std::string& device);
  // The disk image, readable and writable by root alone.
  void writeDisk(const std::string& bytes);
  std::string disk() const;
  // temp/ipodpatcher.exe, executable by everyone: a script's text or a copy
  // of a program.
  void installToolScript(const std::string& text);
  void installToolProgram(const std::string& hostPath);
  // A tool that keeps the partition tool's contract on `device`: refused
  // (status 3) when the user may not read it, and writing INSTALLED through
  // the descriptor of --disk /dev/fd/N when given one.
  void installToolForDisk(const std::string& device);
  // Starts the UDisks2 stand-in, as root, for the disk image.
  void startDiskService();
  // Makes the disk image a loop device, the fixture's iPod disk, served by
  // the real udisksd and polkitd (`polkitRules`: RealDiskService::start).
  // Skips the test where they cannot run.
  void serveDiskThroughRealService(const std::string& polkitRules = "");
  // What the program printed (its message boxes) when it installed
  // loader1.bin from its command line, as nobody.
  std::string installAsNobody();

  TempFolder folder;
  std::string root;
  PrivateBus bus;
  BackgroundProgram diskService;
  std::unique_ptr<LoopDisk> loop;  // detached after the real service has stopped
  RealDiskService realService;
};

}  // namespace corvina::testing
