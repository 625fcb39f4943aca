/*
 * Checks the device-facts helpers and the two management queries. The tests cover reading a disk
 * number from a drive name, filling DeviceFacts from name/value rows, the CR LF summary text, and
 * listing captions and properties from a scripted management fixture. Each test builds its input
 * in memory or writes it through the fixture before calling the code under test.
 */
#include "device/device_facts.h"

#include <gtest/gtest.h>

#include "device/wmi_queries.h"
#include "testing/wmi_fixture.h"

namespace corvina {
namespace {

// Only the digits after the prefix count. PHYSICALDRIVE10 checks that the whole tail is read
// rather than its last digit. An overlong tail such as 123456, a missing number and an empty name
// all give kNoDiskNumber.
TEST(DeviceFacts, DiskNumberIsTheNumberAtTheEndOfTheName) {
  struct Case {
    const char* name;
    int16_t number;
  } cases[] = {
      {"\\\\.\\PHYSICALDRIVE1", 1},
      {"\\\\.\\PHYSICALDRIVE0", 0},
      {"\\\\.\\PHYSICALDRIVE10", 10},  // not 0, the system disk
      {"\\\\.\\PHYSICALDRIVE123456", kNoDiskNumber},
      {"\\\\.\\PHYSICALDRIVE", kNoDiskNumber},
      {"", kNoDiskNumber},
  };
  for (const Case& c : cases) EXPECT_EQ(diskNumberFromName(c.name), c.number) << c.name;
}

// Property names match by case: "name" leaves diskNumber unset while "Name" sets it, and an Index
// row has no effect on the disk number.
TEST(DeviceFacts, RowsSetTheFactsByExactName) {
  DeviceFacts facts;
  applyPropertyRow(facts, "Index", "7");
  applyPropertyRow(facts, "name", "\\\\.\\PHYSICALDRIVE4");
  EXPECT_EQ(facts.diskNumber, kNoDiskNumber);
  applyPropertyRow(facts, "Name", "\\\\.\\PHYSICALDRIVE3");
  applyPropertyRow(facts, "Size", "20003880960");
  applyPropertyRow(facts, "SerialNumber", "8K1234");
  EXPECT_EQ(facts.diskNumber, 3);
  EXPECT_EQ(facts.size, 20003880960u);
  EXPECT_EQ(facts.serial, "8K1234");

  // Each Partitions row overwrites the flag on the same facts. Values from 2 upward, including the
  // fractional 2.5, mean installed. 1, 0, empty and non-numeric text clear it.
  struct Case {
    const char* partitions;
    bool installed;
  } cases[] = {{"2", true}, {"3", true}, {"2.5", true}, {"1", false}, {"0", false}, {"", false}, {"x", false}};
  for (const Case& c : cases) {
    applyPropertyRow(facts, "Partitions", c.partitions);
    EXPECT_EQ(facts.ipodLinuxInstalled, c.installed) << c.partitions;
  }
}

// Every fact becomes its own line ending in CR LF, and each boolean becomes an "is installed" or
// "is not installed" sentence.
TEST(DeviceFacts, SummaryTextLinesEndInCrLf) {
  DeviceFacts facts{1, 20003880960u, "8K1234", true, false};
  EXPECT_EQ(summaryText(facts),
            "Drive Location: 1\r\nHard Drive Size: 20003880960\r\nSerial Number: 8K1234\r\n"
            "iPodLinux is installed\r\nRockbox is not installed\r\n");
  // No iPod disk found: location and size 0, no serial.
  DeviceFacts none;
  // Only the Rockbox flag is set on default facts, which shows that the two install lines are read
  // independently.
  none.rockboxInstalled = true;
  EXPECT_EQ(summaryText(none),
            "Drive Location: 0\r\nHard Drive Size: 0\r\nSerial Number: \r\n"
            "iPodLinux is not installed\r\nRockbox is installed\r\n");
}

// The second and third instances share the iPod caption, so the property list must come from the
// first match only (PHYSICALDRIVE1). Availability has no value, Description is empty, and Index
// and Partitions are 1, so all four are dropped. Carets and bars inside Note's value are kept as
// they are.
TEST(WmiQueries, CaptionsAndTheFirstMatchingInstancesListedProperties) {
  testing::WmiFixture wmi;
  wmi.write(
      "[Win32_DiskDrive]\nCaption=ST3500 ATA Device\nName=\\\\.\\PHYSICALDRIVE0\n"
      "[Win32_DiskDrive]\nAvailability\nCaption=Apple iPod USB Device\nDescription=\nIndex=1\n"
      "Name=\\\\.\\PHYSICALDRIVE1\nNote=a^b|c\nPartitions=1\nSize=100\n"
      "[Win32_DiskDrive]\nCaption=Apple iPod USB Device\nName=\\\\.\\PHYSICALDRIVE2\n"
      "[Win32_DiskDrive]\nName=no caption\n");
  // An instance with no Caption still adds an empty string, so the list keeps one entry per
  // instance.
  EXPECT_EQ(listWmiCaptions("Win32_DiskDrive"),
            (std::vector<std::string>{"ST3500 ATA Device", "Apple iPod USB Device", "Apple iPod USB Device", ""}));
  EXPECT_TRUE(listWmiCaptions("Win32_Printer").empty());
  // The computer argument "PC" plays no part in the lookup; only the class node and the caption
  // select the instance.
  EXPECT_EQ(listWmiProperties("PC", "DiskDrive", "Apple iPod USB Device"),
            (std::vector<std::string>{"Caption^Apple iPod USB Device", "Name^\\\\.\\PHYSICALDRIVE1",
                                      "Note^a^b|c", "Size^100"}));
  EXPECT_TRUE(listWmiProperties("PC", "DiskDrive", "Missing").empty());
  EXPECT_TRUE(listWmiProperties("PC", "Printer", "Apple iPod USB Device").empty());
}

}  // namespace
}  // namespace corvina
