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

// The descriptor of a reply, as our own copy; -1 when there is none.
int descriptorOf(const Answer& answer) {
  if (!answer.error.isEmpty() || answer.reply.arguments().isEmpty()) return -1;
  auto received = qdbus_cast<QDBusUnixFileDescriptor>(answer.reply.arguments().first());
  if (!received.isValid()) return -1;
  return fcntl(received.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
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
  if (use == DiskUse::Read) {
    Answer backup = call(bus, block, kBlockInterface, "OpenForBackup", {QVariantMap{}});
    int fd = descriptorOf(backup);
    return fd >= 0 ? DiskGrant{fd, ""} : DiskGrant{-1, backup.error.toStdString()};
  }
  Answer restore = call(bus, block, kBlockInterface, "OpenForRestore", {QVariantMap{}});
  int fd = descriptorOf(restore);
  if (fd >= 0 && readable(fd)) return {fd, ""};
  if (fd >= 0) close(fd);
  Answer device = call(bus, block, kBlockInterface, "OpenDevice", {QString("rw"), QVariantMap{}});
  int both = descriptorOf(device);
  if (both >= 0) return {both, ""};
  std::string refusal = restore.error.toStdString();
  return {-1, refusal.empty() ? "UDisks2 opened the disk for writing only" : refusal};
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
