#include "udisks_disk_opener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace corvina::platform {
namespace {

const char* const kService = "org.freedesktop.UDisks2";
const char* const kManagerPath = "/org/freedesktop/UDisks2/Manager";
const char* const kManagerInterface = "org.freedesktop.UDisks2.Manager";
const char* const kBlockInterface = "org.freedesktop.UDisks2.Block";
const char* const kConnectionName = "corvina-udisks";
// polkit may wait for the user to type a password.
constexpr int kCallTimeoutMilliseconds = 5 * 60 * 1000;

struct Answer {
  QDBusMessage reply;
  QString error;  // empty when the call succeeded
};

bool serviceMissing(const QString& errorName) {
  return errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         errorName == "org.freedesktop.DBus.Error.NoServer" || errorName == "org.freedesktop.DBus.Error.Disconnected";
}

// Calls a method and waits for its answer, letting events run meanwhile.
Answer call(QDBusConnection& bus, const QString& path, const char* interface, const char* method,
            const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(arguments);
  message.setInteractiveAuthorizationAllowed(true);
  QDBusPendingCall pending = bus.asyncCall(message, kCallTimeoutMilliseconds);
  QDBusPendingCallWatcher watcher(pending);
  if (!watcher.isFinished()) {
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QDBusMessage reply = watcher.reply();
  if (reply.type() != QDBusMessage::ErrorMessage) return {reply, {}};
  if (serviceMissing(reply.errorName())) return {reply, "UDisks2 is not available (" + reply.errorMessage() + ")"};
  return {reply, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
}

// UDisks2 opens for backup and restore exclusively (O_EXCL), which the
// kernel refuses while a partition of the disk is mounted, as the iPod's
// usually is: UDisks2 answers this error ("Device or resource busy"), and
// OpenDevice, which does not claim the disk, still opens it. Its refusals
// (Error.NotAuthorized...) are final: asking again would only ask the user
// for their password a second time.
const char* const kOpenFailed = "org.freedesktop.UDisks2.Error.Failed";

struct Opened {
  int fd = -1;
  QString error;  // why not, when fd is -1
  QString errorName;
};

// Calls one of the Block methods that hand out a descriptor and keeps our own
// copy of it; the reply's copy goes with the reply, so that an exclusive
// open ends when we close ours.
Opened openBlock(QDBusConnection& bus, const QString& block, const char* method, const QVariantList& arguments) {
  Answer answer = call(bus, block, kBlockInterface, method, arguments);
  if (!answer.error.isEmpty()) return {-1, answer.error, answer.reply.errorName()};
  auto received = qdbus_cast<QDBusUnixFileDescriptor>(answer.reply.arguments().value(0));
  int fd = received.isValid() ? fcntl(received.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
  if (fd < 0) return {-1, QString("UDisks2 handed out no descriptor for ") + method, {}};
  return {fd, {}, {}};
}

bool readable(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY; }

QString blockObject(QDBusConnection& bus, const std::string& devicePath, QString& error) {
  QVariantMap device{{"path", QString::fromStdString(devicePath)}};
  Answer resolved = call(bus, kManagerPath, kManagerInterface, "ResolveDevice", {device, QVariantMap{}});
  if (!resolved.error.isEmpty()) {
    error = resolved.error;
    return {};
  }
  auto objects = qdbus_cast<QList<QDBusObjectPath>>(resolved.reply.arguments().value(0));
  if (objects.isEmpty()) error = "UDisks2 knows no block device " + QString::fromStdString(devicePath);
  return objects.isEmpty() ? QString() : objects.first().path();
}

DiskGrant open(QDBusConnection& bus, const std::string& devicePath, DiskUse use) {
  QString error;
  QString block = blockObject(bus, devicePath, error);
  if (block.isEmpty()) return {-1, error.toStdString()};
  bool reading = use == DiskUse::Read;
  Opened claimed = openBlock(bus, block, reading ? "OpenForBackup" : "OpenForRestore", {QVariantMap{}});
  if (claimed.fd >= 0 && (reading || readable(claimed.fd))) return {claimed.fd, ""};
  if (claimed.fd >= 0)
    close(claimed.fd);
  else if (claimed.errorName != kOpenFailed)
    return {-1, claimed.error.toStdString()};
  Opened shared = openBlock(bus, block, "OpenDevice", {QString(reading ? "r" : "rw"), QVariantMap{}});
  return {shared.fd, shared.error.toStdString()};
}

}  // namespace

DiskGrant openDiskThroughUdisks(const std::string& devicePath, DiskUse use) {
  const char* named = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  QString address = named && *named ? QString(named) : QString("unix:path=/run/dbus/system_bus_socket");
  DiskGrant grant;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(address, kConnectionName);
    if (!bus.isConnected())
      grant = {-1, "UDisks2 is not available (no system bus: " + bus.lastError().message().toStdString() + ")"};
    else
      grant = open(bus, devicePath, use);
  }
  QDBusConnection::disconnectFromBus(kConnectionName);
  return grant;
}

}  // namespace corvina::platform
