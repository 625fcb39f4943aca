// The two questions the device page asks the management service.
#pragma once

#include <string>
#include <vector>

namespace corvina {

// The Caption of every instance of a class, in the service's order (an
// instance without one gives an empty caption). None when the class has no
// instances or the service fails.
std::vector<std::string> listWmiCaptions(const std::string& className);

// The properties of the instance a tree path names (computer, class node
// without "Win32_", caption) as texts "Name^Value", in the service's order.
// Values that are Null, empty or 1 are left out. When several instances
// carry the caption, the first one the service lists is used, so that two
// iPods never mix their properties.
std::vector<std::string> listWmiProperties(const std::string& computer, const std::string& classNode,
                                           const std::string& caption);

}  // namespace corvina
