// A library loaded at run time as a plug-in is: it tells the platform state
// it sees, so a test can check that it is the program's own.
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/events.h"
#include "program/app_state.h"

extern "C" {

const void* probeAppState() { return &corvina::app(); }
const void* probeDialogs() { return &corvina::platform::dialogs(); }
const void* probeClock() { return &corvina::platform::currentClock(); }
const void* probeDrives() { return &corvina::platform::drives(); }
const char* probeIpodDrive() { return corvina::app().ipodDrive.c_str(); }
void probeEndProgram(int code) { corvina::platform::EndProgram(code); }
}
