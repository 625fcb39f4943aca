// How the four workflows end when their tool does not do its work: the
// tool's reason in a message and the progress bar reset; and the way around
// a disk the user may not open, through the desktop's disk service.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "bootloader/install_loader.h"
#include "bootloader/partition_images.h"
#include "bootloader_fixture.h"
#include "platform/disk_access.h"
#include "program/app_state.h"

namespace corvina::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using platform::DiskUse;

struct Workflow {
  const char* name;
  const char* tool;  // the partition tool it starts
  DiskUse use;
  bool usesBar1;     // ProgressBar1 (counted) or ProgressBar2 (partition read)
};

const Workflow kWorkflows[] = {
    {"Install Loader", "ipodpatcher.exe", DiskUse::Write, true},
    {"Write .bin to iPod", "ipodpatcher.exe", DiskUse::Write, true},
    {"Make Backup of Your iPod", "ipodpatcher.exe", DiskUse::Read, false},
    {"Make Apple OS Image", "ipodpatcher2", DiskUse::Read, false},
};

class ToolOutcomeTest : public BootloaderTest {
 protected:
  void SetUp() override {
    BootloaderTest::SetUp();
    folder.write("app/Files/loader1.bin", "one");
    folder.write("c/out dir/image.bin", "partition");
    fakeTool("tarnwick");
    // The iPod's disk 1 is an image whose sectors are 2048 bytes; its serial
    // carries characters that have no place on a command line.
    folder.write("disk.img", "DISKBYTES and more");
    folder.write("ipod.fixture",
                 "[Win32_DiskDrive]\nBytesPerSector=2048\nCaption=Apple iPod USB Device\n"
                 "Name=\\\\.\\PHYSICALDRIVE1\nSerialNumber=000A27 \"00;1A\n[disks]\nPHYSICALDRIVE1=disk.img\n");
    setenv("CORVINA_WMI_FIXTURE", (folder.path() / "ipod.fixture").c_str(), 1);
    app().ipodDiskNumber = 1;
  }
  void TearDown() override {
    platform::setDiskOpener(nullptr);
    unsetenv("CORVINA_WMI_FIXTURE");
    BootloaderTest::TearDown();
  }

  // Runs the workflow with its dialogs answered; `told` is the message
  // expected at its end, empty for none; `undoAnswer`, when given, answers
  // the question whether to undo an interrupted earlier write.
  void run(const Workflow& workflow, const std::string& told = "",
           std::optional<platform::MsgAnswer> undoAnswer = std::nullopt) {
    std::string name = workflow.name;
    if (name == "Install Loader")
      dialogs.expectMessage("This will install loader1.bin.", platform::MsgAnswer::Yes);
    else if (name == "Write .bin to iPod")
      dialogs.expectOpenFile(windowsPath(outFolder / "image.bin"));
    else
      dialogs.expectSaveFile(windowsPath(outFolder / (name == "Make Backup of Your iPod" ? "backup.bin" : "Apple_OS.bin")));
    if (undoAnswer)
      dialogs.expectMessage("An earlier write to the iPod's firmware partition was interrupted, so the partition "
                            "may be damaged.",
                            *undoAnswer);
    if (!told.empty()) dialogs.expectMessage(told);
    if (name == "Install Loader")
      bootloader::installSelectedLoader("loader1.bin", view);
    else if (name == "Write .bin to iPod")
      bootloader::writeBinToIpod(view);
    else if (name == "Make Backup of Your iPod")
      bootloader::makeBackupOfIpod(view);
    else
      bootloader::makeAppleOsImage(view);
  }
  RecordingBar& bar(const Workflow& workflow) { return workflow.usesBar1 ? view.bar1 : view.bar2; }
  void reset() {
    view = RecordingView{};
    dialogs.verifyAllShown();
    std::filesystem::remove(folder.path() / "tools.log");
    std::filesystem::remove(outFolder / "backup.bin");
  }
};

TEST_F(ToolOutcomeTest, EveryWorkflowTellsWhyItsToolFailedAndResetsItsBar) {
  for (const Workflow& workflow : kWorkflows) {
    SCOPED_TRACE(workflow.name);
    fakeTool(workflow.tool, 3000, {1, "ipodpatcher: the loader does not fit the firmware partition\n"});
    run(workflow, std::string(workflow.name) +
                          " failed.\n\nipodpatcher: the loader does not fit the firmware partition");
    EXPECT_EQ(bar(workflow).values.back(), 0);
    EXPECT_THAT(view.lines.back(), Not(HasSubstr("Loading ...")));
    reset();

    // A tool that cannot be started at all.
    std::filesystem::remove(tempFolder / workflow.tool);
    run(workflow, std::string(workflow.name) + " failed.\n\n" + windowsPath(tempFolder / workflow.tool) +
                          " could not be started: File not found");
    EXPECT_EQ(bar(workflow).values.back(), 0);
    reset();
  }
}

TEST_F(ToolOutcomeTest, TarnwickFailingIsToldAfterAGoodRead) {
  fakeTool("ipodpatcher2", 3000);
  fakeTool("tarnwick", 0, {1, "tarnwick: bootpartition.bin is not an iPod firmware"});
  run(kWorkflows[3], "Make Apple OS Image failed.\n\ntarnwick: bootpartition.bin is not an iPod firmware");
  dialogs.verifyAllShown();
  EXPECT_EQ(view.bar2.values.back(), 0);
  EXPECT_FALSE(std::filesystem::exists(outFolder / "bootpartition.bin"));
}

