// The command line: usage, argument errors and their one-line messages.
#include <gtest/gtest.h>

#include "command_line.h"
#include "sample_firmware.h"
#include "test_disk.h"

using tarnwick::sample::writeFile;

namespace {

// One command-line case: the arguments, the exit status expected and the exact standard-error
// text.
struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
};

// Status 2 marks argument errors found before any file is touched; status 1 marks failures to open
// or accept a disk or file; status 0 marks success.
const Case kCases[] = {
    {"Help", {"-h"}, 0, ""},
    {"NoArguments", {}, 2, "ipodpatcher: nothing to do: give -r, -w or -ab with a file name, or --recover (-h prints the usage)\n"},
    {"OnlyADiskNumber", {"2"}, 2, "ipodpatcher: nothing to do: give -r, -w or -ab with a file name, or --recover (-h prints the usage)\n"},
    {"OperationWithoutFile", {"-r"}, 2, "ipodpatcher: -r needs a file name\n"},
    {"TwoOperations", {"--disk", "disk.img", "-r", "a.bin", "-ab", "b.bin"}, 2, "ipodpatcher: give only one of -r, -w, -ab and --recover\n"},
    {"UnknownOption", {"-x", "-r", "a.bin"}, 2, "ipodpatcher: unknown argument \"-x\" (-h prints the usage)\n"},
    {"NumberAndDisk", {"1", "--disk", "disk.img", "-r", "a.bin"}, 2, "ipodpatcher: give a disk number or --disk, not both\n"},
    {"TwoNumbers", {"1", "2", "-r", "a.bin"}, 2, "ipodpatcher: give only one disk number\n"},
    {"DiskWithoutPath", {"-r", "a.bin", "--disk"}, 2, "ipodpatcher: --disk needs a block device or disk image file\n"},
    {"OddSectorSize", {"--disk", "disk.img", "--sector-size", "1024", "-r", "a.bin"}, 2, "ipodpatcher: --sector-size must be 512 or 2048, not 1024\n"},
    {"SectorSizeWithoutDisk", {"--sector-size", "2048", "-r", "a.bin"}, 2, "ipodpatcher: --sector-size goes with --disk\n"},
    {"MissingDisk", {"--disk", "none.img", "-r", "a.bin"}, 1, "ipodpatcher: cannot open none.img: No such file or directory\n"},
    {"DiskIsAFolder", {"--disk", ".", "-r", "a.bin"}, 1, "ipodpatcher: . is neither a block device nor a disk image file\n"},
    {"MissingFileToWrite", {"--disk", "disk.img", "-w", "none.bin"}, 1, "ipodpatcher: cannot open none.bin: No such file or directory\n"},
    {"MissingLoader", {"--disk", "disk.img", "-ab", "none.bin"}, 1, "ipodpatcher: cannot open the loader image none.bin: No such file or directory\n"},
    {"SerialWithoutDisk", {"--serial", "X1", "--recover"}, 2, "ipodpatcher: --serial goes with --disk\n"},
    {"ReadSucceeds", {"--disk", "disk.img", "-r", "backup.bin"}, 0, ""},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<Case> {};

}  // namespace

// Every case runs in a fresh folder holding a valid iPod disk image, so the cases that reach the
// disk fail only for their own reason and `ReadSucceeds` can succeed.
TEST_P(CommandLine, ExitsWithItsStatusAndOneLineMessage) {
    const Case& c = GetParam();
    DiskFolder folder;
    const DiskLayout layout{};
    writeFile(folder.file("disk.img"), makeDisk(layout, vendorFirmware(3, 20000)));
    const ToolRun run = folder.patcher(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    // Only `-h` writes to standard output, and it writes exactly the usage text; every other case,
    // including a successful read, leaves it empty.
    EXPECT_EQ(run.out, c.args == std::vector<std::string>{"-h"} ? ipodpatcher::kUsageText : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
