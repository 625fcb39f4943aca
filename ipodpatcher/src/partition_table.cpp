/*
 * Reads the 512-byte MBR of a disk and checks that its first two entries form the expected layout:
 * a type-0 firmware partition followed by a music partition. It then turns the firmware entry's
 * sector numbers into a byte range, using whichever sector size the caller decided on.
 */
#include "partition_table.h"

#include <string>

#include "disk.h"
#include "failure.h"

namespace ipodpatcher {

namespace {

// Standard MBR layout: four 16-byte entries starting at byte 446, then the 0x55 0xAA signature at
// bytes 510 and 511.
constexpr size_t kMbrSize = 512;
constexpr size_t kFirstEntry = 446;
constexpr size_t kEntrySize = 16;

struct MbrEntry {
    uint8_t type;
    uint32_t firstSector;
    uint32_t sectorCount;
};

// Little-endian 32-bit value, as MBR fields are stored.
uint32_t wordAt(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// In each entry, byte 4 is the type, bytes 8 to 11 the first sector and bytes 12 to 15 the sector
// count. Entry 0 starts at byte 446 and entry 1 at byte 462.
MbrEntry entryAt(const unsigned char* mbr, int index) {
    const unsigned char* e = mbr + kFirstEntry + kEntrySize * size_t(index);
    return {e[4], wordAt(e + 8), wordAt(e + 12)};
}

// Two uppercase hex digits, so type 11 becomes "0x0B".
std::string hexByte(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4 & 15] + digits[value & 15];
}

}  // namespace

FirmwareEntry parsePartitionTable(const unsigned char* mbr, const std::string& name) {
    // An Apple partition map starts with the driver descriptor "ER".
    if (mbr[0] == 'E' && mbr[1] == 'R')
        throw Failure(name + " has an Apple partition map; only iPods formatted for Windows "
                             "(MBR partition table) are supported");
    if (mbr[510] != 0x55 || mbr[511] != 0xAA)
        throw Failure(name + " has no MBR partition table");

    const MbrEntry firmware = entryAt(mbr, 0);
    const MbrEntry music = entryAt(mbr, 1);
    if (firmware.type != 0)
        throw Failure("the first partition of " + name + " is of type " + hexByte(firmware.type) +
                      ", not an iPod firmware partition (type 0x00)");
    if (firmware.firstSector == 0 || firmware.sectorCount == 0)
        throw Failure(name + " has no firmware partition");
    // The music partition may start exactly where the firmware ends. For a firmware partition at
    // sector 63 with 6144 sectors, a music start of 6207 passes and 6206 is refused. The sum is
    // done in 64 bits so it cannot wrap.
    if (music.type == 0 || music.sectorCount == 0 ||
        uint64_t(music.firstSector) < uint64_t(firmware.firstSector) + firmware.sectorCount)
        throw Failure(name + " has no music partition behind its firmware partition");
    return {firmware.firstSector, firmware.sectorCount};
}

PartitionRange byteRange(const FirmwareEntry& entry, unsigned sectorSize, uint64_t diskSize,
                         const std::string& name) {
    const uint64_t sector = sectorSize;
    // With a table of 63 + 6144 sectors, 512-byte sectors put the end at 3,177,984 bytes; read as
    // 2048-byte sectors, the same table ends at 12,711,936.
    const uint64_t end = (uint64_t(entry.firstSector) + entry.sectorCount) * sector;
    if (end > diskSize)
        throw Failure("the firmware partition of " + name + " runs past the end of the disk (" +
                      std::to_string(sector) + "-byte sectors)");
    // The 32-bit sector numbers are widened before multiplying, so the byte values cannot
    // overflow.
    return {entry.firstSector * sector, entry.sectorCount * sector};
}

FirmwareEntry readPartitionTable(const Disk& disk) {
    // Checked before the fixed 512-byte read, which would otherwise run past a tiny disk.
    if (disk.size() < kMbrSize) throw Failure(disk.name() + " is too small to hold a partition table");
    unsigned char mbr[kMbrSize];
    disk.read(0, mbr, kMbrSize);
    return parsePartitionTable(mbr, disk.name());
}

}  // namespace ipodpatcher
