// WinAVIMp4cmd.exe: converts one video into an MPEG-4 file a device plays.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "conversion.h"
#include "platform/tool_paths.h"

int main(int argc, char** argv) {
  using namespace videoconverter;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    std::fputs(usage().c_str(), args.empty() ? stderr : stdout);
    return args.empty() ? 1 : 0;
  }
  Request request;
  std::string error;
  if (!parseCommandLine(args, request, error)) {
    std::fprintf(stderr, "WinAVIMp4cmd: %s\n", error.c_str());
    return 1;
  }
  // Paths arrive as the desktop program writes them (drive letters, short
  // names, backslashes) or as host paths.
  const std::string source = corvina::platform::toolHostPath(request.source);
  const std::string destination = corvina::platform::toolHostPath(request.destination);
  if (source.empty() || destination.empty()) {
    std::fprintf(stderr, "WinAVIMp4cmd: cannot resolve %s\n",
                 (source.empty() ? request.source : request.destination).c_str());
    return 1;
  }
  ConversionResult result = convert(source, destination, request.profile);
  if (!result.ok) {
    std::fprintf(stderr, "WinAVIMp4cmd: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("%s\n", result.outputPath.c_str());
  return 0;
}
