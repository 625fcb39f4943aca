/*
 * Extracts one image from a firmware file and builds firmware files that chain images with a
 * loader. `extractImage` writes an image file with its entry at offset 0 and its bytes at 512.
 * `FirmwareBuild` appends images to the output at 512-aligned offsets, tracked in
 * `runningOffset_`. It then calls `finish`, which places the loader, writes the table, header and
 * master entry, and can add a resource image. `finish` reads the first chained image, so at least
 * one add call must come before it.
 */
#include "firmware_ops.h"

#include <algorithm>
#include <cstring>

#include "stream_ops.h"

namespace tarnwick {

namespace {

// Extracted image files keep their entry at offset 0 and the image bytes from here on;
// `extractImage` writes this layout and `addExtractedImage` and `addResourceImage` read it.
constexpr uint32_t kExtractedDataOffset = 512;
constexpr uint16_t kVersionWithShiftedImages = 3;

// Rounds up to a multiple of 512: 1000 becomes 1511 & ~511 = 1024, while 1024 stays 1024.
uint32_t alignUp(uint32_t offset) { return (offset + 511u) & ~511u; }

// Where an entry's image bytes begin: format version 3 boot code reads the
// image 512 bytes after the offset its entry names.
long imageStart(const ImageEntry& entry, uint16_t formatVersion) {
    return long(entry.devOffset) + (formatVersion == kVersionWithShiftedImages ? 512 : 0);
}

bool writeWordAt(FILE* file, long offset, uint32_t value) {
    // Little-endian, lowest byte first, so 0x00004000 is written as 00 40 00 00.
    unsigned char raw[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16),
                            static_cast<unsigned char>(value >> 24)};
    return seekTo(file, offset) && writeExactly(file, raw, 4);
}

}  // namespace

// Layout is 7 art rows of 16 bytes (112), the 38-byte notice, 105 dashes and a zero at 255: 112 +
// 38 + 105 + 1 = 256.
void makeBanner(unsigned char banner[256]) {
    static const char rows[] =
        "{{~~  /-----\\   "
        "{{~~ /       \\  "
        "{{~~|         | "
        "{{~~| S T O P | "
        "{{~~|         | "
        "{{~~ \\       /  "
        "{{~~  \\-----/   ";
    // The vendor's own firmware files carry their notice here; ours keeps
    // the place with a neutral text of the same length.
    static const char notice[] = "firmware image built by tarnwick      ";
    // `sizeof` counts the literal's terminating zero, hence the -1; the checks keep the `memcpy`
    // lengths below matched to the texts.
    static_assert(sizeof rows - 1 == 112);
    static_assert(sizeof notice - 1 == 38);
    std::memcpy(banner, rows, 112);
    std::memcpy(banner + 112, notice, 38);
    std::memset(banner + 150, '-', 105);
    banner[255] = 0;
}

bool extractImage(FILE* firmware, int number, FILE* output) {
    unsigned char version[2];
    // `finish` writes `formatVersion` as the high half of the little-endian word at 0x108, which
    // lands in bytes 0x10A and 0x10B read here.
    if (!seekTo(firmware, 0x10A) || !readExactly(firmware, version, 2)) return false;
    const uint16_t formatVersion = uint16_t(version[0] | version[1] << 8);

    ImageEntry entry;
    if (!readEntry(entry, firmware, kDirectoryOffset, number)) return false;

    // Only success matters; the checksum `copySum` returns is not kept.
    if (!writeEntry(entry, output, 0, 0) || !seekTo(output, kExtractedDataOffset)) return false;
    return copySum(firmware, output, entry.len, imageStart(entry, formatVersion)).has_value();
}

// `master_` is also the template for raw images; its `addr` follows the current group's load
// address.
FirmwareBuild::FirmwareBuild() : group_(kFirstGroup) {
    master_.type = kEntryTypeATA;
    master_.id = kEntryIdSoso;
    master_.devOffset = kMasterDevOffset;
    master_.addr = kFirstGroup.loadAddress;
    master_.loadAddr = 0xFFFFFFFF;
}

// Images already placed keep their offsets; `finish` detects a moved image base by comparing the
// first image's offset.
void FirmwareBuild::setGeneration(const GenerationGroup& group) {
    if (group.formatVersion == kFirstGroup.formatVersion) return;
    group_ = group;
    master_.addr = group.loadAddress;
}

uint32_t FirmwareBuild::nextImageOffset() const {
    // The first image goes at the group's image base, later ones after the previous end rounded
    // up: an image at 0x8000 of length 0x1234 ends at 0x9234, so the next starts at 0x9400.
    return haveRunningOffset_ ? alignUp(runningOffset_) : group_.imageBase;
}

bool FirmwareBuild::addExtractedImage(FILE* output, FILE* image, bool verbose) {
    ImageEntry entry;
    // The entry's `devOffset` and `chksum` from the image file are replaced below; its other
    // fields are kept.
    if (!readEntry(entry, image, 0, 0)) return false;
    entry.devOffset = nextImageOffset();
    if (!seekTo(output, entry.devOffset)) return false;
    const auto sum = copySum(image, output, entry.len, kExtractedDataOffset);
    if (!sum) return false;
    entry.chksum = *sum;
    haveRunningOffset_ = true;
    runningOffset_ = entry.devOffset + entry.len;
    images_.push_back(entry);
    if (verbose) printEntry(entry, "Apple image added: ");
    return true;
}

