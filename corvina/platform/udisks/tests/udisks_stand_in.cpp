// A stand-in for UDisks2 on a private bus, for tests: it knows one block
// device, which is a disk image, and answers ResolveDevice, OpenForBackup,
// OpenForRestore and OpenDevice for it, or refuses as polkit does when the
// user is not authorized, or as UDisks2 does when the disk is busy. Runs with the privileges of whoever starts it, as
// udisksd does as root.
//
//   udisks_stand_in DEVICE IMAGE LOG [--refuse] [--restore-write-only] [--busy]
//
// The bus is DBUS_SYSTEM_BUS_ADDRESS. Each call is appended to LOG as
// "<method> <argument>"; "ready" goes to standard output once the name is
// taken. --restore-write-only hands out OpenForRestore's descriptor
// write-only, as UDisks2 itself does. --busy fails OpenForBackup and
// OpenForRestore, which UDisks2 opens exclusively, as while a partition of
// the disk is mounted.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QObject>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kBlockPath = "/org/freedesktop/UDisks2/block_devices/standin";

struct Settings {
  QString device, image, log;
  bool refuse = false;
  bool restoreWriteOnly = false;
  bool busy = false;
};

void logCall(const Settings& settings, const QString& line) {
  QFile log(settings.log);
  if (log.open(QIODevice::Append)) log.write((line + "\n").toUtf8());
}

class Manager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Manager")
 public:
  explicit Manager(const Settings& settings) : settings_(settings) {}
 public slots:
  QList<QDBusObjectPath> ResolveDevice(const QVariantMap& devspec, const QVariantMap&) {
    QString path = devspec.value("path").toString();
    logCall(settings_, "ResolveDevice " + path);
    if (path != settings_.device) return {};
    return {QDBusObjectPath(kBlockPath)};
  }

 private:
  const Settings& settings_;
};

class Block : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Block")
 public:
  explicit Block(const Settings& settings) : settings_(settings) {}
 public slots:
  QDBusUnixFileDescriptor OpenForBackup(const QVariantMap&) { return openImage("OpenForBackup", O_RDONLY, true); }
  QDBusUnixFileDescriptor OpenForRestore(const QVariantMap&) {
    return openImage("OpenForRestore", settings_.restoreWriteOnly ? O_WRONLY : O_RDWR, true);
  }
  QDBusUnixFileDescriptor OpenDevice(const QString& mode, const QVariantMap&) {
    int flags = mode == "r" ? O_RDONLY : mode == "w" ? O_WRONLY : O_RDWR;
    return openImage("OpenDevice " + mode, flags, false);
  }

 private:
  QDBusUnixFileDescriptor openImage(const QString& call, int flags, bool exclusive) {
    logCall(settings_, call);
    if (settings_.refuse) {
      sendErrorReply("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "Not authorized to perform operation");
      return {};
    }
    if (settings_.busy && exclusive) {
      sendErrorReply("org.freedesktop.UDisks2.Error.Failed",
                     "Error opening device " + settings_.device + ": Device or resource busy");
      return {};
    }
    int fd = open(QFile::encodeName(settings_.image).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
      sendErrorReply("org.freedesktop.UDisks2.Error.Failed", "Error opening " + settings_.device);
      return {};
    }
    QDBusUnixFileDescriptor descriptor(fd);  // keeps a copy
    close(fd);
    return descriptor;
  }

  const Settings& settings_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList args = application.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: udisks_stand_in DEVICE IMAGE LOG [--refuse] [--restore-write-only] [--busy]\n");
    return 2;
  }
  Settings settings{args[1], args[2], args[3], args.contains("--refuse"), args.contains("--restore-write-only"),
                    args.contains("--busy")};
  QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), "stand-in");
  Manager manager(settings);
  Block block(settings);
  if (!bus.registerObject("/org/freedesktop/UDisks2/Manager", &manager, QDBusConnection::ExportAllSlots) ||
      !bus.registerObject(kBlockPath, &block, QDBusConnection::ExportAllSlots) ||
      !bus.registerService("org.freedesktop.UDisks2")) {
    std::fprintf(stderr, "udisks_stand_in: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return application.exec();
}

#include "udisks_stand_in.moc"
