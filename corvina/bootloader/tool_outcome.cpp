/*
 * Turns the end state of a started tool into text and shows a failure to the user. toolFailureText
 * tests the cases in order: not started, still running, a kToolDone exit, the tool's own standard
 * error, then the bare exit status. Empty text means success. toldToolFailure builds on that text:
 * it zeroes the bar, adds access advice for a permission-denied exit, and shows one message box.
 */
#include "tool_outcome.h"

#include "program/message_box.h"

namespace corvina::bootloader {
namespace {

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string accessAdvice(const std::string& refusal) {
  std::string advice;
  // The refusal sentence appears only when the run recorded one; the udev rule sentence always
  // follows.
  if (!refusal.empty()) advice = "The desktop's disk service did not open the iPod's disk: " + refusal + ".\n";
  return advice + "The udev rule " + kIpodUdevRule +
         " gives the user at the machine access to an attached iPod (the README tells how to install it).";
}

}  // namespace

std::string toolFailureText(const std::string& program, const StartedTool& tool) {
  if (!tool.started()) return program + " could not be started: " + tool.startError();
  if (tool.running()) return program + " was still running after ten minutes; Corvina no longer waits for it.";
  if (tool.exitStatus() == kToolDone) return "";
  std::string reason = withoutTrailingBlanks(tool.standardError());
  // Text the tool wrote to standard error wins over the bare status number.
  if (!reason.empty()) return reason;
  return program + " ended with status " + std::to_string(tool.exitStatus()) + ".";
}

bool toldToolFailure(const std::string& workflow, const std::string& program, const ToolRun& run,
                     ProgressView& bar) {
  std::string text = toolFailureText(program, run.tool);
  if (text.empty()) return false;
  // A full bar beside "failed" would read as success.
  bar.setValue(0);
  if (run.tool.exitStatus() == kToolPermissionDenied) text += "\n\n" + accessAdvice(run.accessRefusal);
  MsgBox(workflow + " failed.\n\n" + text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
  return true;
}

}  // namespace corvina::bootloader
