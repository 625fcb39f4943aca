#include "command_line.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "disk_locator.h"
#include "failure.h"
#include "operations.h"

namespace ipodpatcher {

const char kUsageText[] =
    "Usage: ipodpatcher [N | --disk PATH [--sector-size 512|2048]] -r FILE\n"
    "       ipodpatcher [N | --disk PATH [--sector-size 512|2048]] -w FILE\n"
    "       ipodpatcher [N | --disk PATH [--sector-size 512|2048]] -ab FILE\n"
    "       ipodpatcher -h\n"
    "\n"
    "Works on the firmware partition of an iPod formatted for Windows: the first\n"
    "partition (type 0) of its MBR partition table.\n"
    "\n"
    "  N              the disk \\\\.\\PHYSICALDRIVE<N>; without N or --disk, the\n"
    "                 first disk that is an iPod with such a partition table\n"
    "  --disk PATH    a block device or a disk image file\n"
    "  --sector-size  the sector size of a disk image file (512 unless given);\n"
    "                 a block device's own sector size is always used\n"
    "  -r FILE        read the firmware partition into FILE\n"
    "  -w FILE        write FILE, an iPod firmware, into the firmware partition;\n"
    "                 the partition's bytes behind it stay as they are\n"
    "  -ab FILE       add the raw loader image FILE as boot loader: the loader\n"
    "                 comes first and chains the partition's operating system\n"
    "                 image (image 0), as \"tarnwick -g GEN -o new -i IMAGE0 FILE\"\n"
    "                 builds it, GEN taken from the partition's own firmware;\n"
    "                 a partition that already holds a loader build gets its\n"
    "                 loader replaced and keeps the images the loader chains\n"
    "  -h             print this text\n"
    "\n"
    "A disk whose partition table or firmware partition does not look like an\n"
    "iPod's is refused, a result that does not fit the partition is refused\n"
    "before anything is written, nothing is written outside the firmware\n"
    "partition, and every write is read back and compared.\n";

namespace {

enum class Operation { None, Read, Write, AddBootLoader };

struct Arguments {
    bool help = false;
    std::optional<int> diskNumber;
    std::optional<std::string> diskPath;
    std::optional<unsigned> sectorSize;
    Operation operation = Operation::None;
    std::string file;
};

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
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) throw Failure(std::string(arg) + " needs " + what);
            return argv[++i];
        };
        auto setOperation = [&](Operation operation) {
            if (args.operation != Operation::None)
                throw Failure("give only one of -r, -w and -ab");
            args.operation = operation;
            args.file = value("a file name");
        };
        if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg == "-r") {
            setOperation(Operation::Read);
        } else if (arg == "-w") {
            setOperation(Operation::Write);
        } else if (arg == "-ab") {
            setOperation(Operation::AddBootLoader);
        } else if (arg == "--disk") {
            if (args.diskPath) throw Failure("give --disk only once");
            args.diskPath = value("a block device or disk image file");
        } else if (arg == "--sector-size") {
            const std::string size = value("512 or 2048");
            if (size != "512" && size != "2048")
                throw Failure("--sector-size must be 512 or 2048, not " + size);
            args.sectorSize = unsigned(std::stoul(size));
        } else if (const auto number = parseDiskNumber(arg)) {
            if (args.diskNumber) throw Failure("give only one disk number");
            args.diskNumber = *number;
        } else {
            throw Failure("unknown argument \"" + std::string(arg) + "\" (-h prints the usage)");
        }
    }
    if (args.help) return args;
    if (args.diskNumber && args.diskPath) throw Failure("give a disk number or --disk, not both");
    if (args.sectorSize && !args.diskPath)
        throw Failure("--sector-size goes with --disk");
    if (args.operation == Operation::None)
        throw Failure("nothing to do: give -r, -w or -ab with a file name (-h prints the usage)");
    return args;
}

void run(const Arguments& args) {
    DiskChoice disk;
    if (args.diskPath) {
        disk = {{*args.diskPath, hostPath(*args.diskPath)}, args.sectorSize};
    } else {
        const std::string path = args.diskNumber ? diskOfNumber(*args.diskNumber) : firstIpodDisk();
        disk = {{path, path}, std::nullopt};
    }
    const PathArgument file{args.file, hostPath(args.file)};
    switch (args.operation) {
    case Operation::Read: readPartition(disk, file); break;
    case Operation::Write: writePartition(disk, file); break;
    case Operation::AddBootLoader: addBootLoader(disk, file); break;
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
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ipodpatcher: %s\n", error.what());
        return 1;
    }
}

}  // namespace ipodpatcher
