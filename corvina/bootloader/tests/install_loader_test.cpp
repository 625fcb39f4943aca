/*
 * Tests the bootloader functions that list the loader files in app/Files, map loader names to
 * picture indexes and install a loader. An install asks for confirmation, copies the chosen file
 * into the temp folder as loader.bin and runs the partition tool there with "-ab loader.bin",
 * reporting status lines and a counted progress bar to the recording view. "Custom" takes its file
 * from an open-file dialog instead of a question. The fixture's fake tool logs each run as
 * tool|working folder|arguments, which toolLog returns, so the tests can check what ran and from
 * where.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "bootloader/install_loader.h"
#include "bootloader/loader_files.h"
#include "bootloader_fixture.h"

namespace corvina::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using platform::MsgAnswer;

// Every test starts with a fake ipodpatcher.exe in the temp folder and two known loaders in
// app/Files whose contents ("one", "two-five") tell which file was copied.
class InstallLoaderTest : public BootloaderTest {
 protected:
  void SetUp() override {
    BootloaderTest::SetUp();
    fakeTool("ipodpatcher.exe");
    folder.write("app/Files/loader1.bin", "one");
    folder.write("app/Files/loader2.5.bin", "two-five");
  }
  std::string loaderCopy() { return readFile(tempFolder / "loader.bin"); }
  // The exact log line of one install run: the tool name, the temp folder as working directory and
  // the fixed argument, always naming the copy rather than the source file.
  std::string installLine() { return "ipodpatcher.exe|" + tempFolder.string() + "|-ab loader.bin"; }
};

// Only .bin files are listed, in no fixed order, so the names are sorted first; the four known
// names map to pictures 0 to 3 and any other name maps to kOtherLoaderPicture.
TEST_F(InstallLoaderTest, ListsTheBinFilesAndPicturesTheKnownNames) {
  folder.write("app/Files/readme.txt");
  folder.write("app/Files/mine.bin");
  auto names = bootloader::loaderFileNames();
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("loader1.bin", "loader2.5.bin", "mine.bin"));
  EXPECT_EQ(bootloader::loaderPicture("loader1.bin"), 0);
  EXPECT_EQ(bootloader::loaderPicture("loader2.3.bin"), 1);
  EXPECT_EQ(bootloader::loaderPicture("loader2.4.bin"), 2);
  EXPECT_EQ(bootloader::loaderPicture("loader2.5.bin"), 3);
  EXPECT_EQ(bootloader::loaderPicture("mine.bin"), bootloader::kOtherLoaderPicture);

  // A missing Files folder yields an empty list, not an error.
  std::filesystem::remove_all(appFolder / "Files");
  EXPECT_TRUE(bootloader::loaderFileNames().empty());
}

TEST_F(InstallLoaderTest, ConfirmedLoaderIsCopiedAndAddedWithProgressAndStatus) {
  dialogs.expectMessage("This will install loader2.5.bin. Would you like to contunue?", MsgAnswer::Yes);
  bootloader::installSelectedLoader("loader2.5.bin", view);
  dialogs.verifyAllShown();
  EXPECT_EQ(dialogs.shown()[0].title, "Contunue?");
  EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::YesNo);

  EXPECT_EQ(loaderCopy(), "two-five");
  EXPECT_THAT(toolLog(), ElementsAre(installLine()));
  // The bracket records the tool arguments that had run when each line was shown, so all three
  // status lines come after the tool's single run.
  EXPECT_THAT(view.lines, ElementsAre("Status: Installing... [after: -ab loader.bin]",
                                      "Status: idle [after: -ab loader.bin]",
                                      "Status: Loading ... [after: -ab loader.bin]"));
  // The counted loop: 0 to 50000 on a visible bar that stays full.
  EXPECT_THAT(view.bar1.maxima, ElementsAre(50000));
  EXPECT_THAT(view.bar1.visible, ElementsAre(true));
  // 50002 values are one reset to 0 followed by the 50001 counts 0, 1, …, 50000, which is why
  // values[1] is 0 as well.
  ASSERT_EQ(view.bar1.values.size(), 50002u);  // the reset to 0, then every count
  EXPECT_EQ(view.bar1.values[1], 0);
  EXPECT_EQ(view.bar1.values.back(), 50000);
}

TEST_F(InstallLoaderTest, MenuEntryInstallsTheSameFileAsTheButton) {
  dialogs.expectMessage("This will install loader1.bin.", MsgAnswer::Yes);
  bootloader::installMenuLoader("loader1.bin", view);
  EXPECT_EQ(loaderCopy(), "one");
  EXPECT_THAT(toolLog(), ElementsAre(installLine()));
}

// Each refusal path in turn: No from either entry point, a cancelled Custom dialog and an empty
// selection, which shows no dialog at all; none of them copies, runs the tool or shows a status
// line.
TEST_F(InstallLoaderTest, NothingStartsWithoutAYesOrASelection) {
  dialogs.expectMessage("This will install loader1.bin.", MsgAnswer::No);
  bootloader::installSelectedLoader("loader1.bin", view);
  dialogs.expectMessage("This will install loader1.bin.", MsgAnswer::No);
  bootloader::installMenuLoader("loader1.bin", view);
  dialogs.expectOpenFile("");  // "Custom", cancelled
  bootloader::installSelectedLoader("Custom", view);
  bootloader::installSelectedLoader("", view);  // nothing selected: no dialog either
  dialogs.verifyAllShown();
  EXPECT_FALSE(std::filesystem::exists(tempFolder / "loader.bin"));
  EXPECT_TRUE(toolLog().empty());
  EXPECT_TRUE(view.lines.empty());
}

// For Custom the dialog's Windows-form path is the only input; no question is asked before the
// copy.
TEST_F(InstallLoaderTest, CustomFileIsInstalledWithoutConfirmation) {
  auto mine = folder.write("elsewhere/my.bin", "custom loader");
  dialogs.expectOpenFile(windowsPath(mine));
  bootloader::installSelectedLoader("Custom", view);
  dialogs.verifyAllShown();
  EXPECT_EQ(dialogs.shown()[0].title, "Select File To Open");
  EXPECT_EQ(loaderCopy(), "custom loader");
  EXPECT_THAT(toolLog(), ElementsAre(installLine()));
}

TEST_F(InstallLoaderTest, MissingOrUncopyableImageInstallsNothing) {
  // A path from the command line may name nothing.
  dialogs.expectMessage("does not exist. Nothing was installed.");
  // installBin is called directly with a path that names no file, so the check happens before any
  // copy.
  bootloader::installBin(windowsPath(folder.path() / "gone.bin"), view);

  // A copy that fails (here: loader.bin is a folder) must not let the tool
  // install what \temp held before.
  std::filesystem::create_directory(tempFolder / "loader.bin");
  dialogs.expectMessage("could not be copied");
  bootloader::installBin(windowsPath(appFolder / "Files" / "loader1.bin"), view);

  dialogs.verifyAllShown();
  EXPECT_TRUE(toolLog().empty());
  EXPECT_TRUE(view.lines.empty());
}

}  // namespace
}  // namespace corvina::testing
