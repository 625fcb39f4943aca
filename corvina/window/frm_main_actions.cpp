// The About page's actions, the device properties and the command-line argument.
#include "frm_main.h"
#include "bootloader/install_loader.h"
#include "controls/tab_button2.h"
#include "device/device_properties.h"
#include "loaderconfig/loader_config_page.h"
#include "platform/app_folder.h"
#include "program/check_commands.h"
#include "program/gshell.h"

namespace corvina {

// Where the About page's links lead. The project page is the README that the
// build puts in the application folder, so it is there without a network.
const char* const kProjectPageFile = "\\README.md";
const char* const kWikiPageAddress = "https://web.archive.org/web/2008/http://www.ipodlinux.org/";

void FrmMain::openProjectPage() {
  trace_ << "openProjectPage";
  platform::ShellExecuteA(this, "", platform::applicationFolder() + kProjectPageFile, "", "",
                          platform::SW_SHOWNORMAL);
}

void FrmMain::openWikiPage() {
  trace_ << "openWikiPage";
  platform::ShellExecuteA(this, "", kWikiPageAddress, "", "", platform::SW_SHOWNORMAL);
}

void FrmMain::checkForUpdates() {
  trace_ << "checkForUpdates";
  std::string folder = platform::applicationFolder();
  GShell(folder + "\\Wexley.exe", platform::SW_SHOW, "", folder, "open", this);
}

void FrmMain::showDeviceProperties() {
  trace_ << "showDeviceProperties";
  corvina::showDeviceProperties(
      {this, lbliPod, lsvProperties, trvComputer, picWait, prbDetecting, waitAnimation, StatusBar1});
}

// The command-line argument: a .cfg opens in the editor, a .bin is installed.
void FrmMain::checkCommands(const std::string& path) {
  trace_ << "checkCommands";
  corvina::checkCommands(path, {[this](const std::string& cfg) {
                                  TabButton21->clickTab(2);
                                  loaderConfig->openFile(cfg);
                                },
                                [this](const std::string& bin) { installBin(bin); }});
}

void FrmMain::installBin(const std::string& path) {
  trace_ << "installBin";
  bootloader::installBin(path, *bootloaderView_);
}

}  // namespace corvina
