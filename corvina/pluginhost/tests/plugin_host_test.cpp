/*
 * Drives the plug-in host through the real main window. Each test copies one test plug-in library
 * under chosen base names into the plugins folder and registers its class in a per-test registry.
 * It then starts the window and checks the Plugins menu, the package list, the messages shown and
 * the calls each plug-in logged. A copy's base name decides its caption, type and failures. The
 * tests do not fix the folder's listing order, so checks that depend on slot numbers map them back
 * through listed() or sort.
 */
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/class_registry.h"
#include "pluginhost/plugin_host.h"
#include "program/file_helpers.h"
#include "window/main_menu.h"
#include "ui_fixture.h"

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;
using platform::MsgAnswer;

class PluginHostTest : public MainWindowFixture {
 protected:
  // Points the class registry and the plug-ins' call log into the test's own folder before
  // anything starts.
  void SetUp() override {
    MainWindowFixture::SetUp();
    registry = (folder.path() / "classes").string();
    logFile = folder.path() / "calls.log";
    setenv("CORVINA_CLASS_REGISTRY", registry.c_str(), 1);
    setenv("CORVINA_TEST_PLUGIN_LOG", logFile.c_str(), 1);
    plugins = folder.mkdir("app/plugins");
  }
  // The variables are cleared after the fixture's own teardown.
  void TearDown() override {
    MainWindowFixture::TearDown();
    unsetenv("CORVINA_CLASS_REGISTRY");
    unsetenv("CORVINA_TEST_PLUGIN_LOG");
  }

  // Puts a copy of the test plug-in in the plugins folder under the name and
  // registers its class.
  void install(const std::string& baseName) {
    fs::path file = plugins / (baseName + ".dll");
    // TEST_PLUGIN is the built test library; each copy acts as a separate plug-in by its base
    // name.
    fs::copy_file(TEST_PLUGIN, file, fs::copy_options::overwrite_existing);
    std::string error;
    // Makes `<baseName>.plugin` creatable from this copy.
    ASSERT_TRUE(automation::registerClass(baseName + ".plugin", file.string(), error)) << error;
  }

  // The plug-in files as the host lists them (the folder's own order).
  std::vector<std::string> listed() {
    // Entries here are bare file names, which the tests join to the plugins folder themselves.
    ListValue files = GetFolderFiles(platform::applicationFolder() + "\\plugins", "*dll", false);
    return files.value_or(std::vector<std::string>{});
  }

  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    // A log that does not exist yet reads as no calls.
    std::ifstream in(logFile);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // Caption and tag of each Plugins menu entry after the separator.
  std::vector<std::string> menu() {
    std::vector<std::string> entries;
    const QList<QAction*>& list = window->mainMenu()->mnuPluginList;
    // Entry 0 must still be the separator.
    EXPECT_EQ(list[0]->text(), "-");
    for (int i = 1; i < list.size(); ++i) entries.push_back(list[i]->text().toStdString() + "=" + tagOf(list[i]));
    return entries;
  }

  QTreeWidgetItem* package(int i) { return window->plugInList->topLevelItem(i); }

  std::string registry;
  fs::path logFile, plugins;
};

TEST_F(PluginHostTest, TheModulePluginAloneIsAToolEntry) {
  install("Modules");
  ASSERT_TRUE(start());
  // The only library is slot 0 and registers type 1, so the tag is "0.1" and no package item is
  // made.
  EXPECT_EQ(menu(), (std::vector<std::string>{"Module Plugin=0.1"}));
  EXPECT_EQ(window->plugInList->topLevelItemCount(), 0);
  // The menu entry starts the plug-in with its type, and Command3 installs modules on the
  // fixture's drive E:.
  window->mainMenu()->mnuPluginList[1]->trigger();
  window->Command3->click();
  // Buttons whose plug-in is not registered do nothing and show nothing.
  window->Command5->click();
  // The window reached setup by reference, logged as "&<object>".
  EXPECT_EQ(calls(), (std::vector<std::string>{"Modules setup &<object>", "Modules StartUp 1",
                                                "Modules InstallModules E:"}));
}

