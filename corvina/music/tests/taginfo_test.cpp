// corvina-taginfo on files made by real encoders and taggers: the fields a
// tagger wrote come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "testing/temp_folder.h"

namespace {

// One run's outcome: the exit status (-1 when the program did not exit normally), one key/value
// map per blank-line-separated block of output, and all text written to standard error.
struct TagInfoRun {
  int status = 0;
  std::vector<std::map<std::string, std::string>> blocks;
  std::string errors;
};

// Runs corvina-taginfo, ended after 20 seconds should it hang.
TagInfoRun taginfo(const std::string& arguments) {
  TagInfoRun run;
  char errorsFile[] = "/tmp/taginfo-errors-XXXXXX";
  // mkstemp fills in the X's and creates a unique file; only its name is needed, so the descriptor
  // is closed at once and the shell redirect reopens the file.
  close(mkstemp(errorsFile));
  // The shell runs the command, so arguments must already be quoted. A run that hangs is ended by
  // timeout and exits with status 124. Error text goes to the temporary file and stays out of the
  // parsed output.
  FILE* pipe =
      popen(("timeout 20 " + std::string(TAGINFO_PATH) + " " + arguments + " 2>" + errorsFile).c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(output);
  std::string line;
  // A first block exists before any line is read, so output without blank lines fills blocks[0];
  // each blank line opens a new block.
  run.blocks.emplace_back();
  while (std::getline(lines, line)) {
    if (line.empty()) {
      run.blocks.emplace_back();
      continue;
    }
    size_t colon = line.find(": ");
    // The key is the text before the first ": " and the value is the rest; a line without ": "
    // becomes a key with an empty value, and a repeated key keeps its last value.
    run.blocks.back()[line.substr(0, colon)] = colon == std::string::npos ? "" : line.substr(colon + 2);
  }
  // A trailing blank line, or no output at all, leaves an empty last block; it is dropped so that
  // blocks.size() counts files.
  if (run.blocks.back().empty()) run.blocks.pop_back();
  std::ifstream errors(errorsFile);
  run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  std::remove(errorsFile);
  return run;
}

class TagInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = folder.path().string();
    // A one-second stereo sine tone at 44,100 Hz, from which every test file is made.
    ASSERT_EQ(sh("ffmpeg -loglevel error -f lavfi -i sine=duration=1 -ac 2 -ar 44100 tone.wav"), 0);
    // bare.mp3 has neither an ID3v2 tag nor a Xing/Info header, so tests copy it to start from an
    // untagged constant-rate file.
    ASSERT_EQ(sh("ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 "
                 "bare.mp3"),
              0);
  }
  // Commands run inside the test folder, so the file names in them are relative to it.
  int sh(const std::string& command) { return std::system(("cd '" + dir + "' && " + command).c_str()); }
  // A file of the folder, named exactly, in single quotes for the shell.
  std::string quoted(const std::string& name) {
    std::string text = "'";
    // A single quote cannot stand inside single quotes, so each one becomes '\'' : it ends the
    // quoted text, adds an escaped quote and reopens the quotes.
    for (char c : dir + "/" + name) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
  }
  std::map<std::string, std::string> info(const std::string& name) {
    TagInfoRun run = taginfo(quoted(name));
    EXPECT_EQ(run.status, 0);
    // Anything other than exactly one block gives an empty map, so every field check then fails.
    return run.blocks.size() == 1 ? run.blocks[0] : std::map<std::string, std::string>{};
  }
  corvina::testing::TempFolder folder;
  std::string dir;
};

TEST_F(TagInfo, LameTagsAndInfoHeader) {
  // lengthSeconds of 1 follows from the one-second tone; the test expects both an ID3v2.3 and an
  // ID3v1.1 tag.
  ASSERT_EQ(sh("lame --quiet -b 128 --tt 'Lame Title' --ta 'Lame Artist' --tl 'Lame Album' --ty 2003 --tn 4/9 "
               "--tg Rock --tc Note tone.wav lame.mp3"),
            0);
  auto f = info("lame.mp3");
  EXPECT_EQ(f["id3"], "true");
  EXPECT_EQ(f["title"], "Lame Title");
  EXPECT_EQ(f["artist"], "Lame Artist");
  EXPECT_EQ(f["album"], "Lame Album");
  EXPECT_EQ(f["year"], "2003");
  EXPECT_EQ(f["track"], "4/9");
  EXPECT_EQ(f["genre"], "Rock");
  EXPECT_EQ(f["comment"], "Note");
  EXPECT_EQ(f["stream"], "true");
  EXPECT_EQ(f["versionLayer"], "version 1 layer 3");
  EXPECT_EQ(f["sampleRate"], "44100");
  EXPECT_EQ(f["vbr"], "true");  // lame's "Info" header counts as VBR
  EXPECT_EQ(f["id3v2Version"], "3");
  EXPECT_EQ(f["id3v1Version"], "1");
  EXPECT_EQ(f["lengthSeconds"], "1");
}

