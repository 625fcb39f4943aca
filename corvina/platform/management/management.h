// The computer's management service ("winmgmts:"): instances of a hardware
// class by name, each with a Caption and an ordered property collection whose
// values may be Null. Plain C++ (no Qt), so command-line tools link it too.
//
// Where the answers come from
//   - When the environment variable CORVINA_WMI_FIXTURE names a file, that
//     file alone answers (tests, demos): the host is never asked.
//   - Otherwise the Linux host answers from sysfs and procfs (see
//     linux_host.h): Win32_ComputerSystem, Win32_DiskDrive and the other
//     classes the host can tell; every other class has no instances.
//
// Fixture file format (text, one item a line)
//   # a comment              lines starting with '#' and blank lines are skipped
//   [Win32_DiskDrive]        starts a new instance of that class; the lines
//                            below it, up to the next [...] line, are its
//                            properties in order
//   Caption=Apple iPod USB Device
//   Name=\\.\PHYSICALDRIVE1  NAME=VALUE: the value is the rest of the line
//                            after the first '=', kept as written (blanks too)
//   Description=             an empty value
//   Availability             a name with no '=' is a Null value
//   [disks]                  a section that maps physical drives to files:
//   PHYSICALDRIVE1=ipod.img  drive number -> disk image; a relative path is
//                            relative to the fixture file's folder
// An instance's Caption is its property "Caption" (Null when it has none).
// A class with no section has no instances. A malformed line (no section yet,
// a property with an empty name, a [disks] line that is not
// PHYSICALDRIVE<n>=PATH) makes the whole fixture invalid: the service then
// answers nothing and says why in one line on standard error.
//
// Physical drive numbers ("\\.\PHYSICALDRIVE<n>")
//   With a fixture, drive n is the file its [disks] section maps, or none.
//   On the host, whole disks under /sys/block are numbered so: sd<x> disks by
//   their letters (sda 0, sdb 1, ..., sdz 25, sdaa 26 ...); every other real
//   disk (nvme, mmcblk, vd, hd, xvd ...; not loop, ram, zram, dm, md, nbd,
//   optical sr or floppy fd) follows after the highest sd number, in name
//   order. Win32_DiskDrive's Name and Index use the same numbers, so the
//   number read from an iPod disk's Name reaches the same device here.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvina::management {

// The environment variable that names a fixture file.
inline constexpr const char* kFixtureVariable = "CORVINA_WMI_FIXTURE";

struct Property {
  std::string name;
  std::optional<std::string> value;  // nullopt is Null
};

struct Instance {
  std::string className;
  std::vector<Property> properties;  // in the service's order

  // The value of the named property (exact name); nullopt when the instance
  // has no such property or its value is Null.
  std::optional<std::string> value(const std::string& name) const;
  std::optional<std::string> caption() const { return value("Caption"); }
};

// All instances of a class by name ("InstancesOf"), in the service's order;
// none for a class the service does not know. Never throws: a failing
// service answers nothing.
std::vector<Instance> instancesOf(const std::string& className);

// The host file behind "\\.\PHYSICALDRIVE<n>": the disk image the fixture
// maps when CORVINA_WMI_FIXTURE is set, otherwise the Linux block device with
// that number ("/dev/sdb" for 1 when sdb is a disk). nullopt when there is
// no such drive.
std::optional<std::string> physicalDriveHostPath(int n);

}  // namespace corvina::management
