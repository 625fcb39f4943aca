/*
 * Keeps the three hooks through which the program lets window messages run, waits for them and
 * ends itself, each held as a replaceable std::function. Each call runs the installed hook, or
 * does nothing or its default when none is installed. A flag records that EndProgram ran, so that
 * code after an EndProgram that returns can notice it.
 */
#include "events.h"

#include <cstdio>
#include <cstdlib>

namespace corvina::platform {
namespace {

// Each hook is a function-local static, built on first use, so a setter called during another
// file's static initialization still finds it constructed.
std::function<void()>& doEventsHandler() {
  static std::function<void()> handler;
  return handler;
}

std::function<void(unsigned long)>& waitHandler() {
  static std::function<void(unsigned long)> handler;
  return handler;
}

std::function<void(int)>& endHandler() {
  static std::function<void(int)> handler;
  return handler;
}

bool& ended() {
  static bool flag = false;
  return flag;
}

}  // namespace

void DoEvents() {
  if (doEventsHandler()) doEventsHandler()();
}

void setDoEventsHandler(std::function<void()> handler) { doEventsHandler() = std::move(handler); }

bool waitForEventsInLoop(unsigned long maxMilliseconds) {
  if (!waitHandler()) return false;
  waitHandler()(maxMilliseconds);
  return true;
}

void setWaitForEventsHandler(std::function<void(unsigned long)> handler) { waitHandler() = std::move(handler); }

void EndProgram(int exitCode) {
  // The flag is set before the handler runs, so the handler, and any caller after it returns,
  // already sees programEnded() as true.
  ended() = true;
  if (endHandler()) {
    endHandler()(exitCode);
    return;
  }
  // Passing nullptr flushes every open output stream, which std::_Exit itself does not do.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

bool programEnded() { return ended(); }

void setEndProgramHandler(std::function<void(int)> handler) {
  endHandler() = std::move(handler);
  ended() = false;
}

}  // namespace corvina::platform
