// loader.cfg: any bytes are read into the editor with its preview, written
// back and read again; the second reading must give the entries the first
// one gave (what is written is what was read).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "loaderconfig/loader_editor.h"
#include "loaderconfig/preview_model.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "program/app_state.h"

namespace fs = std::filesystem;
using namespace corvina;

namespace {

// No dialog may block the run: every question is declined.
class Declining : public platform::Dialogs {
 public:
  platform::MsgAnswer messageBox(const std::string&, platform::MsgButtons, platform::MsgIcon,
                                 const std::string&) override {
    return platform::MsgAnswer::No;
  }
  std::optional<std::string> openFile(const platform::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const platform::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
};

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("fuzz-loadercfg-" + std::to_string(getpid()));
    fs::create_directories(f);
    static Declining declining;
    platform::setDialogs(&declining);
    platform::setDrives({{'E', f.string(), platform::DRIVE_REMOVABLE}});
    app().ipodDrive = "E:";
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(scratch() / "loader.cfg", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  LoaderPreviewModel preview;
  LoaderEditor editor(preview);
  editor.load("E:\\loader.cfg");
  editor.rebuildPreview();
  const LoaderEntries first = editor.entries();
  if (!editor.save()) std::abort();

  LoaderPreviewModel again;
  LoaderEntries second;
  LoaderSetup::readLoaderCfg("E:\\loader.cfg", second, again);
  if (second != first) std::abort();
  return 0;
}
