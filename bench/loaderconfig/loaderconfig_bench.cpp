// Reading a loader.cfg of 1 MB into the editor with its preview (load:
// clear, read, tidy; then the preview rebuilt from the list), against
// reading the same bytes as text. Each shape of file is a worst case of
// one kind: a single line of 60,000 colour keys, many menu lines, settings
// and comments, one line of separators. The target is 0.2 s a megabyte.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "loaderconfig/loader_editor.h"
#include "loaderconfig/preview_model.h"
#include "platform/drives.h"
#include "platform/text_file.h"
#include "program/app_state.h"

namespace fs = std::filesystem;
using namespace corvina;

namespace {

constexpr size_t kBytes = 1 << 20;

std::string repeated(const std::string& piece) {
  std::string text;
  while (text.size() + piece.size() <= kBytes) text += piece;
  return text;
}

double bestSeconds(const std::function<void()>& work, int runs = 3) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  fs::path folder = fs::temp_directory_path() / ("loaderconfig-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  platform::setDrives({{'E', folder.string(), platform::DRIVE_REMOVABLE}});
  app().ipodDrive = "E:";

  struct Shape {
    const char* name;
    std::string text;
  } shapes[] = {
      {"one line of bg_color keys", repeated("bg_color = (10,20,30) ") + "\r\n"},
      {"one line of both colour keys", repeated("hilight_color=(1,2,3) bg_color=(4,5,6) ") + "\r\n"},
      {"menu lines", repeated("Item @ (hd0,1)/kernel.bin\r\n")},
      {"settings and comments", repeated("timeout = 5\r\n# a comment = @ #\r\ndefault = 2\r\nbg_color=(1,2,3)\r\n")},
      {"one line of separators", repeated("a=b@c#") + "\r\n"},
  };
  std::printf("%-30s %10s %12s %8s\n", "loader.cfg of 1 MB", "load s", "reference s", "ratio");
  bool over = false;
  for (const Shape& shape : shapes) {
    std::ofstream(folder / "loader.cfg", std::ios::binary | std::ios::trunc) << shape.text;
    double reference = bestSeconds([] { platform::readTextFile("E:\\loader.cfg"); });
    double load = bestSeconds([] {
      LoaderPreviewModel preview;
      LoaderEditor editor(preview);
      editor.load("E:\\loader.cfg");
      editor.rebuildPreview();
    });
    over = over || load > 0.2;
    std::printf("%-30s %10.4f %12.4f %8.1f%s\n", shape.name, load, reference, load / reference,
                load > 0.2 ? "  over 0.2 s" : "");
  }
  fs::remove_all(folder);
  return over ? 1 : 0;
}
