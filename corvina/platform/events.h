// The window message loop as the program's code sees it: "let pending window
// messages run", waiting for messages, and ending the program at once.
#pragma once

#include <functional>

namespace corvina::platform {

// Lets pending window messages run (Qt's processEvents once the program's
// user interface is up; nothing before).
void DoEvents();
void setDoEventsHandler(std::function<void()> handler);

// Runs window messages as they arrive for at most the time given, through the
// installed loop. False when no loop is installed (nothing ran, no time
// passed). Code waits through waitForEvents in clock.h, which goes through
// the replaceable clock.
bool waitForEventsInLoop(unsigned long maxMilliseconds);
void setWaitForEventsHandler(std::function<void(unsigned long)> handler);

// Ends the whole program at once with the exit code: no window-closing or
// clean-up handlers run, and in the program the call does not return.
// When a handler is installed (tests), the handler is told the code and
// EndProgram returns; programEnded() is then true, and the caller must
// return at once without doing anything more (every caller does
// "EndProgram(n); return;" and callers of start-up steps check
// programEnded()). Nothing is thrown, so a call from inside a Qt event
// handler is safe.
void EndProgram(int exitCode);
bool programEnded();
// Installing a handler (or nullptr) clears programEnded().
void setEndProgramHandler(std::function<void(int)> handler);

}  // namespace corvina::platform
