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

}  // namespace corvina::automation
