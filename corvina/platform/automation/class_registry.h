// The class registry: which shared library serves a class name such as
// "Brannock.plugin". It is kept per user in a text file, one class a line
// ("<class name><TAB><host path of the library>"), in the XDG configuration
// folder (corvina/classes); CORVINA_CLASS_REGISTRY names another file.
// Class names are compared without regard to case; lines that name no class
// are kept when the file is written again.
#pragma once

#include <optional>
#include <string>

#include "dispatch.h"

namespace corvina::automation {

std::string classRegistryFile();

std::optional<std::string> registeredLibrary(const std::string& className);
// Both replace the file through a temporary one; false and an error text
// when it cannot be written.
bool registerClass(const std::string& className, const std::string& libraryPath, std::string& error);
bool unregisterClass(const std::string& className, std::string& error);

// Creates an object of a registered class: loads its library (once; it stays
// loaded) and asks its class factory. Raises error 429 "ActiveX component
// can't create object" when the class is not registered or its library
// cannot serve it, and, with the reason after a colon, when the registry or
// the library could be changed by other users (path_trust.h).
Object CreateObject(const std::string& className);

}  // namespace corvina::automation