TEST_F(ToolOutcomeTest, PermissionDeniedAsksTheDesktopForTheDiskAndRunsAgainOnIt) {
  std::vector<std::pair<std::string, DiskUse>> asked;
  platform::setDiskOpener([&](const std::string& device, DiskUse use) {
    asked.emplace_back(device, use);
    return platform::DiskGrant{open((folder.path() / "disk.img").c_str(), O_RDONLY | O_CLOEXEC), ""};
  });
  const char* operations[] = {"-ab loader.bin", "-w ", "-r backup.bin", "-r bootpartition.bin"};
  for (size_t i = 0; i < std::size(kWorkflows); ++i) {
    const Workflow& workflow = kWorkflows[i];
    SCOPED_TRACE(workflow.name);
    asked.clear();
    fakeTool(workflow.tool, 3000, {0, "", true});
    run(workflow);
    dialogs.verifyAllShown();  // nothing to tell
    EXPECT_THAT(asked, ElementsAre(std::pair{(folder.path() / "disk.img").string(), workflow.use}));
    std::vector<std::string> log = toolLog();
    if (workflow.tool == std::string("ipodpatcher2")) log.pop_back();  // tarnwick's line
    ASSERT_EQ(log.size(), 3u);
    // The second run names the descriptor, the sector size and the serial.
    EXPECT_THAT(log[1], ::testing::MatchesRegex(".*\\|--disk /dev/fd/[0-9]+ --sector-size 2048 --serial "
                                                "000A27001A " + std::string(operations[i]) + ".*"));
    EXPECT_EQ(log[2], "disk:DISKBYTES");
    EXPECT_NE(bar(workflow).values.back(), 0);
    reset();
  }
  // Installed from the command line at start-up, before the iPod's disk
  // number is known: the disk the service captions as an iPod.
  app().ipodDiskNumber = kNoDiskNumber;
  asked.clear();
  run(kWorkflows[0]);
  EXPECT_THAT(asked, ElementsAre(std::pair{(folder.path() / "disk.img").string(), DiskUse::Write}));
  EXPECT_EQ(toolLog().back(), "disk:DISKBYTES");
}

TEST_F(ToolOutcomeTest, PermissionDeniedWithoutTheDesktopsHelpNamesTheWaysOut) {
  fakeTool("ipodpatcher.exe", 0, {0, "", true});
  const std::string denial =
      "Install Loader failed.\n\nipodpatcher: permission denied on /dev/sdz (Apple iPod)\n"
      "ipodpatcher: install the udev rule or run with sudo\n\n";
  const std::string rule = "The udev rule /usr/lib/udev/rules.d/70-corvina-ipod.rules gives the user";

  run(kWorkflows[0], denial + "The desktop's disk service did not open the iPod's disk: "
                                 "no desktop disk service is available.\n" + rule);
  reset();

  platform::setDiskOpener([](const std::string&, DiskUse) { return platform::DiskGrant{-1, "Not authorized"}; });
  run(kWorkflows[0], denial + "The desktop's disk service did not open the iPod's disk: Not authorized.\n" + rule);
  reset();

  // A disk number the service does not know gives no disk to ask for.
  app().ipodDiskNumber = 7;
  run(kWorkflows[0], denial + "The desktop's disk service did not open the iPod's disk: "
                                 "the iPod's disk is not known.\n" + rule);
  dialogs.verifyAllShown();
  EXPECT_EQ(toolLog().size(), 1u);
}

TEST_F(ToolOutcomeTest, AnInterruptedEarlierWriteIsUndoneWhenTheUserAgreesAndTheWriteGoesOn) {
  const char* operations[] = {"-ab loader.bin", "-w "};
  for (size_t i = 0; i < 2; ++i) {
    const Workflow& workflow = kWorkflows[i];
    SCOPED_TRACE(workflow.name);
    std::filesystem::remove(tempFolder / "recovered");
    fakeTool(workflow.tool, 0, {0, "", false, true});

    // Declined: the tool's refusal is told and nothing else runs.
    run(workflow,
        std::string(workflow.name) + " failed.\n\nipodpatcher: a write to /dev/sdz was interrupted; run "
                                     "ipodpatcher --recover on it before writing again",
        platform::MsgAnswer::No);
    EXPECT_EQ(toolLog().size(), 1u);
    EXPECT_EQ(bar(workflow).values.back(), 0);
    reset();

    // Agreed: the partition is recovered on the same disk, then written.
    run(workflow, "", platform::MsgAnswer::Yes);
    std::vector<std::string> log = toolLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_THAT(log[0], HasSubstr(operations[i]));
    EXPECT_THAT(log[1], ::testing::EndsWith("|--recover"));
    EXPECT_THAT(log[2], HasSubstr(operations[i]));
    // The full bar of the refused run went back to 0 for the question,
    // before the recovery's own count began (at 0, twice).
    const std::vector<int64_t>& values = bar(workflow).values;
    const int64_t full = *std::max_element(values.begin(), values.end()), zeroed[] = {full, 0, 0, 0};
    EXPECT_NE(std::search(values.begin(), values.end(), std::begin(zeroed), std::end(zeroed)), values.end());
    EXPECT_NE(values.back(), 0);
    reset();
  }
}

TEST_F(ToolOutcomeTest, AFailedRecoveryIsToldInPlaceOfTheWrite) {
  // A tool that is always refused, and whose recovery fails as well.
  fakeTool("ipodpatcher.exe", 0, {5, "ipodpatcher: the partition table of /dev/sdz changed since the interrupted write"});
  run(kWorkflows[0],
      "Install Loader failed.\n\nipodpatcher: the partition table of /dev/sdz changed since the interrupted write",
      platform::MsgAnswer::Yes);
  EXPECT_THAT(toolLog(), ElementsAre(HasSubstr("-ab loader.bin"), HasSubstr("--recover")));
}

}  // namespace
}  // namespace corvina::testing
