// Adding a boot loader: the partition ends up holding exactly what tarnwick
// builds from the partition's own image 0 and the loader.
#include <gtest/gtest.h>

#include "sample_firmware.h"
#include "test_disk.h"

using namespace tarnwick::sample;

namespace {

// One firmware generation under test: the format version and resource image given to the sample
// vendor firmware, and the `-g` word that tarnwick must be given to build the same partition.
struct Generation {
    const char* name;
    uint16_t formatVersion;
    bool withResource;
    const char* word;   // what tarnwick is given
};

// Google Test prints a parameter through `PrintTo`, so failure messages name the generation
// instead of dumping the struct's bytes.
void PrintTo(const Generation& c, std::ostream* os) { *os << c.name; }

class AddBootLoader : public ::testing::TestWithParam<Generation> {
protected:
    // Each test gets its own folder, in which `disk.img` and every input and output file are named
    // relative to it.
    DiskFolder folder;
    // The default layout places the firmware partition; `partitionOf` and `outsidePartitionOf` cut
    // disks with it.
    const DiskLayout layout{};

    Bytes disk() const { return readFile(folder.file("disk.img")); }

    // Installs the given loader into `disk.img` with `-ab`; the caller checks the status.
    ToolRun patcher(const std::string& loader) const {
        return folder.patcher({"--disk", "disk.img", "-ab", loader});
    }

