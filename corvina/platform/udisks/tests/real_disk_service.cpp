/*
 * Runs the real polkitd and udisksd on a private bus and attaches a disk image as a loop device
 * for them, undoing both in destructors. realDiskServiceMissing() tells why this cannot run here.
 * LoopDisk attaches the image with losetup and makes it visible to udisksd, either by waiting for
 * udev or by writing the device's udev database entry itself. RealDiskService starts polkitd first
 * and waits for its bus name, then udisksd, since udisksd asks polkit before handing out a device.
 */
#include "real_disk_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace corvina::testing {
namespace {

namespace fs = std::filesystem;

const char* const kPolkitd = "/usr/lib/polkit-1/polkitd";
const char* const kUdisksd = "/usr/libexec/udisks2/udisksd";

// Returns all of the command's standard output, or empty when popen fails or the command exits
// nonzero.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[256];
  for (size_t got; pipe && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  if (!pipe || pclose(pipe) != 0) return "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Waits until `name` has an owner on the bus; empty then, else what failed.
std::string awaitName(const std::string& busAddress, const QString& name, BackgroundProgram& owner) {
  // A named connection per service name; the name is also what disconnectFromBus later closes.
  const QString connection = "real-disk-service-" + name;
  std::string failure = name.toStdString() + " did not appear on the bus within 20 s";
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), connection);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (bus.interface()->isServiceRegistered(name)) {
        failure.clear();
        break;
      }
      // A daemon that ended has no chance to take its name, so waiting stops here instead of after
      // 20 s.
      if (!owner.running()) {
        failure = "the owner of " + name.toStdString() + " ended before it took its name";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  QDBusConnection::disconnectFromBus(connection);
  return failure;
}

}  // namespace

std::string realDiskServiceMissing() {
  if (geteuid() != 0) return "the real disk service needs root (loop devices)";
  for (const char* daemon : {kPolkitd, kUdisksd})
    if (access(daemon, X_OK) != 0) return std::string(daemon) + " is not installed (Debian's polkitd and udisks2)";
  return "";
}

LoopDisk::LoopDisk(const std::string& image)
    : path_(commandOutput("losetup --find --show '" + image + "' 2>/dev/null")) {
  if (path_.empty()) return;
  // The socket exists while udevd runs; settle waits up to ten seconds for it to handle the new
  // device, and failing only warns.
  if (fs::exists("/run/udev/control")) {
    if (std::system("udevadm settle --timeout=10") != 0) std::fprintf(stderr, "udev did not settle\n");
    return;
  }
  struct stat device;
  if (stat(path_.c_str(), &device) != 0) return;
  // create_directory is true only when it made the folder, so only folders made here are recorded
  // and later removed.
  for (const char* folder : {"/run/udev", "/run/udev/data"})
    if (fs::create_directory(folder)) created_.push_back(folder);
  // A block device 7:3 gives "/run/udev/data/b7:3".
  std::string entry =
      "/run/udev/data/b" + std::to_string(major(device.st_rdev)) + ":" + std::to_string(minor(device.st_rdev));
  // An entry already there is left alone and not recorded, so the destructor does not remove it.
  if (fs::exists(entry)) return;
  // "I:" is when udev set the device up: its mark of an initialized device.
  std::ofstream(entry) << "I:1\n";
  created_.push_back(entry);
}

LoopDisk::~LoopDisk() {
  // Reverse order removes the entry before its folder and /run/udev/data before /run/udev, since a
  // folder must be empty to go.
  for (auto made = created_.rbegin(); made != created_.rend(); ++made) {
    std::error_code ignored;
    fs::remove(*made, ignored);  // a folder others wrote into meanwhile stays
  }
  if (!path_.empty() && std::system(("losetup -d " + path_).c_str()) != 0)
    std::fprintf(stderr, "could not detach %s\n", path_.c_str());
}

std::string LoopDisk::read(size_t size) const {
  std::string bytes(size, '\0');
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  // One pread from offset 0, so fewer than `size` bytes may come back; the string is cut to what
  // arrived, empty on any failure.
  ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), size, 0);
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : size_t(got));
  return bytes;
}

std::string RealDiskService::start(const std::string& busAddress, const std::string& polkitRules) {
  // Both daemons take the private bus for the system bus.
  std::vector<std::string> onBus{"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress};
  // With rules, unshare gives polkitd a mount namespace where the bind mount hides the machine's
  // rules only for it; sh gets the folder as $0 and polkitd as $1, and exec makes the launched
  // process polkitd itself, so running() and stop() act on it.
  if (polkitRules.empty())
    polkit_.launch({kPolkitd, "--no-debug"}, onBus);
  else
    polkit_.launch({"unshare", "--mount", "sh", "-c", "mount --bind \"$0\" /etc/polkit-1/rules.d && exec \"$1\" --no-debug",
                    polkitRules, kPolkitd},
                   onBus);
  std::string failure = awaitName(busAddress, "org.freedesktop.PolicyKit1", polkit_);
  if (!failure.empty()) return failure;
  // Started only once polkit answers, otherwise udisksd would be asking a polkit not yet on the
  // bus.
  udisks_.launch({kUdisksd}, onBus);
  return awaitName(busAddress, "org.freedesktop.UDisks2", udisks_);
}

}  // namespace corvina::testing