bool FirmwareBuild::addRawImage(FILE* output, FILE* image, bool verbose) {
    const auto length = fileLength(image);
    if (!length) return false;
    // A raw image takes its type, id and addresses from the master template as it stands when the
    // image is added.
    ImageEntry entry = master_;
    entry.devOffset = nextImageOffset();
    entry.len = *length;
    if (!seekTo(output, entry.devOffset)) return false;
    const auto sum = copySum(image, output, entry.len, 0);
    if (!sum) return false;
    entry.chksum = *sum;
    haveRunningOffset_ = true;
    runningOffset_ = entry.devOffset + entry.len;
    images_.push_back(entry);
    if (verbose) printEntry(entry, "Linux image added: ");
    return true;
}

bool FirmwareBuild::finish(FILE* output, FILE* loader, uint32_t masterRevision, bool verbose,
                           FILE* resource) {
    // The loader follows the last image at the next 512-byte boundary.
    const uint32_t loaderOffset = alignUp(runningOffset_);
    const auto loaderLength = fileLength(loader);
    if (!loaderLength) return false;

    // The master's checksum covers the image area as finished: the chained
    // images, the zero gaps, and the loader with its image table written in.
    // It is the sum of what was written, so the area need not be read back:
    // the loader's own bytes that the table replaces are taken out again.
    const uint32_t tableStart = std::min<uint32_t>(kLoaderTableOffset, *loaderLength);
    const uint32_t tableEnd =
        std::min<uint32_t>(kLoaderTableOffset + kEntrySize * uint32_t(images_.size()), *loaderLength);
    const auto replacedSum = copySum(loader, nullptr, tableEnd - tableStart, tableStart);
    if (!replacedSum || !seekTo(output, loaderOffset)) return false;
    const auto loaderSum = copySum(loader, output, *loaderLength, 0);
    if (!loaderSum) return false;
    // Unsigned wraparound keeps this subtraction and the later additions exact modulo 2^32.
    uint32_t areaSum = *loaderSum - *replacedSum;

    // The master's version becomes the highest image version. Each image adds the encoded table
    // bytes that fall inside the loader, plus its own checksum, since its bytes lie in the area.
    for (size_t i = 0; i < images_.size(); ++i) {
        const ImageEntry& image = images_[i];
        if (image.vers > master_.vers) master_.vers = image.vers;
        const long tableOffset = kLoaderTableOffset + long(kEntrySize * i);
        if (!writeEntry(image, output, long(loaderOffset) + tableOffset, 0)) return false;
        unsigned char raw[kEntrySize];
        encodeEntry(image, raw);
        for (uint32_t b = 0; b < kEntrySize && tableOffset + b < *loaderLength; ++b) areaSum += raw[b];
        areaSum += image.chksum;
    }
    // A nonzero revision overrides the highest image version.
    if (masterRevision != 0) master_.vers = masterRevision;

    // Both are measured from the image base: with a loader at base + 0x3000 and 0x800 bytes long,
    // `len` is 0x3800 and `entryOffset` is 0x3000.
    master_.len = loaderOffset + *loaderLength - group_.imageBase;
    master_.entryOffset = loaderOffset - group_.imageBase;
    if (images_.front().devOffset == group_.imageBase) {
        master_.chksum = areaSum;
    } else {
        // The first image was placed before a later generation option moved
        // the image base: the area no longer starts where the writes did, so
        // sum it as it stands in the output.
        const auto readBack = copySum(output, nullptr, master_.len, group_.imageBase);
        if (!readBack) return false;
        master_.chksum = *readBack;
    }

    unsigned char banner[256];
    makeBanner(banner);
    // The banner fills bytes 0 to 255, then three little-endian words follow at 0x100, 0x104 and
    // 0x108.
    if (!seekTo(output, 0) || !writeExactly(output, banner, sizeof banner) ||
        !writeWordAt(output, 0x100, 0x5B68695D) || !writeWordAt(output, 0x104, 0x00004000) ||
        !writeWordAt(output, 0x108, uint32_t(group_.formatVersion) << 16 | 0x010C))
        return false;

    // The master is entry 0 of the directory; the resource image, if any, is entry 1.
    if (!writeEntry(master_, output, kDirectoryOffset, 0)) return false;
    if (verbose) printEntry(master_, "Master image: ");

    if (group_.videoBuild) {
        // A file given by the caller takes precedence and is left open; only the file opened here
        // by name is closed.
        FILE* named = resource ? nullptr : std::fopen(kResourceImageName, "rb");
        if (!resource && !named) {
            std::fprintf(stderr, "Cannot open firmware image file %s\n", kResourceImageName);
            return false;
        }
        const bool ok = addResourceImage(output, resource ? resource : named, verbose);
        if (named) std::fclose(named);
        if (!ok) return false;
    }
    return std::fflush(output) == 0;
}

bool FirmwareBuild::addResourceImage(FILE* output, FILE* resource, bool verbose) {
    ImageEntry entry;
    if (!readEntry(entry, resource, 0, 0)) return false;
    // The resource image follows the master area: `place` is its end rounded up to 512,
    // `devOffset` is `place` + 512, and with version-3 shifting its bytes start at `place` + 1024.
    const uint32_t place = alignUp(kMasterDevOffset + master_.len);
    entry.devOffset = place + 512;
    if (!seekTo(output, imageStart(entry, kVersionWithShiftedImages))) return false;
    const auto sum = copySum(resource, output, entry.len, kExtractedDataOffset);
    if (!sum) return false;
    entry.chksum = *sum;
    if (!writeEntry(entry, output, kDirectoryOffset, 1)) return false;
    if (verbose) printEntry(entry, "rsrc image: ");
    return true;
}

}  // namespace tarnwick