    // Runs tarnwick, which must succeed, and gives the file it wrote.
    Bytes tarnwick(const std::vector<std::string>& args, const std::string& output) const {
        const ToolRun run = folder.tarnwick(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // Reads the named output even when tarnwick failed, so a later comparison fails too
        // instead of the test stopping here.
        return readFile(folder.file(output));
    }

    // The partition after an installation: what tarnwick built, then what
    // the partition held there before.
    void expectPartition(const Bytes& before, const Bytes& built) const {
        const Bytes after = disk();
        Bytes expected = partitionOf(before, layout);
        // The build must fit the old partition, or the copy below would write past `expected`.
        ASSERT_LE(built.size(), expected.size());
        // Only the build's length is overwritten, so the partition bytes behind the new firmware
        // must keep what they held before.
        std::copy(built.begin(), built.end(), expected.begin());
        EXPECT_TRUE(partitionOf(after, layout) == expected);
        // Nothing outside the firmware partition, such as the partition table or the music
        // partition, may change.
        EXPECT_TRUE(outsidePartitionOf(after, layout) == outsidePartitionOf(before, layout));
    }
};

}  // namespace

TEST_P(AddBootLoader, BuildsWhatTarnwickBuildsAndReplacesItsOwnLoaderLater) {
    const Generation& g = GetParam();
    // A 60000-byte image 0 in the vendor firmware, with a resource image only for the video
    // generation.
    const Bytes vendor = vendorFirmware(g.formatVersion, 60000, g.withResource);
    const Bytes original = makeDisk(layout, vendor);
    writeFile(folder.file("disk.img"), original);
    writeFile(folder.file("vendor.bin"), vendor);
    // Two loaders of different sizes, 0x3000 and 0x1234 bytes, so the second installation cannot
    // match the first by chance.
    writeFile(folder.file("loader.bin"), patternBytes(0x3000, 7));
    writeFile(folder.file("loader2.bin"), patternBytes(0x1234, 8));

    // `-e 0` extracts image 0 of the vendor firmware into `V.bin`, which is the image the patcher
    // must reuse from the partition.
    tarnwick({"-o", "V.bin", "-e", "0", "vendor.bin"}, "V.bin");
    // The video generation also has tarnwick write image 2 as `apple_sw_5g_rcsc.bin` before the
    // build.
    if (g.withResource) tarnwick({"-o", "apple_sw_5g_rcsc.bin", "-e", "2", "vendor.bin"}, "V.bin");

    ToolRun run = patcher("loader.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The patcher's only output is one line naming the single backup file it made, and that backup
    // must hold the partition as it was before the write.
    EXPECT_EQ(run.out, "backup: " + folder.onlyBackup() + "\n");
    EXPECT_EQ(readFile(folder.onlyBackup()), partitionOf(original, layout));
    // Expected result: tarnwick's build of image 0 plus `loader.bin` for this generation's `-g`
    // word, copied over the old partition.
    expectPartition(original, tarnwick({"-g", g.word, "-o", "new.bin", "-i", "V.bin", "loader.bin"}, "new.bin"));

    // The second installation replaces the loader instead of nesting the
    // first loader build inside a new one.
    const Bytes installed = disk();
    run = patcher("loader2.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    // The expected build starts again from `V.bin` and `loader2.bin`, so any trace of the first
    // loader would make the partitions differ.
    expectPartition(installed, tarnwick({"-g", g.word, "-o", "new2.bin", "-i", "V.bin", "loader2.bin"}, "new2.bin"));
}

// The last argument names each instantiation after `Generation::name`, for example
// `Generations/AddBootLoader.BuildsWhatTarnwickBuildsAndReplacesItsOwnLoaderLater/FormatVersion2`.
INSTANTIATE_TEST_SUITE_P(Generations, AddBootLoader,
                         ::testing::Values(Generation{"FormatVersion2", 2, false, "1g"},
                                           Generation{"FormatVersion3", 3, false, "4g"},
                                           Generation{"VideoWithResourceImage", 3, true, "video"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Reuses the folder, layout and helpers of `AddBootLoader` for fixed, non-parameterized cases run
// with `TEST_F`.
struct LoaderBuild : AddBootLoader {
    // A partition holding tarnwick's build of the vendor image, a raw image
    // and loader A, with a master revision.
    Bytes installLoaderBuild() {
        const Bytes vendor = vendorFirmware(3, 40000);
        writeFile(folder.file("vendor.bin"), vendor);
        writeFile(folder.file("linux.bin"), patternBytes(7000, 5));
        writeFile(folder.file("loaderA.bin"), patternBytes(0x2000, 6));
        writeFile(folder.file("loaderB.bin"), patternBytes(0x2800, 9));
        tarnwick({"-o", "V.bin", "-e", "0", "vendor.bin"}, "V.bin");
        // `-r 210` sets the master revision and `-l linux.bin` chains a raw image behind image 0,
        // so the disk holds a loader build and not a bare vendor firmware.
        const Bytes build = tarnwick({"-g", "4g", "-r", "210", "-o", "A.bin", "-i", "V.bin", "-l",
                                      "linux.bin", "loaderA.bin"},
                                     "A.bin");
        const Bytes image = makeDisk(layout, build);
        writeFile(folder.file("disk.img"), image);
        return image;
    }
};

}  // namespace

TEST_F(LoaderBuild, KeepsEveryChainedImageAndTheMasterRevision) {
    const Bytes before = installLoaderBuild();
    const ToolRun run = patcher("loaderB.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    // The expected partition is the same build with only the loader swapped, so losing the chained
    // image or the revision would show up as a byte difference.
    expectPartition(before, tarnwick({"-g", "4g", "-r", "210", "-o", "B.bin", "-i", "V.bin", "-l",
                                      "linux.bin", "loaderB.bin"},
                                     "B.bin"));
}

TEST_F(LoaderBuild, WhoseChainedImageIsDamagedIsRefused) {
    Bytes image = installLoaderBuild();
    // Flips one byte 100 bytes into image 0, which starts at 0x4600 in the partition, so image 0
    // no longer matches its checksum.
    image[layout.firmwareOffset() + 0x4600 + 100] ^= 0xFF;
    writeFile(folder.file("disk.img"), image);
    const ToolRun run = patcher("loaderB.bin");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: the loader build in the firmware partition of disk.img is "
                       "damaged (image 0 does not match its checksum)\n");
    // The refusal comes before any write, so the disk stays byte for byte as it was.
    EXPECT_EQ(disk(), image);
}

TEST_F(LoaderBuild, OfAResultThatDoesNotFitIsRefusedBeforeWriting) {
    // Image 0 at 0x4600 and the loader behind it end 0x1000 bytes too late.
    const size_t imageSize = layout.firmwareSize() - 0x4600 - 0x2000;
    const Bytes before = makeDisk(layout, vendorFirmware(3, imageSize));
    writeFile(folder.file("disk.img"), before);
    writeFile(folder.file("loader.bin"), patternBytes(0x3000, 7));
    const ToolRun run = patcher("loader.bin");
    EXPECT_EQ(run.status, 1);
    // The message reports the result's size, firmwareSize + 0x1000, against the partition's size.
    EXPECT_EQ(run.err, "ipodpatcher: the new firmware (" + std::to_string(layout.firmwareSize() + 0x1000) +
                           " bytes) does not fit the firmware partition of disk.img (" +
                           std::to_string(layout.firmwareSize()) + " bytes)\n");
    EXPECT_EQ(disk(), before);
}

TEST_F(LoaderBuild, RefusesWhatIsNotARawLoader) {
    const Bytes vendor = vendorFirmware(3, 20000);
    const Bytes before = makeDisk(layout, vendor);
    writeFile(folder.file("disk.img"), before);
    // 0x110 is 272 bytes: it ends 16 bytes past 0x100, too few to hold the loader's image table
    // there.
    writeFile(folder.file("short.bin"), patternBytes(0x110, 1));
    // The vendor firmware itself, given where a raw loader is expected.
    writeFile(folder.file("whole.bin"), vendor);
    // One byte more than the partition can hold, so the loader is refused even before image 0 is
    // counted.
    writeFile(folder.file("huge.bin"), patternBytes(layout.firmwareSize() + 1, 2));
    const std::string huge = "ipodpatcher: the loader image huge.bin (" +
                             std::to_string(layout.firmwareSize() + 1) +
                             " bytes) does not fit the firmware partition of disk.img (" +
                             std::to_string(layout.firmwareSize()) + " bytes)\n";
    const std::pair<const char*, std::string> cases[] = {
        {"short.bin", "ipodpatcher: the loader image short.bin (272 bytes) is too short to hold "
                      "its image table at 0x100\n"},
        {"whole.bin", "ipodpatcher: whole.bin is a whole iPod firmware, not a raw loader image\n"},
        {"huge.bin", huge},
    };
    // All three loaders are tried against the same disk, and each must be refused with its own
    // single line.
    for (const auto& [loader, message] : cases) {
        const ToolRun run = patcher(loader);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, message);
    }
    // The disk stays unchanged after all three refusals.
    EXPECT_EQ(disk(), before);
}

TEST_F(LoaderBuild, OfAVideoFirmwareWhoseResourceImageIsOutsideIsRefused) {
    // The third argument adds a resource image, which sits in slot 2 of the directory at 0x4200.
    Bytes vendor = vendorFirmware(3, 20000, true);
    vendor[0x4200 + 2 * 40 + 16 + 3] = 0x40;   // slot 2's len grows by 1 GiB
    const Bytes before = makeDisk(layout, vendor);
    writeFile(folder.file("disk.img"), before);
    writeFile(folder.file("loader.bin"), patternBytes(0x3000, 7));
    const ToolRun run = patcher("loader.bin");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ipodpatcher: the resource image of the firmware partition of disk.img "
                       "lies outside it\n");
    EXPECT_EQ(disk(), before);
}
