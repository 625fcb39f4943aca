// corvina-taginfo FILE...: prints what the music backup reads from audio
// files, one block per file: the tag fields, then the stream facts.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "music/mdl_id3.h"
#include "music/stream_info.h"
#include "platform/drives.h"
#include "platform/read_only_file.h"
#include "platform/text_file.h"

namespace {

using namespace corvina;

// The program's single-byte text as UTF-8, with \, CR and LF escaped so a
// value stays on its line.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : platform::fromWindows1252(text)) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

void line(const char* name, const std::string& value) { std::cout << name << ": " << printable(value) << '\n'; }
void line(const char* name, bool value) { std::cout << name << ": " << (value ? "true" : "false") << '\n'; }
void line(const char* name, int64_t value) { std::cout << name << ": " << value << '\n'; }

// The Windows path by which the program's readers reach a host file.
std::string windowsPathOf(const std::string& argument) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(argument, ec);
  return platform::toWindowsPath(absolute.lexically_normal().string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: corvina-taginfo FILE...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = windowsPathOf(argv[i]);
    platform::ReadOnlyFile probe;
    if (path.empty() || !probe.open(path)) status = 1;
    probe.close();

    music::SongTag tag;
    const bool found = !path.empty() && music::readID3(path, tag);
    std::cout << "file: " << argv[i] << '\n';
    line("id3", found);
    line("artist", tag.artist);
    line("album", tag.album);
    line("title", tag.title);
    line("year", tag.year);
    line("genre", tag.genre);
    line("comment", tag.comment);
    line("track", tag.track);
    line("encodedBy", tag.encodedBy);
    line("url", tag.url);
    line("copyright", tag.copyright);
    line("composer", tag.composer);
    line("originalArtist", tag.originalArtist);

    music::StreamInfo stream;
    const bool decoded = !path.empty() && music::streamInfo(path, stream);
    line("stream", decoded);
    line("versionLayer", stream.versionLayer);
    line("crcProtected", stream.crcProtected);
    line("bitrate", int64_t{stream.bitrate});
    line("sampleRate", int64_t{stream.sampleRate});
    line("vbr", stream.vbr);
    line("channelMode", stream.channelMode);
    line("copyrighted", stream.copyrighted);
    line("original", stream.original);
    line("emphasis", stream.emphasis);
    line("lengthSeconds", int64_t{stream.lengthSeconds});
    line("id3v1Version", int64_t{stream.id3v1Version});
    line("id3v2Version", int64_t{stream.id3v2Version});
    line("fileSize", stream.fileSize);
    std::cout << '\n';
  }
  return status;
}
