/*
 * Maps the error numbers of automation_error.h to their standard descriptions and builds an
 * AutomationError from a number alone or from a number with its own text.
 */
#include "automation_error.h"

namespace corvina::automation {

std::string describeError(int number) {
  switch (number) {
    case kErrInvalidCall: return "Invalid procedure call or argument";
    case kErrOverflow: return "Overflow";
    case kErrTypeMismatch: return "Type mismatch";
    case kErrObjectNotSet: return "Object variable or With block variable not set";
    case 94: return "Invalid use of Null";
    case kErrCannotCreateObject: return "ActiveX component can't create object";
    case kErrAutomation: return "Automation error";
    case kErrNoSuchMember: return "Object doesn't support this property or method";
    case kErrWrongArgumentCount: return "Wrong number of arguments or invalid property assignment";
    // Any unlisted number, such as one a plug-in picks, gets the generic application-defined text.
    default: return "Application-defined or object-defined error";
  }
}

AutomationError::AutomationError(int number) : AutomationError(number, describeError(number)) {}

// The description serves both as what() and as description().
AutomationError::AutomationError(int number, const std::string& description)
    : std::runtime_error(description), number_(number), description_(description) {}

}  // namespace corvina::automation
