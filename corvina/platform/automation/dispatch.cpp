/*
 * Carries out late-bound calls. callByName refuses a Nothing object and routes the call through
 * the plug-in boundary. DispatchObject finds a member by name, ignoring case, and checks the
 * argument count before running it.
 */
#include "dispatch.h"

#include <cctype>

namespace corvina::automation {

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

Variant callByName(const Object& object, const std::string& name, Arguments args) {
  if (!object) throw AutomationError(kErrObjectNotSet);
  return atPluginBoundary([&] { return object->invoke(name, args); });
}

void DispatchObject::addMember(const std::string& name, int parameters, Member member) {
  members_.push_back({name, parameters, std::move(member)});
}

Variant DispatchObject::invoke(const std::string& name, Arguments& args) {
  for (Entry& entry : members_) {
    // When two members share a name, the one added first wins.
    if (!sameNameIgnoringCase(entry.name, name)) continue;
    if (static_cast<int>(args.size()) != entry.parameters) throw AutomationError(kErrWrongArgumentCount);
    return entry.member(args);
  }
  throw AutomationError(kErrNoSuchMember);
}

}  // namespace corvina::automation
