// Drive letters of the Windows world mapped onto host folders.
//
// The program's own code keeps Windows paths (E:, E:\iPod_Control\...). This
// layer knows which letter stands for which host folder and what kind of
// drive it is. The map comes from CORVINA_DRIVES when that is set
// ("E:=/tmp/ipod:removable;F:=/tmp/disk:fixed"), otherwise from the volumes
// mounted on the host; Z: is always the whole host tree. Unless the map
// names one, C: is a private per-user folder (see systemDriveFolder) that
// holds C:\WINDOWS\Temp, the temporary folder of the Windows world.
#pragma once

#include <string>
#include <vector>

namespace corvina::platform {

enum DriveType : unsigned {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};

struct Drive {
  char letter;             // as reported in the drive list (normally upper case)
  std::string hostFolder;  // absolute host folder, no trailing slash (except "/")
  unsigned type;
};

// Parses a CORVINA_DRIVES text. Entries are separated by ';', each is
// "<letter>:=<host folder>:<type>" with type one of removable, fixed, network
// (or remote), cdrom, ramdisk, unknown; a folder holding ';' or '%' writes
// them %3B and %25. Returns false and an error text on bad input.
bool parseDriveSpec(const std::string& spec, std::vector<Drive>& out, std::string& error);
// The same text for a map (every drive, in order), as started programs
// receive it in CORVINA_DRIVES.
std::string formatDriveSpec(const std::vector<Drive>& map);

// The host folder of the default C: drive, made on first use with
// C:\WINDOWS\Temp inside: "corvina-<uid>/C" under $TMPDIR (or /tmp), the
// "corvina-<uid>" folder private to the user (mode 0700). A folder of that
// name that is not the user's own, or is a link, is not used: a fresh
// private folder is made instead.
std::string systemDriveFolder();

// The drive map in use. Loaded on first use from the environment or the host.
const std::vector<Drive>& drives();
// Replaces the map (tests) or reloads it from the environment / host.
void setDrives(std::vector<Drive> map);
void reloadDrives();

// Windows' drive functions with their contracts. GetLogicalDriveStringsA fills
// the buffer with "X:\<NUL>" roots in letter order and a final NUL; it returns
// the characters written without the final NUL, or the size needed (final NUL
// included) when the buffer is too small, in which case nothing is written.
unsigned GetLogicalDriveStringsA(unsigned bufferLength, char* buffer);
unsigned GetDriveTypeA(const char* rootPathName);

// Every root GetDriveTypeA was asked about, in order (tests look at it).
std::vector<std::string>& driveTypeQueries();

// Windows path <-> host path. An unmapped drive or a path without a drive
// gives the empty text. '/' counts as a separator, as on Windows; "." and
// ".." are applied to the names, and ".." never climbs above the drive's
// root (E:\..\x is E:\x). Names are taken as written: resolveHostPath in
// file_system.h matches them with the host's names as Windows would.
std::string toHostPath(const std::string& windowsPath);
std::string toWindowsPath(const std::string& hostPath);

// True when a removable drive of the map holds the host path (the path or,
// through links, the file it leads to): what lies there came from a device.
bool onRemovableDrive(const std::string& hostPath);

}  // namespace corvina::platform