TEST_F(TagInfo, FfmpegTagsOfBothVersions) {
  // The same metadata is written as ID3v2.3 and as ID3v2.4; date=2011 must come back as the year,
  // and id3v2Version must be the version asked for.
  for (const char* version : {"3", "4"}) {
    std::string out = std::string("ff") + version + ".mp3";
    ASSERT_EQ(sh(std::string("ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -b:a 128k -id3v2_version ") +
                 version +
                 " -metadata title=Ffmpeg -metadata artist=Band -metadata album=Disc -metadata track=7 "
                 "-metadata date=2011 -metadata genre=Jazz -metadata composer=Writer "
                 "-metadata copyright=Owner " +
                 out),
              0);
    auto f = info(out);
    EXPECT_EQ(f["title"], "Ffmpeg") << version;
    EXPECT_EQ(f["artist"], "Band");
    EXPECT_EQ(f["album"], "Disc");
    EXPECT_EQ(f["track"], "7");
    EXPECT_EQ(f["year"], "2011");
    EXPECT_EQ(f["genre"], "Jazz");
    EXPECT_EQ(f["composer"], "Writer");
    EXPECT_EQ(f["copyright"], "Owner");
    EXPECT_EQ(f["id3v2Version"], version);
  }
}

TEST_F(TagInfo, Id3v2AndMutagenTaggers) {
  // -g 13 stores a numeric genre that must come back by its name, Pop; the comment's line break
  // comes back as the escaped characters \r\n.
  ASSERT_EQ(sh("cp bare.mp3 id3v2.mp3 && id3v2 -t 'Old School' -a Someone -A Record -y 1999 -T 3/12 -g 13 "
               "-c \"$(printf 'line one\\nline two')\" id3v2.mp3 >/dev/null"),
            0);
  auto f = info("id3v2.mp3");
  EXPECT_EQ(f["title"], "Old School");
  EXPECT_EQ(f["artist"], "Someone");
  EXPECT_EQ(f["year"], "1999");
  EXPECT_EQ(f["track"], "3/12");
  EXPECT_EQ(f["genre"], "Pop");
  EXPECT_EQ(f["comment"], "line one\\r\\nline two");
  // bare.mp3 has no Xing header, so the rate is constant and is read from the frame header.
  EXPECT_EQ(f["bitrate"], "128");
  EXPECT_EQ(f["vbr"], "false");
  EXPECT_EQ(f["channelMode"].empty(), false);

  // This file checks that a backslash in a value is doubled, a full date is cut to its year, the
  // WXXX description before the colon is dropped, and the genre reference (17) is named Rock.
  ASSERT_EQ(sh("cp bare.mp3 mutagen.mp3 && mid3v2 -t 'Back\\slash' -a Mutagen -y 2006-05-01 --TCOM Comp "
               "--TOPE Orig --TENC Enc --TCOP Copy --WXXX 'home:http://example.org' --TCON '(17)' mutagen.mp3"),
            0);
  f = info("mutagen.mp3");
  EXPECT_EQ(f["id3v2Version"], "4");
  EXPECT_EQ(f["title"], "Back\\\\slash");
  EXPECT_EQ(f["artist"], "Mutagen");
  EXPECT_EQ(f["year"], "2006");
  EXPECT_EQ(f["composer"], "Comp");
  EXPECT_EQ(f["originalArtist"], "Orig");
  EXPECT_EQ(f["encodedBy"], "Enc");
  EXPECT_EQ(f["copyright"], "Copy");
  EXPECT_EQ(f["url"], "http://example.org");
  EXPECT_EQ(f["genre"], "Rock");
}

TEST_F(TagInfo, UntaggedAndMissingFiles) {
  // With two files in one run, one missing file makes the exit status 1, yet each file still gets
  // its own block.
  TagInfoRun run = taginfo("'" + dir + "/bare.mp3' '" + dir + "/missing.mp3'");
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.blocks.size(), 2u);
  EXPECT_EQ(run.blocks[0]["id3"], "false");
  EXPECT_EQ(run.blocks[0]["stream"], "true");
  EXPECT_EQ(run.blocks[0]["id3v2Version"], "-1");
  EXPECT_EQ(run.blocks[1]["file"], dir + "/missing.mp3");
  EXPECT_EQ(run.blocks[1]["id3"], "false");
  EXPECT_EQ(run.blocks[1]["stream"], "false");
  EXPECT_EQ(run.blocks[1].size(), 28u);  // file, id3, 12 tag fields, stream, 13 stream fields
}

