// Programs a test runs beside itself: a private D-Bus bus
// (dbus-daemon --session) and the UDisks2 stand-in on it. Each ends with
// the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvina::testing {

class BackgroundProgram {
 public:
  BackgroundProgram() = default;
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // Starts the program and returns the first line of its standard output
  // (empty when none came within ten seconds). `environment` adds
  // "NAME=value" entries.
  std::string start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  // Starts the program without waiting for it; its output goes to ours.
  void launch(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  bool running();
  void stop();

 private:
  // -1 for `standardOutput` keeps ours.
  void spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int standardOutput);

  pid_t pid_ = -1;
  int output_ = -1;
};

// A private bus (dbus-daemon --session).
class PrivateBus {
 public:
  // False when dbus-daemon could not be started.
  bool start();
  // The same bus, joinable by every user of the machine (a program under
  // test running as another user than the service), with its configuration
  // written into `folder`.
  bool startOpenToEveryUser(const std::string& folder);
  const std::string& address() const { return address_; }

 private:
  BackgroundProgram daemon_;
  std::string address_;
};

}  // namespace corvina::testing