TEST_F(PluginHostTest, PackagePluginsAreListedWithTheirPictures) {
  // Gantry registers type 3, so it appears in the menu but not in the package list.
  for (const char* name : {"Pellet", "Quiet", "Wyvern", "Gantry"}) install(name);
  ASSERT_TRUE(start());
  std::vector<std::string> files = listed();
  ASSERT_EQ(files.size(), 4u);
  std::map<std::string, int> pictures;
  for (int i = 0; i < window->plugInList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = package(i);
    pictures[item->text(0).toStdString()] = PluginHost::pictureOf(item);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    // The item's tag names its own slot, of type 0.
    size_t slot = std::stoul(tagOf(item));
    EXPECT_EQ(tagOf(item), std::to_string(slot) + ".0");
    EXPECT_EQ(GetBaseName(files[slot]), item->text(0).section(' ', 0, 0).toStdString());
  }
  // Pellet and Wyvern get their own pictures by caption; every other caption gets 3.
  EXPECT_EQ(pictures, (std::map<std::string, int>{{"Pellet Plugin", 1}, {"Quiet Package", 3}, {"Wyvern Plugin", 2}}));
  EXPECT_EQ(menu().size(), 4u);  // the tool plug-in is in the menu only
}

TEST_F(PluginHostTest, ALibraryThatIsNotAPluginBetweenTwoGoodOnes) {
  for (const char* name : {"Pellet", "Beta", "Quiet"}) install(name);
  std::vector<std::string> files = listed();
  ASSERT_EQ(files.size(), 3u);
  // The one listed in the middle becomes a file that is no library at all.
  std::string bad = platform::applicationFolder() + "\\plugins\\" + files[1];
  // The class stays registered to this file, which now holds only text.
  std::ofstream(plugins / files[1], std::ios::trunc) << "not a library";
  // Creating the object fails, then setup is called on the null slot: two messages for the one
  // file.
  dialogs.expectMessage("Plugin Error on [" + bad + "] ActiveX component can't create object.");
  dialogs.expectMessage("Plugin Error on [" + bad + "] Object variable or With block variable not set.");
  ASSERT_TRUE(start());
  dialogs.verifyAllShown();
  std::vector<std::string> entries = menu();
  ASSERT_EQ(entries.size(), 2u);
  // The survivors keep slots 0 and 2, and slot 1 stays empty rather than being reused.
  EXPECT_EQ(entries[0].substr(entries[0].find('=')), "=0.0");
  EXPECT_EQ(entries[1].substr(entries[1].find('=')), "=2.0");
  EXPECT_EQ(window->pluginHost()->pluginObjects()[1], nullptr);
}

TEST_F(PluginHostTest, APluginWithoutSetupIsReportedOnce) {
  install("NoSetup");
  std::string file = platform::applicationFolder() + "\\plugins\\NoSetup.dll";
  // The object is made, so only the missing setup member is reported, and nothing registers.
  dialogs.expectMessage("Plugin Error on [" + file + "] Object doesn't support this property or method.");
  ASSERT_TRUE(start());
  dialogs.verifyAllShown();
  EXPECT_TRUE(menu().empty());
}

TEST_F(PluginHostTest, PluginsThatThrowAreReportedAndTheOthersLoad) {
  for (const char* name : {"Pellet", "Throwing", "ThrowingAnything", "Unbuildable"}) install(name);
  // The messages of each file, in the order the folder lists them. The
  // throwing plug-in registers, then throws in its setup.
  std::map<std::string, std::vector<std::string>> reports{
      {"Throwing", {"the plug-in broke down"}},
      {"ThrowingAnything", {"Automation error"}},
      {"Unbuildable", {"std::bad_alloc", "Object variable or With block variable not set"}}};
  // Pellet has no entry in `reports` and so expects no message; the others' messages are expected
  // in listing order.
  for (const std::string& file : listed())
    for (const std::string& report : reports[GetBaseName(file)])
      dialogs.expectMessage("Plugin Error on [" + platform::applicationFolder() + "\\plugins\\" + file + "] " +
                            report + ".");
  // A std::exception from a plug-in arrives with its what() text, and anything else arrives as
  // "Automation error".
  ASSERT_TRUE(start());
  dialogs.verifyAllShown();
  std::vector<std::string> names;
  for (const std::string& entry : menu()) names.push_back(entry.substr(0, entry.find('=')));
  // Sorted because menu order follows the folder listing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Pellet Plugin", "Throwing Plugin"}));
  // A call that throws from the menu shows the exception's text alone.
  for (QAction* entry : window->mainMenu()->mnuPluginList)
    if (entry->text() == "Throwing Plugin") {
      // StartUp throws the same error that setup did.
      dialogs.expectMessage("the plug-in broke down");
      entry->trigger();
      dialogs.verifyAllShown();
    }
}

