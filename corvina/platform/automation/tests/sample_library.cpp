// A plug-in library for the automation tests: class "Sample.plugin".
#include "automation/library_exports.h"

namespace {

// A dispatch object whose three members are added by name in its constructor, each with its
// argument count.
class Sample : public corvina::automation::DispatchObject {
 public:
  Sample() {
    using corvina::automation::Arguments;
    using corvina::automation::Variant;
    // Returns the first argument's text prefixed with "echo ".
    addMember("Echo", 1, [](Arguments& args) { return Variant("echo " + args[0].toText()); });
    addMember("Twice", 1, [](Arguments& args) {
      // Writes the doubled value back as an int32; for a by-reference argument, this changes the
      // caller's variable.
      args[0].assign(Variant(static_cast<int32_t>(args[0].toInt32() * 2)));
      return Variant();
    });
    // Always raises error 1001, so callers can test how member errors propagate.
    addMember("Fail", 0, [](Arguments&) -> Variant {
      throw corvina::automation::AutomationError(1001, "the sample failed");
    });
  }
};

}  // namespace

// The factory lambda makes a new Sample on each call.
CORVINA_AUTOMATION_LIBRARY("Sample", "plugin", [] { return std::make_shared<Sample>(); })
