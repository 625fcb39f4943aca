/*
 * Runs the built UnRAR.exe as a shell command against archives the tests make, either with the RAR
 * builder or with libarchive's zip writer. Each test checks the exit status, the printed output
 * and exactly which files are left. Every test gets a fresh temporary folder whose "target"
 * subfolder is the working folder, and E: is mapped to the temporary folder through
 * CORVINA_DRIVES, so archives are named by Windows paths. The full-disk test calls extractArchive
 * in this process instead, so the write fault it injects here applies to it.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "extract.h"
#include "platform/drives.h"
#include "platform/file_faults.h"
#include "rar_builder.h"
#include "testing/temp_folder.h"

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;

// An encrypted zip (traditional encryption) written by libarchive.
void writeEncryptedZip(const fs::path& path, const std::string& password,
                       const std::vector<std::pair<std::string, std::string>>& files) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // zipcrypt selects traditional zip encryption; if the option is refused, the assertion returns
  // from the helper and prints libarchive's error text.
  ASSERT_EQ(archive_write_set_options(a, "zip:encryption=zipcrypt"), ARCHIVE_OK) << archive_error_string(a);
  // The passphrase is set before the archive is opened, so each entry written after it is
  // encrypted with it.
  archive_write_set_passphrase(a, password.c_str());
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const auto& [name, content] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size is set before the header is written, so the writer knows how much data follows each
    // entry.
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    archive_write_header(a, e);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

class UnrarTest : public ::testing::Test {
 protected:
  void SetUp() override { target = folder.mkdir("target"); }

  // Runs UnRAR.exe in the target folder with E: mapped to the test folder.
  int unrar(const std::string& arguments) {
    // The shell changes into the target first, so the extractor unpacks there. E: is marked
    // removable, so extracted files also lose their execute bits. Both stdout and stderr go to
    // out.txt in the temporary folder, beside the target rather than inside it.
    std::string command = "cd '" + target.string() + "' && CORVINA_DRIVES='E:=" + folder.path().string() +
                          ":removable' '" + UNRAR_PROGRAM + "' " + arguments + " > '" +
                          (folder.path() / "out.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    output = readFile(folder.path() / "out.txt");
    // A killed or crashed program gives -1, which matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder folder;
  fs::path target;
  std::string output;
};

TEST_F(UnrarTest, ExtractsStoredEntriesWithTheirFoldersAndReplacesOnlyWithY) {
  RarBuilder()
      .folder("mod")
      .file("mod\\lib\\podzilla.so", std::string("ELF\0\x01\x02", 6))
      .file("readme.txt", "hello")
      .writeTo((folder.path() / "Module One.rar").string());
  // An existing file in the target, so the /y run must replace it.
  folder.write("target/readme.txt", "old");

  // The archive named by a Windows path, in other case than the file's name.
  ASSERT_EQ(unrar("x 'E:\\module one.RAR' /y"), 0) << output;
  // The folder "lib" has no entry of its own, yet it is made for the file inside it.
  EXPECT_EQ(readFile(target / "mod/lib/podzilla.so"), std::string("ELF\0\x01\x02", 6));
  EXPECT_EQ(readFile(target / "readme.txt"), "hello");
  // Extraction only reads the archive and leaves it in place.
  EXPECT_TRUE(fs::exists(folder.path() / "Module One.rar"));

  // Without /y an existing file is kept.
  folder.write("target/readme.txt", "mine");
  // A relative archive path, resolved from the target, also works. Without /y the existing file is
  // skipped, which is a warning: status 1.
  EXPECT_EQ(unrar("x ../'Module One.rar'"), 1) << output;
  EXPECT_EQ(readFile(target / "readme.txt"), "mine");
}

TEST_F(UnrarTest, ReadsAPasswordProtectedZipAndRefusesAWrongPassword) {
  writeEncryptedZip(folder.path() / "conmoflz.aas", "574821746852408e",
                    {{"converter/WinAVIMp4cmd.exe", "#!/bin/sh\n"}, {"converter/notes.txt", "n"}});
  EXPECT_EQ(unrar("x 'E:\\conmoflz.aas' /y -pwrong"), 11) << output;
  EXPECT_FALSE(fs::exists(target / "converter/WinAVIMp4cmd.exe"));
  // Giving no -p at all gets the same status as a wrong password.
  EXPECT_EQ(unrar("x 'E:\\conmoflz.aas' /y"), 11) << output;

  ASSERT_EQ(unrar("x 'E:\\conmoflz.aas' /y -p574821746852408e"), 0) << output;
  EXPECT_EQ(readFile(target / "converter/WinAVIMp4cmd.exe"), "#!/bin/sh\n");
  EXPECT_EQ(readFile(target / "converter/notes.txt"), "n");
}

TEST_F(UnrarTest, RefusesEntriesThatWouldLeaveTheTargetFolder) {
  // Four ways out of the target: a leading "..", a ".." that climbs past the start after a folder,
  // a rooted name and a drive letter.
  RarBuilder()
      .file("..\\escaped.txt", "x")
      .file("a\\..\\..\\escaped2.txt", "x")
      .file("\\rooted.txt", "x")
      .file("C:\\drive.txt", "x")
      .file("good.txt", "kept")
      .writeTo((folder.path() / "evil.rar").string());
  EXPECT_EQ(unrar("x E:\\evil.rar /y"), 1) << output;
  EXPECT_EQ(readFile(target / "good.txt"), "kept");
  EXPECT_NE(output.find("escaped.txt: it would be written outside the target folder\n"), std::string::npos)
      << output;
  // Nothing but the good file was written anywhere.
  std::vector<std::string> written;
  // The whole temporary folder is listed recursively, so a file written beside the target, not
  // only inside it, would show.
  for (const auto& e : fs::recursive_directory_iterator(folder.path())) written.push_back(e.path().filename());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"evil.rar", "good.txt", "out.txt", "target"}));
}

TEST_F(UnrarTest, ADamagedArchiveKeepsExistingFilesWhole) {
  std::string bytes = RarBuilder().file("first.txt", "one").file("second.txt", "two two two").bytes();
  // Changing one byte of the second entry's name breaks its header CRC. The first entry is still
  // extracted, and the damage is found at the second.
  bytes[bytes.find("second.txt")] = 'S';  // the header no longer matches its checksum
  folder.write("damaged.rar", bytes);
  folder.write("target/second.txt", "precious");
  EXPECT_EQ(unrar("x E:\\damaged.rar /y"), 3) << output;
  EXPECT_EQ(readFile(target / "second.txt"), "precious");

  // Text after what starts like a RAR signature: the headers cannot be read, which also counts as
  // damaged (3).
  folder.write("garbage.rar", "Rar!\x1a\x07 this is not an archive");
  EXPECT_EQ(unrar("x E:\\garbage.rar /y"), 3) << output;
  // A missing file is an open error (6), unlike a damaged one.
  EXPECT_EQ(unrar("x E:\\missing.rar /y"), 6) << output;
  // x is the only command; e is a usage error (7).
  EXPECT_EQ(unrar("e E:\\damaged.rar"), 7) << output;
  // No temporary file is left behind.
  std::vector<std::string> left;
  // This listing is not recursive; a temporary file left by either failed run would show beside
  // the two names.
  for (const auto& e : fs::directory_iterator(target)) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"first.txt", "second.txt"}));
}

TEST_F(UnrarTest, RefusesNamesWindowsAndFatCannotHoldAndCountsThemAsWarnings) {
  // Each refused name is tried alone beside one good entry, in its own fresh target. The first
  // name holds a newline followed by text shaped like a drive path, to check that a name cannot
  // add a line of its own to the output.
  const char* refused[] = {"x\nZ:*.rar", "ab:c.txt", "star*.txt", "what?.txt", "say\"hi\".txt", "less<.txt",
                           "more>.txt", "pipe|.txt", "dot.", "blank ", "sub.\\in.txt", "CON", "nul.txt",
                           "Com1.so", "lpt9", "aux .txt", "tab\there.txt", "folder\\prn\\x.txt"};
  for (const char* name : refused) {
    RarBuilder().file(name, "bad").file("good.txt", "kept").writeTo((folder.path() / "names.rar").string());
    fs::remove_all(target);
    fs::create_directory(target);
    EXPECT_EQ(unrar("x E:\\names.rar /y"), 1) << name << "\n" << output;
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(target)) written.push_back(e.path().filename());
    EXPECT_EQ(written, std::vector<std::string>{"good.txt"}) << name;
    // The refusal is one line, whatever the name holds.
    EXPECT_NE(output.find(": Windows cannot hold its name\n"), std::string::npos) << output;
    // A raw newline in the output would put "\nZ:" there; its absence shows the refusal stays on
    // one line.
    EXPECT_EQ(output.find("\nZ:"), std::string::npos) << output;
  }
  // Names that look alike but are allowed.
  RarBuilder().file("console.txt", "1").file("com10.txt", "2").file(".hidden", "3").file("a.b.c", "4")
      .writeTo((folder.path() / "fine.rar").string());
  // console.txt and com10.txt only start like device names, and a leading dot or inner dots are
  // allowed; none of these gives a warning.
  EXPECT_EQ(unrar("x E:\\fine.rar /y"), 0) << output;
  for (const char* name : {"console.txt", "com10.txt", ".hidden", "a.b.c"}) EXPECT_TRUE(fs::exists(target / name));
}

TEST_F(UnrarTest, PermissionsFollowTheUmaskAndNothingIsRunnableOnARemovableDrive) {
  RarBuilder()
      .unixFile("tool", "#!/bin/sh\n", 0104777)  // set-id, world-writable, runnable
      .unixFile("data", "d", 0100644)
      .writeTo((folder.path() / "modes.rar").string());
  // Only the permission bits are compared, set-id and sticky included.
  auto modeOf = [](const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  struct Case {
    const char* kind;
    const char* umask;
    mode_t tool, data;
  } cases[] = {{"fixed", "022", 0755, 0644}, {"fixed", "077", 0700, 0600}, {"removable", "022", 0644, 0644}};
  for (const Case& c : cases) {
    fs::remove_all(target);
    fs::create_directory(target);
    // Built by hand to set the umask and the drive kind for each case. The doubled backslash in
    // the unquoted shell word reaches the program as one.
    std::string command = std::string("cd '") + target.string() + "' && umask " + c.umask + " && CORVINA_DRIVES='E:=" +
                          folder.path().string() + ":" + c.kind + "' '" + UNRAR_PROGRAM + "' x E:\\\\modes.rar";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(modeOf(target / "tool"), c.tool) << c.kind << " " << c.umask;
    EXPECT_EQ(modeOf(target / "data"), c.data) << c.kind << " " << c.umask;
  }
}

TEST_F(UnrarTest, AFullDiskHasAStatusAndAMessageOfItsOwn) {
  RarBuilder().file("first.txt", "one").file("second.txt", "two").writeTo((folder.path() / "full.rar").string());
  folder.write("target/second.txt", "precious");
  std::ostringstream out;
  // Fails the second write step; the expected message shows that this step falls in second.txt.
  platform::injectFileFault(platform::FileStep::Write, 2);
  // {true, ""}: overwrite on, no password.
  int status = unrar::extractArchive((folder.path() / "full.rar").string(), target.string(), {true, ""}, out);
  platform::clearFileFaults();
  EXPECT_EQ(status, unrar::kWriteError);
  EXPECT_NE(out.str().find("Write error in second.txt: the disk is full"), std::string::npos) << out.str();
  EXPECT_EQ(readFile(target / "first.txt"), "one");
  // The file being written is neither replaced nor left half-written.
  EXPECT_EQ(readFile(target / "second.txt"), "precious");
  // Only the two names remain: no temporary file from the failed write is left.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(target)) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"first.txt", "second.txt"}));
}

}  // namespace
}  // namespace corvina::testing
