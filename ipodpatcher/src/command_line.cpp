/*
 * Turns argv into one operation on one disk and maps the outcome to the exit status.
 * parseArguments walks the arguments once, filling Arguments and throwing kBadUsage Failures for
 * anything unknown, repeated or inconsistent. run picks the disk by path, by number or by
 * searching for the first iPod, then dispatches to the operation. runCommandLine prints a
 * Failure's message and returns its status, or returns 1 for any other std::exception.
 */
#include "command_line.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "disk_locator.h"
#include "failure.h"
#include "operations.h"
#include "protected_write.h"

namespace ipodpatcher {

// Printed to standard output for -h or --help.
const char kUsageText[] =
    "Usage: ipodpatcher [DISK] -r FILE\n"
    "       ipodpatcher [DISK] -w FILE\n"
    "       ipodpatcher [DISK] -ab FILE\n"
    "       ipodpatcher [DISK] --recover\n"
    "       ipodpatcher -h\n"
    "DISK:  N | --disk PATH [--sector-size 512|2048] [--serial TEXT]\n"
    "\n"
    "Works on the firmware partition of an iPod formatted for Windows: the first\n"
    "partition (type 0) of its MBR partition table.\n"
    "\n"
    "  N              the disk \\\\.\\PHYSICALDRIVE<N>; without N or --disk, the\n"
    "                 first disk that is an iPod with such a partition table\n"
    "  --disk PATH    a block device, a disk image file, or /dev/fd/N for a\n"
    "                 descriptor this program inherited open on the disk\n"
    "  --sector-size  the sector size of a disk image file; without it, the one\n"
    "                 of 512 and 2048 with which the image holds a firmware\n"
    "                 partition (a block device's own size is always used)\n"
    "  --serial TEXT  the disk's serial number, naming its backups\n"
    "  -r FILE        read the firmware partition into FILE\n"
    "  -w FILE        write FILE, an iPod firmware, into the firmware partition;\n"
    "                 the partition's bytes behind it stay as they are\n"
    "  -ab FILE       add the raw loader image FILE as boot loader: the loader\n"
    "                 comes first and chains the partition's operating system\n"
    "                 image (image 0), as \"tarnwick -g GEN -o new -i IMAGE0 FILE\"\n"
    "                 builds it, GEN taken from the partition's own firmware;\n"
    "                 a partition that already holds a loader build gets its\n"
    "                 loader replaced and keeps the images the loader chains\n"
    "  --recover      put back the backup of an interrupted write\n"
    "  -h             print this text\n"
    "\n"
    "A disk whose partition table or firmware partition does not look like an\n"
    "iPod's is refused, a result that does not fit the partition is refused\n"
    "before anything is written, and nothing is written outside the firmware\n"
    "partition. Before -w and -ab write, the partition is saved to\n"
    "$XDG_DATA_HOME/corvina/backups (printed as \"backup: PATH\"); every write\n"
    "is read back and compared, and one that fails is undone from the backup.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad usage, 3 permission denied on the\n"
    "disk, 4 the disk is busy, 5 an interrupted write waits for --recover.\n";

namespace {

// None means no operation flag has been seen yet; setOperation relies on it to refuse a second
// one.
enum class Operation { None, Read, Write, AddBootLoader, Recover };

// Each optional stays empty when its flag is absent, so the checks after parsing can tell a given
// value from a default.
struct Arguments {
    bool help = false;
    std::optional<int> diskNumber;
    std::optional<std::string> diskPath;
    std::optional<unsigned> sectorSize;
    std::optional<std::string> serial;
    Operation operation = Operation::None;
    std::string file;
};

// Accepts one to four decimal digits only: "12" gives 12, while "12345", "-1" and "" are not disk
// numbers; four digits keep the value at most 9999, well inside int.
std::optional<int> parseDiskNumber(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

Arguments parseArguments(int argc, char* argv[]) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Consumes the next argument and advances i, so the loop does not see it again; at the end
        // of argv it throws, as in "-r needs a file name".
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) throw Failure(std::string(arg) + " needs " + what, kBadUsage);
            return argv[++i];
        };
        auto setOperation = [&](Operation operation) {
            if (args.operation != Operation::None)
                throw Failure("give only one of -r, -w, -ab and --recover", kBadUsage);
            args.operation = operation;
            // The file name must come right after the flag: "-r FILE".
            if (operation != Operation::Recover) args.file = value("a file name");
        };
        // -h may appear anywhere; unknown arguments still throw while parsing, but the checks
        // after the loop are skipped.
        if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg == "-r") {
            setOperation(Operation::Read);
        } else if (arg == "-w") {
            setOperation(Operation::Write);
        } else if (arg == "-ab") {
            setOperation(Operation::AddBootLoader);
        } else if (arg == "--recover") {
            setOperation(Operation::Recover);
        } else if (arg == "--serial") {
            args.serial = value("the disk's serial number");
        } else if (arg == "--disk") {
            if (args.diskPath) throw Failure("give --disk only once", kBadUsage);
            args.diskPath = value("a block device or disk image file");
        } else if (arg == "--sector-size") {
            const std::string size = value("512 or 2048");
            // Only these two exact strings get through, so stoul below always succeeds.
            if (size != "512" && size != "2048")
                throw Failure("--sector-size must be 512 or 2048, not " + size, kBadUsage);
            args.sectorSize = unsigned(std::stoul(size));
        } else if (const auto number = parseDiskNumber(arg)) {
            if (args.diskNumber) throw Failure("give only one disk number", kBadUsage);
            args.diskNumber = *number;
        } else {
            throw Failure("unknown argument \"" + std::string(arg) + "\" (-h prints the usage)",
                          kBadUsage);
        }
    }
    // Help returns before the consistency checks, so "-h" alone needs no operation.
    if (args.help) return args;
    if (args.diskNumber && args.diskPath)
        throw Failure("give a disk number or --disk, not both", kBadUsage);
    if (args.sectorSize && !args.diskPath)
        throw Failure("--sector-size goes with --disk", kBadUsage);
    if (args.serial && !args.diskPath) throw Failure("--serial goes with --disk", kBadUsage);
    if (args.operation == Operation::None)
        throw Failure("nothing to do: give -r, -w or -ab with a file name, or --recover "
                      "(-h prints the usage)",
                      kBadUsage);
    return args;
}

