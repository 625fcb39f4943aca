// Disk images for the partition tool's tests: an MBR, a firmware partition
// and a small music partition, in a temporary folder; and a way to run the
// built tool (and tarnwick, the reference for the builds) in that folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.h"
#include "sample_disk.h"

using Bytes = std::vector<unsigned char>;

using tarnwick::sample::DiskLayout;
using tarnwick::sample::makeDisk;
using tarnwick::sample::makeMbr;

// The firmware partition's bytes of a disk image, and everything else.
Bytes partitionOf(const Bytes& disk, const DiskLayout& layout);
Bytes outsidePartitionOf(const Bytes& disk, const DiskLayout& layout);

// A vendor-style firmware: an operating system image in slot 0, an updater in
// slot 1, and for `withResource` a resource image ("rsrc") in slot 2.
Bytes vendorFirmware(uint16_t formatVersion, size_t osSize, bool withResource = false);

// The management service's fixture and the drive map of the test process
// never reach the tools; a test sets them through `environment`.
inline const std::vector<std::string> kToolVariables = {"CORVINA_WMI_FIXTURE", "CORVINA_DRIVES",
                                                       "IPODPATCHER_TEST_FAULT"};

// A test folder with the disk image "disk.img" in it, and the tools. The
// partition tool keeps its backups in the folder's "data" folder.
struct DiskFolder {
    TempFolder dir{"ipodpatcher-test"};

    Environment environment;   // of the partition tool

    ToolRun patcher(const std::vector<std::string>& args) const {
        Environment variables = environment;
        variables.emplace_back("XDG_DATA_HOME", file("data"));
        return runProgram(IPODPATCHER_PATH, args, dir.path(), variables, kToolVariables);
    }
    std::string backupFolder() const { return file("data/corvina/backups"); }
    // The names in the backup folder, sorted.
    std::vector<std::string> backupFiles() const;
    // The path of the one backup there; fails the test unless there is one.
    std::string onlyBackup() const;
    ToolRun tarnwick(const std::vector<std::string>& args) const {
        return runProgram(TARNWICK_PATH, args, dir.path(), {}, kToolVariables);
    }
    std::string file(const std::string& name) const { return dir.file(name); }
};
