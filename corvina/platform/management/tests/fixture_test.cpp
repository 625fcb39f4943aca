/*
 * Checks the fixture parser and the environment switch: parseFixture is given text and a base
 * folder directly, while the ManagementEnvironment tests write a file, point the variable at it
 * and call the public service functions. TearDown clears the variable so that no later test is
 * answered by a stale fixture.
 */
#include "platform/management/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/temp_folder.h"

namespace corvina::management {
namespace {

TEST(ManagementFixture, InstancesKeepTheirPropertiesInOrderWithEmptyAndNullValues) {
  // Mixes CRLF and LF line ends and has a blank line inside the computer section; the Note line
  // checks that only the first '=' splits the line and that a trailing blank is kept.
  Fixture fixture = parseFixture(
      "# a computer and two disks\r\n"
      "[Win32_ComputerSystem]\r\n"
      "Caption=HOST\r\n"
      "\r\n"
      "[Win32_DiskDrive]\n"
      "Name=\\\\.\\PHYSICALDRIVE1\n"
      "Caption=Apple iPod USB Device\n"
      "Description=\n"
      "Availability\n"
      "Note=a=b \n"
      "[Win32_DiskDrive]\n"
      "Caption=ST3500 ATA Device\n",
      "/base");
  auto disks = fixture.instancesOf("Win32_DiskDrive");
  ASSERT_EQ(disks.size(), 2u);
  const auto& props = disks[0].properties;
  // Five properties: Name, Caption, Description, Availability and Note; "Description=" gives an
  // empty string, while the bare name gives Null.
  ASSERT_EQ(props.size(), 5u);
  EXPECT_EQ(props[0].name, "Name");
  EXPECT_EQ(props[0].value, "\\\\.\\PHYSICALDRIVE1");
  EXPECT_EQ(props[2].value, "");
  EXPECT_EQ(props[3].name, "Availability");
  EXPECT_FALSE(props[3].value.has_value());
  EXPECT_EQ(props[4].value, "a=b ");
  EXPECT_EQ(disks[0].caption(), "Apple iPod USB Device");
  EXPECT_EQ(disks[1].caption(), "ST3500 ATA Device");
  EXPECT_EQ(fixture.instancesOf("Win32_ComputerSystem").at(0).caption(), "HOST");
  EXPECT_TRUE(fixture.instancesOf("Win32_Printer").empty());
}

TEST(ManagementFixture, DisksMapDriveNumbersToImagesRelativeToTheFixture) {
  // The second argument is the fixture's folder: the relative image path is joined onto it, and
  // the absolute path stays as written.
  Fixture fixture = parseFixture("[disks]\nPHYSICALDRIVE1=ipod.img\nPHYSICALDRIVE12=/abs/disk.img\n", "/fixtures");
  EXPECT_EQ(fixture.disks.at(1), "/fixtures/ipod.img");
  EXPECT_EQ(fixture.disks.at(12), "/abs/disk.img");
  EXPECT_TRUE(fixture.instances.empty());
}

TEST(ManagementFixture, MalformedLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"Caption=before any class\n", "line 1"},
      {"[Win32_DiskDrive]\n=no name\n", "line 2"},
      {"[Win32_DiskDrive\n", "line 1"},
      {"[]\n", "line 1"},
      {"[disks]\nDRIVE1=x.img\n", "line 2"},
      {"[disks]\nPHYSICALDRIVE1\n", "line 2"},
      {"[disks]\nPHYSICALDRIVE1=\n", "line 2"},
      {"[disks]\nPHYSICALDRIVEx=a\n", "line 2"},
  };
  for (const Case& c : cases) {
    try {
      parseFixture(c.text, "/");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FixtureError& error) {
      // Each refusal must name the offending line, so the message points the fixture's author to
      // it.
      EXPECT_NE(std::string(error.what()).find(c.line), std::string::npos) << error.what();
    }
  }
}

// The service and the drive map follow the environment variable.
class ManagementEnvironment : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv(kFixtureVariable); }
  void useFixture(const std::string& text) {
    setenv(kFixtureVariable, folder.write("wmi.txt", text).c_str(), 1);
  }
  testing::TempFolder folder;
};

TEST_F(ManagementEnvironment, TheFixtureReplacesTheHost) {
  useFixture("[Win32_DiskDrive]\nCaption=Apple iPod USB Device\n[disks]\nPHYSICALDRIVE2=ipod.img\n");
  auto disks = instancesOf("Win32_DiskDrive");
  ASSERT_EQ(disks.size(), 1u);
  EXPECT_EQ(disks[0].caption(), "Apple iPod USB Device");
  // The fixture has no computer section, so there are no computers, although a real host would
  // report one.
  EXPECT_TRUE(instancesOf("Win32_ComputerSystem").empty());
  EXPECT_EQ(physicalDriveHostPath(2), (folder.path() / "ipod.img").string());
  EXPECT_EQ(physicalDriveHostPath(0), std::nullopt);
}

TEST_F(ManagementEnvironment, AnUnusableFixtureAnswersNothing) {
  useFixture("[disks]\nPHYSICALDRIVE0\n");
  EXPECT_TRUE(instancesOf("Win32_DiskDrive").empty());
  EXPECT_EQ(physicalDriveHostPath(0), std::nullopt);
  // A fixture file that does not exist also gives empty answers instead of falling back to the
  // host.
  setenv(kFixtureVariable, (folder.path() / "missing.txt").c_str(), 1);
  EXPECT_TRUE(instancesOf("Win32_ComputerSystem").empty());
}

}  // namespace
}  // namespace corvina::management
