// corvina-taginfo FILE...: prints what the music backup reads from audio
// files, one block per file: the tag fields, then the stream facts.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "music/mdl_id3.h"
#include "music/stream_info.h"
#include "platform/read_only_file.h"
#include "platform/text_file.h"

namespace {

using namespace corvina;

// \, CR and LF escaped so that a value stays on its line.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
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

// The program's single-byte text as UTF-8, escaped.
std::string printable(const std::string& text) { return escaped(platform::fromWindows1252(text)); }

void line(const char* name, const std::string& value) { std::cout << name << ": " << printable(value) << '\n'; }
void line(const char* name, bool value) { std::cout << name << ": " << (value ? "true" : "false") << '\n'; }
void line(const char* name, int64_t value) { std::cout << name << ": " << value << '\n'; }

// Opens a host path exactly as given (no other name, no other case); says
// why on the error stream when it cannot.
bool openFile(const char* path, platform::ReadOnlyFile& file) {
  if (file.openHostPath(path)) return true;
  const int error = errno;
  struct stat st {};
  const bool notRegular = ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
  std::cerr << "corvina-taginfo: " << escaped(path) << ": "
            << (notRegular ? "not a regular file" : std::strerror(error)) << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: corvina-taginfo FILE...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    platform::ReadOnlyFile file;
    const bool opened = openFile(argv[i], file);
    if (!opened) status = 1;

    music::SongTag tag;
    const bool found = opened && music::readID3(file, tag);
    std::cout << "file: " << escaped(argv[i]) << '\n';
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
    const bool decoded = opened && music::streamInfo(file, stream);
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
