// A real block device for the tests: a loop device over an image file,
// attached with `losetup --find --show [--sector-size N]` and detached when
// the object goes, also when a test fails part-way. Attaching needs root
// (CI runs as root); elsewhere the tests that need one skip themselves.
#pragma once

#include <string>

#include "test_disk.h"

class LoopDevice {
public:
    LoopDevice(const std::string& image, unsigned sectorSize);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    bool attached() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // The whole device's bytes, and replacing them (synced, the device's
    // cache dropped, as another program would leave it).
    Bytes read() const;
    void write(const Bytes& bytes) const;

private:
    std::string path_;
};

// Skips the current test unless `device` is attached.
#define REQUIRE_ATTACHED(device)                                                      \
    if (!(device).attached()) GTEST_SKIP() << "no loop device (losetup needs root)"
