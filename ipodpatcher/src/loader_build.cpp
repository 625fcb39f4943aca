/*
 * Builds a new firmware that puts a given raw loader in front of the images already in a firmware
 * partition. It first walks the loader's image table to decide whether the partition already holds
 * a loader build. If it does, each chained image is extracted and checksummed; otherwise directory
 * image 0 is extracted, and on video builds the resource image too. The loader file is then
 * checked, and the tarnwick build combines the extracted images, the loader and the master
 * revision into a temporary file, which is returned to the caller.
 */
#include "loader_build.h"

#include <optional>
#include <vector>

#include "failure.h"
#include "firmware_header.h"
#include "firmware_ops.h"
#include "stream_ops.h"

namespace ipodpatcher {

using tarnwick::ImageEntry;

namespace {

// An extracted image file holds its entry at offset 0 and its image bytes from offset 512.
constexpr uint64_t kExtractedDataOffset = 512;

// Rounds up to a multiple of 512: 1000 gives 1024, and 1024 stays 1024.
uint64_t alignUp(uint64_t offset) { return (offset + 511) & ~uint64_t(511); }

// std::tmpfile removes the file when it is closed, so no extracted image or build outlives its
// FilePtr.
FilePtr temporaryFile() {
    FILE* file = std::tmpfile();
    if (!file) throw Failure("cannot create a temporary file: " + systemError());
    return FilePtr(file);
}

// The images chained by the loader that the master entry starts, when the
// partition holds a loader build: the loader's image table lists images laid
// out one after the other from the image base, the loader right behind the
// last. A vendor firmware's image 0 never reads that way.
std::optional<std::vector<ImageEntry>> loaderChain(const FirmwarePartition& partition,
                                                   const FirmwareHeader& header) {
    const ImageEntry& master = header.directory.front();
    // Only a master entry at the master offset whose length runs past its entry point can lead
    // into a loader.
    if (master.devOffset != tarnwick::kMasterDevOffset || master.entryOffset == 0 ||
        master.len <= master.entryOffset)
        return std::nullopt;
    const uint64_t loaderStart = uint64_t(header.imageBase) + master.entryOffset;
    const uint64_t table = loaderStart + tarnwick::kLoaderTableOffset;

    std::vector<ImageEntry> chain;
    uint64_t expected = header.imageBase;
    // Example: image base 0x4400 and entry offset 0x3000 put the loader at 0x7400. An entry at
    // 0x4400 of length 0x2F00 ends at 0x7300, which rounds up to 0x7400, so the chain is that one
    // image. Entries must follow one another on 512-byte boundaries from the image base and end
    // before the loader.
    for (int i = 0; i < tarnwick::kMaxChainedImages; ++i) {
        const uint64_t at = table + tarnwick::kEntrySize * uint64_t(i);
        // A table running past the partition's end ends the walk with no chain, rather than
        // letting read() throw.
        if (!liesInside(at, tarnwick::kEntrySize, partition.size())) break;
        unsigned char raw[tarnwick::kEntrySize];
        partition.read(at, raw, sizeof raw);
        const ImageEntry entry = tarnwick::decodeEntry(raw);
        const uint64_t end = uint64_t(entry.devOffset) + entry.len;
        if (entry.devOffset != expected || entry.len == 0 || end > loaderStart) break;
        chain.push_back(entry);
        if (alignUp(end) == loaderStart) return chain;
        expected = alignUp(end);
    }
    // Running out of matching entries or slots before reaching the loader means the partition
    // holds no loader build.
    return std::nullopt;
}

// A chained image as an extracted image file (its entry, then its bytes at
// 512), checked against the checksum its entry holds.
FilePtr extractChained(FILE* partition, const ImageEntry& entry, int index,
                       const std::string& partitionName) {
    FilePtr file = temporaryFile();
    if (!tarnwick::writeEntry(entry, file.get(), 0, 0) ||
        !tarnwick::seekTo(file.get(), long(kExtractedDataOffset)))
        throw Failure("cannot write a temporary file");
    // Copies len bytes from devOffset in the partition stream and sums them; the sum must equal
    // the checksum in the entry.
    const auto sum = tarnwick::copySum(partition, file.get(), entry.len, long(entry.devOffset));
    if (!sum) throw Failure("cannot read the images of " + partitionName);
    if (*sum != entry.chksum)
        throw Failure("the loader build in " + partitionName + " is damaged (image " +
                      std::to_string(index) + " does not match its checksum)");
    return file;
}

// Directory slot `slot` as an extracted image file, as tarnwick -e makes it.
FilePtr extractSlot(FILE* partition, const FirmwareHeader& header, int slot, uint64_t limit,
                    const char* what, const std::string& partitionName) {
    const ImageEntry& entry = header.directory.at(size_t(slot));
    // The bounds use imageStart, so the 512-byte shift of version 3 is included.
    if (!liesInside(header.imageStart(entry), entry.len, limit))
        throw Failure("the " + std::string(what) + " of " + partitionName + " lies outside it");
    FilePtr file = temporaryFile();
    if (!tarnwick::extractImage(partition, slot, file.get()))
        throw Failure("cannot read the " + std::string(what) + " of " + partitionName);
    return file;
}

// Opens the loader and refuses what cannot be a raw loader image: a file too
// short to hold its image table, one larger than the partition, or a whole
// firmware.
FilePtr openLoader(const std::string& path, const std::string& name, size_t chainedImages,
                   const FirmwarePartition& partition) {
    FILE* opened = std::fopen(path.c_str(), "rb");
    if (!opened) throw Failure("cannot open the loader image " + name + ": " + systemError());
    FilePtr loader(opened);
    const auto length = tarnwick::fileLength(loader.get());
    if (!length) throw Failure("cannot read the loader image " + name);
    // The table needs one entry per image taken from the partition, so the minimum length depends
    // on the chain found.
    const uint64_t tableEnd = tarnwick::kLoaderTableOffset + tarnwick::kEntrySize * chainedImages;
    if (*length < tableEnd)
        throw Failure("the loader image " + name + " (" + std::to_string(*length) +
                      " bytes) is too short to hold its image table at 0x100");
    if (*length > partition.size())
        throw Failure("the loader image " + name + " (" + std::to_string(*length) +
                      " bytes) does not fit " + partition.name() + " (" +
                      std::to_string(partition.size()) + " bytes)");
    unsigned char head[0x108];
    if (!tarnwick::seekTo(loader.get(), 0) ||
        std::fread(head, 1, sizeof head, loader.get()) != sizeof head)
        throw Failure("cannot read the loader image " + name);
    // These four bytes are the little-endian form of the header word that readFirmwareHeader
    // requires at 0x100, so a whole firmware is caught here.
    if (head[0x100] == 0x5D && head[0x101] == 0x69 && head[0x102] == 0x68 && head[0x103] == 0x5B)
        throw Failure(name + " is a whole iPod firmware, not a raw loader image");
    return loader;
}

}  // namespace

FilePtr buildWithLoader(const FirmwarePartition& partition, const FirmwareHeader& header,
                        const std::string& loaderPath, const std::string& loaderName) {
    const std::string name = partition.name();
    FilePtr stream = partition.openStream();

    tarnwick::GenerationGroup group = tarnwick::kFirstGroup;
    // Version 2 builds use the first group. Version 3 uses the video group when a resource image
    // exists and the second group otherwise.
    if (header.formatVersion == 3)
        group = header.resourceSlot ? tarnwick::kVideoGroup : tarnwick::kSecondGroup;

    std::vector<FilePtr> images;
    uint32_t masterRevision = 0;
    // With a loader build present, its chained images are taken without the old loader, and the
    // master's revision is kept. Otherwise directory image 0 is taken whole and the revision stays
    // 0.
    if (const auto chain = loaderChain(partition, header)) {
        for (size_t i = 0; i < chain->size(); ++i)
            images.push_back(extractChained(stream.get(), (*chain)[i], int(i), name));
        masterRevision = header.directory.front().vers;
    } else {
        images.push_back(extractSlot(stream.get(), header, 0, partition.size(), "image 0", name));
    }
    FilePtr resource;
    if (group.videoBuild)
        resource = extractSlot(stream.get(), header, *header.resourceSlot, partition.size(),
                               "resource image", name);

    // The loader is opened only after the images are counted, since its table must have room for
    // each of them.
    FilePtr loader = openLoader(loaderPath, loaderName, images.size(), partition);
    FilePtr output = temporaryFile();
    tarnwick::FirmwareBuild build;
    build.setGeneration(group);
    // Images are added in their chain order, so the new build lists them in the same sequence.
    for (const FilePtr& image : images)
        if (!build.addExtractedImage(output.get(), image.get(), false))
            throw Failure("building the new firmware failed");
    if (!build.finish(output.get(), loader.get(), masterRevision, false, resource.get()))
        throw Failure("building the new firmware failed");
    return output;
}

}  // namespace ipodpatcher