TEST_F(TagInfo, OnlyRegularFilesAreOpened) {
  // A FIFO would block the open for ever; a folder and a device are no songs.
  ASSERT_EQ(sh("mkfifo pipe.mp3 && mkdir folder.mp3"), 0);
  for (const std::string& path : {dir + "/pipe.mp3", dir + "/folder.mp3", std::string("/dev/zero")}) {
    TagInfoRun run = taginfo("'" + path + "'");
    EXPECT_EQ(run.status, 1) << path;
    // Each refusal is one line on standard error, and the block still reports no tag and no
    // stream.
    EXPECT_EQ(run.errors, "corvina-taginfo: " + path + ": not a regular file\n");
    ASSERT_EQ(run.blocks.size(), 1u);
    EXPECT_EQ(run.blocks[0]["id3"], "false");
    EXPECT_EQ(run.blocks[0]["stream"], "false");
  }
}

TEST_F(TagInfo, HostNamesAreTakenAsTheyAre) {
  ASSERT_EQ(sh("ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -metadata title=Exact Exact.mp3"), 0);
  // Names Windows would refuse, and a line break and a backslash, which the
  // file line escapes like any value.
  for (const char* name : {"what?.mp3", "a:b*c\"d.mp3", "<in>|out.mp3", "back\\slash.mp3", "two\nlines.mp3"}) {
    // The shell-quoted name makes the exact bytes reach the file system.
    ASSERT_EQ(sh("cp Exact.mp3 " + quoted(name)), 0);
    TagInfoRun run = taginfo(quoted(name));
    EXPECT_EQ(run.status, 0) << name << run.errors;
    ASSERT_EQ(run.blocks.size(), 1u) << name;
    EXPECT_EQ(run.blocks[0]["title"], "Exact") << name;
    std::string escaped;
    // Builds the expected file line with the escaping this test expects: a backslash is doubled
    // and a newline is written as \n.
    for (char c : dir + "/" + name) escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
    EXPECT_EQ(run.blocks[0]["file"], escaped);
  }
  // Another case is another file: exact.mp3 does not exist.
  TagInfoRun other = taginfo(quoted("exact.mp3"));
  EXPECT_EQ(other.status, 1);
  // The text after the path is the system's message for a missing file; the block is still
  // printed, with empty fields.
  EXPECT_EQ(other.errors, "corvina-taginfo: " + dir + "/exact.mp3: No such file or directory\n");
  EXPECT_EQ(other.blocks[0]["id3"], "false");
  EXPECT_EQ(other.blocks[0]["title"], "");
}

TEST_F(TagInfo, HugeFilesAndTagsAreReadInBoundedWork) {
  // A 5 GB file of nothing (sparse): no tag, no frame, its size.
  ASSERT_EQ(sh("truncate -s 5G huge.mp3"), 0);
  auto huge = info("huge.mp3");
  EXPECT_EQ(huge["id3"], "false");
  EXPECT_EQ(huge["stream"], "false");
  EXPECT_EQ(huge["fileSize"], "5368709120");

  // Tags declaring 256 MB, the audio right behind them: a title first and a
  // picture-sized frame, in a plain tag and in an unsynchronised one.
  for (const char* flags : {"\\000", "\\200"}) {
    // Four 0x7F bytes are the largest syncsafe size, 2^28 − 1 = 268,435,455; adding the 10-byte
    // header gives 268,435,465, so bare.mp3 begins exactly where the tag says it ends.
    ASSERT_EQ(sh(std::string("{ printf 'ID3\\003") + flags +
                 "\\000\\177\\177\\177\\177'; "
                 "printf 'TIT2\\000\\000\\000\\006\\000\\000\\000Large'; "
                 "printf 'APIC\\017\\000\\000\\000\\000\\000'; } > declared.mp3 && "
                 "truncate -s 268435465 declared.mp3 && cat bare.mp3 >> declared.mp3"),
              0);
    auto declared = info("declared.mp3");
    EXPECT_EQ(declared["id3"], "true") << flags;
    EXPECT_EQ(declared["title"], "Large");
    EXPECT_EQ(declared["stream"], "true");
    // The frame behind the huge tag is still found, and its 128 kbit/s rate is read.
    EXPECT_EQ(declared["bitrate"], "128");
  }
}

}  // namespace