TEST_F(PluginHostTest, ARegistryOthersCanChangeIsRefused) {
  install("Pellet");
  // A registry that other users can write makes the host refuse to create any object from it.
  fs::permissions(registry, fs::perms::others_write, fs::perm_options::add);
  dialogs.expectMessage("Plugin Error on [" + platform::applicationFolder() + "\\plugins\\Pellet.dll] ActiveX "
                        "component can't create object: the class registry " + registry +
                        " can be changed by other users.");
  dialogs.expectMessage("Plugin Error on [" + platform::applicationFolder() + "\\plugins\\Pellet.dll] Object "
                        "variable or With block variable not set.");
  ASSERT_TRUE(start());
  dialogs.verifyAllShown();
  EXPECT_TRUE(menu().empty());
}

TEST_F(PluginHostTest, ButtonsCallEveryPluginOfTheirNameInMenuOrder) {
  for (const char* name : {"SysA", "SysB", "Gantry"}) install(name);
  ASSERT_TRUE(start());
  // Set after start; the Gantry button reads it at the click.
  app().ipodDiskNumber = 3;
  std::vector<std::string> order;
  // Records which of SysA and SysB comes first in the menu by mapping each SysInfo tag's slot back
  // to its file.
  for (const std::string& entry : menu())
    if (entry.rfind("SysInfo Plugin", 0) == 0)
      order.push_back(GetBaseName(listed()[std::stoul(entry.substr(entry.find('=') + 1))]));
  // Drops the setup lines so only the button calls remain.
  std::filesystem::remove(logFile);
  window->Command4->click();
  window->Command5->click();
  ASSERT_EQ(order.size(), 2u);
  // Both SysInfo plug-ins get the drive and generation by reference; Gantry gets the disk number
  // as text.
  EXPECT_EQ(calls(), (std::vector<std::string>{order[0] + " FixInfo_Click &E: &video",
                                                order[1] + " FixInfo_Click &E: &video", "Gantry GetDrive &E: 3"}));
}

TEST_F(PluginHostTest, FixMakeSysinfoWithoutItsPluginSaysSo) {
  install("Pellet");
  ASSERT_TRUE(start());
  // Only Pellet is loaded, so no SysInfo Plugin is found.
  dialogs.expectMessage("Sysinfo Plugin Not Found");
  window->Command4->click();
  dialogs.verifyAllShown();
}

TEST_F(PluginHostTest, InstallGathersTheStartScriptOfTheTickedPackages) {
  for (const char* name : {"Pellet", "Beta", "Quiet", "Wyvern", "Failing"}) install(name);
  ASSERT_TRUE(start());
  std::map<std::string, QTreeWidgetItem*> items;
  // Items are keyed by caption, since list order follows the folder listing.
  for (int i = 0; i < window->plugInList->topLevelItemCount(); ++i) items[package(i)->text(0).toStdString()] = package(i);
  fs::path script = fs::path(ipodFolder) / "start";

  // Nothing ticked: a message and no plug-in call.
  std::filesystem::remove(logFile);
  dialogs.expectMessage("Please select a package to install");
  window->Command1->click();
  dialogs.verifyAllShown();
  EXPECT_TRUE(calls().empty());

  // Two packages that give no text: installed, and no script is written.
  items["Quiet Package"]->setCheckState(0, Qt::Checked);
  items["Wyvern Plugin"]->setCheckState(0, Qt::Checked);
  window->Command1->click();
  EXPECT_FALSE(fs::exists(script));
  // Three calls per package: get_startFile, do_Execute and addToCfg.
  EXPECT_EQ(calls().size(), 6u);

  // a then b, in list order; an earlier module script is replaced.
  std::ofstream(script) << "mv /mnt/Modules/* /usr/lib/\r\nrm /mnt/start\r\n\r\n";
  items["Quiet Package"]->setCheckState(0, Qt::Unchecked);
  items["Wyvern Plugin"]->setCheckState(0, Qt::Unchecked);
  items["Pellet Plugin"]->setCheckState(0, Qt::Checked);
  items["Beta Package"]->setCheckState(0, Qt::Checked);
  std::filesystem::remove(logFile);
  window->Command1->click();
  bool pelletFirst = window->plugInList->indexOfTopLevelItem(items["Pellet Plugin"]) <
                     window->plugInList->indexOfTopLevelItem(items["Beta Package"]);
  // Traced: "a", CR LF, "b", CR LF, then one CR LF from installPackages and one from the record
  // write.
  EXPECT_EQ(readFile(script), pelletFirst ? "a\r\nb\r\n\r\n\r\n" : "b\r\na\r\n\r\n\r\n");
  std::vector<std::string> pellet{"Pellet get_startFile", "Pellet do_Execute &E:", "Pellet addToCfg"};
  std::vector<std::string> made = calls();
  ASSERT_EQ(made.size(), 6u);
  // Pellet's three calls come together, before or after Beta's depending on list position.
  EXPECT_EQ(std::vector<std::string>(made.begin() + (pelletFirst ? 0 : 3), made.begin() + (pelletFirst ? 3 : 6)),
            pellet);

  // A package that fails stops everything: no script, no later package.
  items["Failing Package"]->setCheckState(0, Qt::Checked);
  // Pellet and Beta are still ticked. Wherever Failing falls in the list, its do_Execute error
  // comes before any script write.
  std::ofstream(script, std::ios::trunc) << "earlier";
  dialogs.expectMessage("The package could not be installed");
  window->Command1->click();
  dialogs.verifyAllShown();
  // The earlier content survives because the script is written only after every package succeeded.
  EXPECT_EQ(readFile(script), "earlier");
}

