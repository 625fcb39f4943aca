// corvina-taginfo on files made by real encoders and taggers: the fields a
// tagger wrote come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "testing/temp_folder.h"

namespace {

struct TagInfoRun {
  int status = 0;
  std::vector<std::map<std::string, std::string>> blocks;
};

TagInfoRun taginfo(const std::string& arguments) {
  TagInfoRun run;
  FILE* pipe = popen((std::string(TAGINFO_PATH) + " " + arguments).c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(output);
  std::string line;
  run.blocks.emplace_back();
  while (std::getline(lines, line)) {
    if (line.empty()) {
      run.blocks.emplace_back();
      continue;
    }
    size_t colon = line.find(": ");
    run.blocks.back()[line.substr(0, colon)] = colon == std::string::npos ? "" : line.substr(colon + 2);
  }
  if (run.blocks.back().empty()) run.blocks.pop_back();
  return run;
}

class TagInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = folder.path().string();
    ASSERT_EQ(sh("ffmpeg -loglevel error -f lavfi -i sine=duration=1 -ac 2 -ar 44100 tone.wav"), 0);
    ASSERT_EQ(sh("ffmpeg -loglevel error -i tone.wav -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 "
                 "bare.mp3"),
              0);
  }
  int sh(const std::string& command) { return std::system(("cd '" + dir + "' && " + command).c_str()); }
  std::map<std::string, std::string> info(const std::string& name) {
    TagInfoRun run = taginfo("'" + dir + "/" + name + "'");
    EXPECT_EQ(run.status, 0);
    return run.blocks.size() == 1 ? run.blocks[0] : std::map<std::string, std::string>{};
  }
  corvina::testing::TempFolder folder;
  std::string dir;
};

TEST_F(TagInfo, LameTagsAndInfoHeader) {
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
  EXPECT_EQ(f["bitrate"], "128");
  EXPECT_EQ(f["vbr"], "false");
  EXPECT_EQ(f["channelMode"].empty(), false);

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

}  // namespace
