/*
 * Tests the class registry end to end. SetUp points CORVINA_CLASS_REGISTRY at a file in a
 * temporary folder, so the regsvr tool, run as a child process, and CreateObject in this process
 * read and write the same registry. The tests cover class names matched without regard to case,
 * by-reference arguments, and error numbers raised by members. They also check that a second
 * registration replaces the line and that lines the tool does not understand are kept. Registries
 * or libraries that other users could change must be refused.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "automation/class_registry.h"
#include "automation/library_exports.h"
#include "testing/temp_folder.h"

namespace corvina::automation {
namespace {

namespace fs = std::filesystem;

class ClassRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry file sits in the per-test folder, so no test reads or changes the user's own
    // registry; setenv with 1 replaces any value left by an earlier test.
    registry = folder.path() / "classes";
    setenv("CORVINA_CLASS_REGISTRY", registry.c_str(), 1);
  }
  // Unset again so that code run after this fixture does not look for a registry in a folder that
  // TempFolder may already have removed.
  void TearDown() override { unsetenv("CORVINA_CLASS_REGISTRY"); }

  // Runs the regsvr tool; its exit status.
  int regsvr(const std::string& arguments) {
    // Both stdout and stderr go to out.txt, because report() writes success to stdout and failures
    // to stderr, and the tests read either from `output`.
    std::string command = std::string(REGSVR_PROGRAM) + " " + arguments + " > " +
                          (folder.path() / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(folder.path() / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    // A child that did not exit normally, for example one killed by a signal, gives -1, which the
    // tool never returns as a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  corvina::testing::TempFolder folder;
  fs::path registry;
  std::string output;
};

// The automation error number raised by CreateObject, or 0 when the object was created; the object
// itself is dropped.
int creationError(const std::string& className) {
  try {
    CreateObject(className);
  } catch (const AutomationError& e) {
    return e.number();
  }
  return 0;
}

TEST_F(ClassRegistryTest, RegsvrRegistersTheLibraryAndObjectsAreCreatedByClassName) {
  // Before regsvr has run, the registry has no entry for the class, so creation fails.
  EXPECT_EQ(creationError("Sample.plugin"), kErrCannotCreateObject);

  ASSERT_EQ(regsvr(SAMPLE_LIBRARY), 0) << output;
  EXPECT_NE(output.find("DllRegisterServer in"), std::string::npos);
  EXPECT_NE(output.find("succeeded"), std::string::npos);
  // The lookup uses a different case from the one registered and still finds the class; the stored
  // path is the lexically normalized one.
  ASSERT_EQ(registeredLibrary("sample.PLUGIN"), fs::path(SAMPLE_LIBRARY).lexically_normal().string());

  Object sample = CreateObject("SAMPLE.plugin");
  EXPECT_EQ(callByName(sample, "echo", {Variant("hi")}).toText(), "echo hi");
  // An int16 of 21 passed by reference: Twice writes an int32 of 42 back through the reference, so
  // the caller's variable changes value and type.
  Variant number(int16_t{21});
  callByName(sample, "TWICE", {Variant::byRef(number)});
  EXPECT_EQ(number.toInt32(), 42);
  try {
    callByName(sample, "Fail");
    // Reached only when Fail did not throw.
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.number(), 1001);
    EXPECT_EQ(e.description(), "the sample failed");
  }

  // Registering again replaces the line instead of adding one.
  ASSERT_EQ(regsvr(std::string("/s ") + SAMPLE_LIBRARY), 0);
  // /s silences the success message too, so nothing at all is written.
  EXPECT_EQ(output, "");
  std::ifstream in(registry);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  EXPECT_EQ(lines, 1);

  ASSERT_EQ(regsvr(std::string("/u /s ") + SAMPLE_LIBRARY), 0);
  // After /u the class is gone from the registry and creation fails as it did at the start.
  EXPECT_FALSE(registeredLibrary("Sample.plugin"));
  EXPECT_EQ(creationError("Sample.plugin"), kErrCannotCreateObject);
}

TEST_F(ClassRegistryTest, LibrariesThatCannotServeTheClassAreRefused) {
  // A file whose content is not a shared object: dlopen fails, so regsvr exits with 3 and names
  // the file.
  fs::path notALibrary = folder.write("Broken.dll", "MZ not a shared object");
  EXPECT_EQ(regsvr(notALibrary.string()), 3);
  EXPECT_NE(output.find("Broken.dll"), std::string::npos);
  // An empty argument leaves no library name, which gives the usage status 1.
  EXPECT_EQ(regsvr(""), 1);

  std::string error;
  // A class whose library is not a plug-in library, or no longer there, or
  // a library asked for a class it does not serve.
  ASSERT_TRUE(registerClass("Broken.plugin", notALibrary.string(), error));
  ASSERT_TRUE(registerClass("Gone.plugin", (folder.path() / "Gone.dll").string(), error));
  // The sample library serves only Sample.plugin, so it cannot serve Other.plugin.
  ASSERT_TRUE(registerClass("Other.plugin", SAMPLE_LIBRARY, error));
  for (const char* name : {"Broken.plugin", "Gone.plugin", "Other.plugin"})
    EXPECT_EQ(creationError(name), kErrCannotCreateObject) << name;
}

TEST_F(ClassRegistryTest, TheLibraryCanUnloadOnlyWhenItsObjectsAreGone) {
  std::string error;
  ASSERT_TRUE(registerClass("Sample.plugin", SAMPLE_LIBRARY, error));
  Object sample = CreateObject("Sample.plugin");
  // RTLD_NOLOAD gives a handle only if CreateObject already loaded the library; it also adds a
  // reference, which the dlclose at the end releases.
  void* handle = dlopen(SAMPLE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
  // While an object from the library is alive, DllCanUnloadNow answers S_FALSE; once the last
  // reference is reset, it answers S_OK.
  EXPECT_EQ(canUnload(), S_FALSE);
  sample.reset();
  EXPECT_EQ(canUnload(), S_OK);
  dlclose(handle);
}

TEST_F(ClassRegistryTest, RegsvrKeepsTheLinesItDoesNotUnderstand) {
  // The registry is seeded with a comment, a line in an unknown format and a stale entry;
  // registering and then unregistering must leave exactly these bytes.
  std::ofstream(registry) << "# classes of this user\nsome later format: x=y\nOld.plugin\t/gone/Old.dll\n";
  ASSERT_EQ(regsvr(std::string("/s ") + SAMPLE_LIBRARY), 0) << output;
  ASSERT_EQ(regsvr(std::string("/u /s ") + SAMPLE_LIBRARY), 0) << output;
  std::ifstream in(registry);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "# classes of this user\nsome later format: x=y\nOld.plugin\t/gone/Old.dll\n");
  // The file the tool writes is the user's alone.
  EXPECT_EQ(fs::status(registry).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// The registry and the libraries it names run as the user: none may be
// changeable by another user (CI runs as root, so ownership is given away).
TEST_F(ClassRegistryTest, ARegistryOrLibraryOthersCouldChangeIsRefused) {
  // A user id other than the test's own; chown to it needs privileges, as the comment above notes.
  const uid_t nobody = 65534;
  fs::path folderOfLibrary = folder.mkdir("lib");
  fs::path library;
  struct Case {
    const char* what;
    std::function<void()> spoil;
    // The spoil runs after registration; reason is a fragment expected in the error description,
    // and an empty one means creation must succeed.
    const char* reason;  // empty: created
  } cases[] = {
      {"trusted", [] {}, ""},
      {"registry writable by all", [&] { fs::permissions(registry, fs::perms::others_write, fs::perm_options::add); },
       "can be changed by other users"},
      {"registry of another user", [&] { ASSERT_EQ(chown(registry.c_str(), nobody, -1), 0); }, "does not belong to you"},
      {"library writable by all", [&] { fs::permissions(library, fs::perms::others_write, fs::perm_options::add); },
       "can be changed by other users"},
      {"library of another user", [&] { ASSERT_EQ(chown(library.c_str(), nobody, -1), 0); },
       "belongs to another user"},
      {"folder writable by all",
       [&] { fs::permissions(folderOfLibrary, fs::perms::others_all, fs::perm_options::add); },
       "which other users can change"},
      {"folder writable by all but sticky, as /tmp",
       [&] { fs::permissions(folderOfLibrary, fs::perms::others_all | fs::perms::sticky_bit, fs::perm_options::add); },
       ""},
  };
  for (const Case& c : cases) {
    // A fresh copy each time: a loaded library is never written over.
    library = folderOfLibrary / (std::to_string(&c - cases) + ".dll");
    // The folder's permissions are reset for every case, because earlier cases add write access
    // for others and the sticky bit.
    fs::permissions(folderOfLibrary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(SAMPLE_LIBRARY, library);
    // The copy is owner-only and owned by the effective user, so it is trusted until the case's
    // spoil changes that.
    fs::permissions(library, fs::perms::owner_all);
    ASSERT_EQ(chown(library.c_str(), geteuid(), -1), 0);
    std::string error;
    // Removing the registry makes registerClass write a fresh file, which undoes the ownership or
    // mode that an earlier case gave it.
    fs::remove(registry);
    ASSERT_TRUE(registerClass("Sample.plugin", library.string(), error)) << error;
    c.spoil();
    try {
      CreateObject("Sample.plugin");
      // Reached only when creation succeeded, which only the cases with an empty reason allow.
      EXPECT_STREQ(c.reason, "") << c.what;
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.number(), kErrCannotCreateObject) << c.what;
      // rfind with position 0 returns 0 only when the description begins with this prefix.
      EXPECT_EQ(e.description().rfind("ActiveX component can't create object: ", 0), 0u) << e.description();
      // Creation failed in a case that expected success; the description says why.
      EXPECT_NE(std::string(c.reason), "") << c.what << ": " << e.description();
      if (*c.reason) {
        EXPECT_NE(e.description().find(c.reason), std::string::npos) << c.what << ": " << e.description();
      }
    }
  }
}

}  // namespace
}  // namespace corvina::automation
