/*
 * Exposes the plug-in to the host as a dispatch object. The constructor binds each method name to
 * a lambda that unpacks its one argument. SetUp registers the plug-in with the host's main window.
 * InstallModules opens a Brannock_Form and reuses it until that form is deleted. The library's
 * entry macro builds the object with the folder the library was loaded from.
 */
#include "plugin.h"

#include <dlfcn.h>

#include <filesystem>

#include "automation/library_exports.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

namespace brannock {

using corvina::automation::Arguments;
using corvina::automation::Variant;

plugin::plugin(std::string pluginFolder) : pluginFolder_(std::move(pluginFolder)) {
  // Each member takes exactly one argument and answers with an empty Variant.
  addMember("SetUp", 1, [this](Arguments& args) {
    SetUp(args[0].toObject());
    return Variant();
  });
  addMember("StartUp", 1, [this](Arguments& args) {
    StartUp(args[0].toInt16());
    return Variant();
  });
  addMember("InstallModules", 1, [this](Arguments& args) {
    InstallModules(args[0].toText());
    return Variant();
  });
}

plugin::~plugin() { delete form_.data(); }

void plugin::SetUp(const corvina::automation::Object& NewForm) {
  NewForm_ = NewForm;
  Variant name("Module Plugin"), type(int16_t{1});
  // The name and type go as named variables through Variant::byRef, so the host receives them by
  // reference.
  corvina::automation::callByName(NewForm_, "RegisterPlugin",
                                  {Variant(int16_t{0}), Variant::byRef(name), Variant::byRef(type)});
}

void plugin::StartUp(int16_t) {
  corvina::platform::dialogs().messageBox("Module Plugin was loaded successfully - Halvek",
                                          corvina::platform::MsgButtons::OK, corvina::platform::MsgIcon::None,
                                          "Brannock");
}

void plugin::InstallModules(const std::string& ipodDrive) {
  // "Cancel" unloads the window; the next call loads it afresh.
  if (!form_) form_ = new Brannock_Form(pluginFolder_);
  form_->getInfo(ipodDrive);
  form_->Show();
}

namespace {

// The folder of this library, as a Windows path.
std::string ownFolder() {
  Dl_info info{};
  // dladdr on a function of this library yields the file it was loaded from; when it gives no
  // name, an empty one is used.
  dladdr(reinterpret_cast<const void*>(&ownFolder), &info);
  std::error_code ec;
  std::filesystem::path library = std::filesystem::absolute(info.dli_fname ? info.dli_fname : "", ec);
  return corvina::platform::windowsPathOfHost(library.parent_path().string());
}

}  // namespace

}  // namespace brannock

CORVINA_AUTOMATION_LIBRARY("Brannock", "plugin",
                           [] { return std::make_shared<brannock::plugin>(brannock::ownFolder()); })
