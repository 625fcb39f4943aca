// Late-bound calls: an object whose members are called by name, without
// regard to case, with Variant arguments that may be by reference.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation_error.h"
#include "variant.h"

namespace corvina::automation {

using Arguments = std::vector<Variant>;

class Dispatch {
 public:
  virtual ~Dispatch() = default;
  // Calls the member `name`. A missing member raises error 438; a member
  // that fails raises its own AutomationError.
  virtual Variant invoke(const std::string& name, Arguments& args) = 0;
};

// Calls a member of an object that may be Nothing (error 91 then).
Variant callByName(const Object& object, const std::string& name, Arguments args = {});

// An object made of named members; what plug-ins and the main window use.
class DispatchObject : public Dispatch {
 public:
  using Member = std::function<Variant(Arguments&)>;
  // `parameters` is the number of arguments the member takes; a call with
  // another number raises error 450.
  void addMember(const std::string& name, int parameters, Member member);
  Variant invoke(const std::string& name, Arguments& args) override;

 private:
  struct Entry {
    std::string name;
    int parameters;
    Member member;
  };
  std::vector<Entry> members_;
};

// Names compared as the system compares member names.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace corvina::automation
