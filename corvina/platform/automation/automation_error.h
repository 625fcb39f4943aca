// The error an automation call raises: a number and a description, as the
// system's late-bound calls report them.
#pragma once

#include <stdexcept>
#include <string>

namespace corvina::automation {

// Numbers of the errors this layer raises itself.
constexpr int kErrInvalidCall = 5;
constexpr int kErrOverflow = 6;
constexpr int kErrTypeMismatch = 13;
constexpr int kErrObjectNotSet = 91;
constexpr int kErrCannotCreateObject = 429;
constexpr int kErrNoSuchMember = 438;
constexpr int kErrWrongArgumentCount = 450;
constexpr int kErrAutomation = 440;  // an exception of a plug-in's own

class AutomationError : public std::runtime_error {
 public:
  // A known number with its standard description.
  explicit AutomationError(int number);
  AutomationError(int number, const std::string& description);
  int number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  int number_;
  std::string description_;
};

// The standard description of an error number ("Type mismatch" for 13).
std::string describeError(int number);

// Runs a call into a plug-in's code. Whatever it throws comes back as an
// AutomationError: its own, or error 440 with the exception's text (or the
// standard description when it is no std::exception), so one failing plug-in
// never ends the program.
template <typename Call>
auto atPluginBoundary(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const AutomationError&) {
    throw;
  } catch (const std::exception& e) {
    const std::string what = e.what() ? e.what() : "";
    throw AutomationError(kErrAutomation, what.empty() ? describeError(kErrAutomation) : what);
  } catch (...) {
    throw AutomationError(kErrAutomation);
  }
}

}  // namespace corvina::automation
