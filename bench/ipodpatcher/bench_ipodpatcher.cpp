// Reads and writes an 80 MB firmware partition of a disk image with the
// partition tool and compares the times with dd copying the same bytes with
// the same synchronisation (the output flushed to the medium), measured in
// the same run. The tool's write first saves the partition as a backup, then
// writes, syncs and reads the partition back from the medium and compares;
// its floor is dd doing the same: the backup (a read into a synced file), the
// write (conv=fsync) and a read that bypasses the page cache (iflag=direct).
// Usage: bench_ipodpatcher [megabytes [loop]]   (best of nine runs each)
// With "loop" (root only) the disk is a loop device over the image, a real
// block device as an iPod is.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/command_timing.h"
#include "sample_disk.h"
#include "sample_firmware.h"

namespace fs = std::filesystem;
using namespace tarnwick::sample;

namespace {

constexpr uint32_t kFirmwareStart = 63;   // sectors of 512 bytes

// An MBR disk image whose firmware partition holds a firmware filling it.
void makeDiskImage(const std::string& path, uint32_t partitionSectors) {
    DiskLayout layout;
    layout.firmwareStart = kFirmwareStart;
    layout.firmwareSectors = partitionSectors;
    layout.musicSectors = 2048;
    SampleImage os;
    os.bytes = patternBytes(size_t(partitionSectors) * 512 - 0x4600, 1);
    writeFile(path, makeDisk(layout, makeFirmware(3, {os})));
}

}  // namespace

int main(int argc, char* argv[]) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 80;
    char pattern[] = "/var/tmp/bench-ipodpatcher-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string d = dir.string() + "/";
    const uint64_t partitionBytes = uint64_t(megabytes) << 20;
    makeDiskImage(d + "disk.img", uint32_t(partitionBytes / 512));
    const std::string tool = IPODPATCHER_PATH;
    std::string disk = d + "disk.img";
    if (argc > 2 && std::string(argv[2]) == "loop") {
        const std::string attach = "losetup --find --show " + disk + " > " + d + "loop";
        if (std::system(attach.c_str()) != 0) {
            std::fprintf(stderr, "cannot attach a loop device (root only)\n");
            fs::remove_all(dir);
            return 1;
        }
        std::ifstream(d + "loop") >> disk;
    }
    const std::string offset = std::to_string(uint64_t(kFirmwareStart) * 512);
    const std::string count = std::to_string(partitionBytes);

    const std::string ddRead = "dd if=" + disk + " of=" + d + "dd.bin bs=1M iflag=skip_bytes,count_bytes skip=" +
                               offset + " count=" + count + " conv=fsync status=none";
    const std::string toolRead = tool + " --disk " + disk + " -r " + d + "backup.bin";
    const std::string ddWrite = "dd if=" + d + "dd.bin of=" + disk + " bs=1M oflag=seek_bytes seek=" +
                                offset + " conv=notrunc,fsync status=none";
    const std::string ddDirectRead = "dd if=" + disk + " of=/dev/null bs=1M iflag=direct,skip_bytes,count_bytes skip=" +
                                     offset + " count=" + count + " status=none";
    // The tool keeps its backups in the bench folder; they are removed
    // between runs, outside the timing.
    const std::string toolWrite = "XDG_DATA_HOME=" + d + "data " + tool + " --disk " + disk +
                                  " -w " + d + "backup.bin >/dev/null";
    const fs::path backups = dir / "data";

    // Alternate the two so that both see the same state of the caches.
    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    for (int round = 0; round < 9; ++round) {
        best[0] = std::min(best[0], bench::commandSeconds(ddRead));
        best[1] = std::min(best[1], bench::commandSeconds(toolRead));
        best[2] = std::min(best[2], bench::commandSeconds(ddWrite));
        best[4] = std::min(best[4], bench::commandSeconds(ddDirectRead));
        best[3] = std::min(best[3], bench::commandSeconds(toolWrite));
        fs::remove_all(backups);
    }
    const double floor = best[0] + best[2] + best[4];
    std::printf("firmware partition:      %zu MB\n", megabytes);
    std::printf("read   dd (reference):   %.3f s\n", best[0]);
    std::printf("read   ipodpatcher -r:   %.3f s  ratio %.2f x dd\n", best[1], best[1] / best[0]);
    std::printf("write  dd (reference):   %.3f s\n", best[2]);
    std::printf("read   dd iflag=direct:  %.3f s\n", best[4]);
    std::printf("verified write floor:    %.3f s  (dd backup + dd write + dd direct read)\n", floor);
    std::printf("write  ipodpatcher -w:   %.3f s  ratio %.2f x floor (backup, write, read-back)\n",
                best[3], best[3] / floor);
    if (disk != d + "disk.img" && std::system(("losetup -d " + disk).c_str()) != 0)
        std::fprintf(stderr, "could not detach %s\n", disk.c_str());
    fs::remove_all(dir);
    return 0;
}
