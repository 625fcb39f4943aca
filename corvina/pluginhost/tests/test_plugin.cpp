// A plug-in library for the host's tests. Copies of it under different file
// names are different plug-ins: the file's base name picks the behaviour from
// the table below. Every call is appended to the file CORVINA_TEST_PLUGIN_LOG
// names, one line each ("<base name> <member> <arguments>").
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include "automation/class_registry.h"
#include "automation/library_exports.h"

namespace {

using corvina::automation::Arguments;
using corvina::automation::AutomationError;
using corvina::automation::Variant;

// One plug-in's scripted behaviour, chosen by the library's base name.
struct Behaviour {
  const char* baseName;
  const char* displayName;  // nullptr: registers nothing
  int16_t type;
  // The text get_startFile returns.
  const char* startFile;
  // When false, the object has no SetUp member.
  bool hasSetup = true;
  // Makes do_Execute fail with error 1001.
  bool failsInstall = false;
  // 1: its setup and StartUp throw a std::exception, 2: something else,
  // 3: its object cannot even be made.
  int throws = 0;
};

// Looked up by base name without regard to case. A type 0 entry becomes a package, and an entry
// with no caption never registers.
const Behaviour kBehaviours[] = {
    {"Pellet", "Pellet Plugin", 0, "a"},
    {"Beta", "Beta Package", 0, "b"},
    {"Quiet", "Quiet Package", 0, ""},
    {"Failing", "Failing Package", 0, "f", true, true},
    {"Wyvern", "Wyvern Plugin", 0, ""},
    {"SysA", "SysInfo Plugin", 2, ""},
    {"SysB", "SysInfo Plugin", 2, ""},
    {"Gantry", "Gantry Plugin", 3, ""},
    {"Modules", "Module Plugin", 1, ""},
    {"NoSetup", nullptr, 0, "", false},
    {"Throwing", "Throwing Plugin", 1, "", true, false, 1},
    {"ThrowingAnything", nullptr, 0, "", true, false, 2},
    {"Unbuildable", nullptr, 0, "", true, false, 3},
};

// What a plug-in of C++ may throw besides the automation errors.
[[noreturn]] void throwAsConfigured(const Behaviour& b) {
  // throws = 1 raises a std::exception with a known text; any other setting that reaches here
  // raises a plain int.
  if (b.throws == 1) throw std::runtime_error("the plug-in broke down");
  throw 42;
}

std::string ownBaseName() {
  Dl_info info{};
  // Asks the loader which file holds this function, so every copy reports its own file name. stem
  // drops the directory and ".dll", and an unknown file gives an empty name.
  dladdr(reinterpret_cast<const void*>(&ownBaseName), &info);
  return std::filesystem::path(info.dli_fname ? info.dli_fname : "").stem().string();
}

const Behaviour* behaviour() {
  // A name with no table entry gives null, and the factory then makes no object.
  std::string base = ownBaseName();
  for (const Behaviour& b : kBehaviours)
    if (corvina::automation::sameNameIgnoringCase(b.baseName, base)) return &b;
  return nullptr;
}

void log(const std::string& line) {
  // Opens the log anew for each line and appends; without the variable, nothing is logged.
  if (const char* file = std::getenv("CORVINA_TEST_PLUGIN_LOG"))
    std::ofstream(file, std::ios::app) << ownBaseName() << " " << line << "\n";
}

std::string describe(const Arguments& args) {
  std::string text;
  for (const Variant& a : args) {
    // Arguments are separated by single spaces. A by-reference one is marked "&", and an object
    // prints as "<object>" instead of its text.
    text += text.empty() ? "" : " ";
    text += a.isByRef() ? "&" : "";
    text += a.type() == Variant::Type::Object ? "<object>" : a.toText();
  }
  return text;
}

class TestPlugin : public corvina::automation::DispatchObject {
 public:
  explicit TestPlugin(const Behaviour& b) {
    if (b.hasSetup)
      addMember("SetUp", 1, [this, &b](Arguments& args) {
        log("setup " + describe(args));
        form_ = args[0].toObject();
        if (b.displayName) {
          // Calls with a zero first argument and the caption and type by reference, matching
          // RegisterPlugin's three parameters.
          Variant name(b.displayName), type(b.type);
          corvina::automation::callByName(form_, "RegisterPlugin",
                                          {Variant(int16_t{0}), Variant::byRef(name), Variant::byRef(type)});
        }
        // Throws only after registering, so a throwing plug-in still gets its menu entry.
        if (b.throws) throwAsConfigured(b);
        return Variant();
      });
    for (const char* member : {"StartUp", "InstallModules", "addToCfg"})
      addMember(member, member[0] == 'a' ? 0 : 1, [member, &b](Arguments& args) {
        // No separating space when there are no arguments.
        log(std::string(member) + (args.empty() ? "" : " ") + describe(args));
        if (b.throws) throwAsConfigured(b);
        return Variant();
      });
    addMember("FixInfo_Click", 2, [](Arguments& args) {
      log("FixInfo_Click " + describe(args));
      return Variant();
    });
    addMember("GetDrive", 2, [](Arguments& args) {
      log("GetDrive " + describe(args));
      return Variant();
    });
    addMember("get_startFile", 0, [&b](Arguments&) {
      log("get_startFile");
      return Variant(b.startFile);
    });
    addMember("do_Execute", 1, [&b](Arguments& args) {
      log("do_Execute " + describe(args));
      // The host's install stops here, so addToCfg is never called for this package.
      if (b.failsInstall) throw AutomationError(1001, "The package could not be installed");
      return Variant();
    });
  }

 private:
  // Holds the window the host passed to SetUp.
  corvina::automation::Object form_;
};

class Factory : public corvina::automation::ClassFactory {
 public:
  corvina::automation::Object CreateInstance() override {
    const Behaviour* b = behaviour();
    // For throws = 3 the factory itself fails, so no object exists for setup.
    if (b && b->throws == 3) throw std::bad_alloc();
    return b ? std::make_shared<TestPlugin>(*b) : nullptr;
  }
};

}  // namespace

// Registers this copy's class, `<base name>.plugin`, against an address inside the library.
extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {
  return corvina::automation::registerLibraryClass((ownBaseName() + ".plugin").c_str(),
                                                   reinterpret_cast<const void*>(&ownBaseName));
}

extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {
  return corvina::automation::unregisterLibraryClass((ownBaseName() + ".plugin").c_str());
}

extern "C" __attribute__((visibility("default"))) int32_t DllGetClassObject(
    const char* className, corvina::automation::ClassFactory** factory) {
  static Factory instance;
  *factory = nullptr;
  // Only this copy's own class name, ignoring case, gets the shared factory; any other name leaves
  // the output null.
  if (!className || !corvina::automation::sameNameIgnoringCase(className, ownBaseName() + ".plugin"))
    return corvina::automation::CLASS_E_CLASSNOTAVAILABLE;
  *factory = &instance;
  return corvina::automation::S_OK;
}

// Reports that the library may not be unloaded.
extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() { return corvina::automation::S_FALSE; }
