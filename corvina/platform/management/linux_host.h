// The management service on a Linux host: answers from a sysfs and a procfs
// tree under a root folder ("/" on a real host, a fake tree in tests, which
// holds <root>/sys, <root>/proc and <root>/dev).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "management.h"

namespace corvina::management {

// A whole disk and its physical drive number (numbering in management.h).
struct HostDisk {
  int number = 0;
  std::string name;                // "sdb"
  std::filesystem::path sysPath;   // <root>/sys/block/sdb
};

class LinuxHost {
 public:
  explicit LinuxHost(std::filesystem::path root = "/");

  // Win32_ComputerSystem, Win32_DiskDrive, Win32_CDROMDrive, Win32_Processor,
  // Win32_Keyboard, Win32_PointingDevice, Win32_BIOS, Win32_BaseBoard,
  // Win32_SystemEnclosure, Win32_USBController, Win32_USBHub (hubs and USB
  // mass-storage devices), Win32_SoundDevice, Win32_NetworkAdapter and
  // Win32_Battery; no instances for any other class.
  std::vector<Instance> instancesOf(const std::string& className) const;

  std::vector<HostDisk> disks() const;  // ordered by number
  // <root>/dev/<name> of drive n.
  std::optional<std::string> devicePath(int n) const;

 private:
  std::vector<Instance> computerSystem() const;
  std::vector<Instance> diskDrives() const;
  std::vector<Instance> devices(const std::string& className) const;
  std::string hostName() const;

  std::filesystem::path root_;
};

}  // namespace corvina::management