TEST_F(PluginHostTest, SpecialOptionsFollowTheirFlagFiles) {
  fs::path device = fs::path(ipodFolder) / "iPod_Control/Device";
  // A file with content stands for the CPU meter option before start.
  std::ofstream(device / "_show_speed") << "left by someone";
  ASSERT_TRUE(start());
  // At start-up a box whose file exists is ticked, and the file rewritten empty.
  EXPECT_TRUE(window->SpecialOptionShowCPU->isChecked());
  // Ticking the box at refresh fires its change handler, which recreates the file empty.
  EXPECT_EQ(fs::file_size(device / "_show_speed"), 0u);
  EXPECT_FALSE(window->SpecialOptionVolt->isChecked());

  struct Option {
    QCheckBox* box;
    const char* file;
  } options[] = {{window->SpecialOptionVolt, "_show_voltage"},
                 {window->SpecialOptionDeepSleepShort, "_short_deepsleep"},
                 {window->SpecialOptionDisCache, "_disable_cache"},
                 {window->SpecialOptionDeepSleepDis, "_no_deepsleep"}};
  for (const Option& o : options) {
    // One click ticks the box and creates its empty file; a second click clears it and deletes the
    // file.
    o.box->click();
    EXPECT_TRUE(fs::exists(device / o.file)) << o.file;
    EXPECT_EQ(fs::file_size(device / o.file), 0u);
    o.box->click();
    EXPECT_FALSE(fs::exists(device / o.file)) << o.file;
  }
  // Cleared after the file was deleted behind the program's back: nothing happens.
  fs::remove(device / "_show_speed");
  window->SpecialOptionShowCPU->click();
  // The box follows the click although there was no file to delete.
  EXPECT_FALSE(window->SpecialOptionShowCPU->isChecked());
}

TEST_F(PluginHostTest, TheMainWindowIsCalledByName) {
  ASSERT_TRUE(start());
  const automation::Object& form = window->dispatchObject();
  // Member names are matched regardless of case.
  automation::callByName(form, "GETLOADERFILES");
  automation::callByName(form, "refindsysinfo");
  // refindSysinfo runs the loader-file lookup too, so one call of each gives a count of two.
  EXPECT_EQ(window->trace().count("getLoaderFiles"), 2);
  fs::path partitionRead = folder.write("app/temp/bootpartition.bin", "read");
  // Deletes the file the test wrote under app/temp.
  automation::callByName(form, "KillBootpartition");
  EXPECT_FALSE(fs::exists(partitionRead));
  try {
    automation::callByName(form, "NoSuchOperation");
    FAIL();
  } catch (const automation::AutomationError& e) {
    // An unknown member raises the no-such-member error.
    EXPECT_EQ(e.number(), automation::kErrNoSuchMember);
  }
}

}  // namespace
}  // namespace corvina::testing