void run(const Arguments& args) {
    // Both a path and a number were refused during parsing; with neither, the first disk found to
    // be an iPod is used.
    const DiskChoice disk = args.diskPath     ? diskOfPath(*args.diskPath, args.sectorSize, args.serial)
                            : args.diskNumber ? diskOfNumber(*args.diskNumber)
                                              : firstIpodDisk();
    // Recovery takes no file, so it returns before the file argument is built.
    if (args.operation == Operation::Recover) return recoverPartition(disk);
    // The file carries its text as given alongside hostPath's result for it.
    const PathArgument file{args.file, hostPath(args.file)};
    switch (args.operation) {
    case Operation::Read: readPartition(disk, file); break;
    case Operation::Write: writePartition(disk, file); break;
    case Operation::AddBootLoader: addBootLoader(disk, file); break;
    // These cases cannot arrive here; they are listed so the switch names every enumerator.
    case Operation::Recover:
    case Operation::None: break;
    }
}

}  // namespace

int runCommandLine(int argc, char* argv[]) {
    try {
        const Arguments args = parseArguments(argc, argv);
        if (args.help) {
            std::fputs(kUsageText, stdout);
            return 0;
        }
        run(args);
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "ipodpatcher: %s\n", failure.what());
        return failure.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ipodpatcher: %s\n", error.what());
        return 1;
    }
}

}  // namespace ipodpatcher
