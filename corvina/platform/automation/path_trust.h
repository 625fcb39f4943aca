// Whether the class registry and the libraries it names may be trusted: a
// library named there is loaded into the program and runs as the user, so
// neither may be changeable by anybody else.
#pragma once

#include <optional>
#include <string>

namespace corvina::automation {

// "Writable by others": by every user, or by a group other than the user's
// own.
//
// Why the registry file cannot be trusted (it is writable by others, or it
// is not the user's own), or nothing when it can. A missing file
// is trusted: it names nothing.
std::optional<std::string> registryDistrust(const std::string& registryFile);

// Why the library cannot be trusted: it, or a folder above it, is writable
// by others (a folder with the sticky bit excepted, as /tmp), or it belongs
// to someone other than the user or root. Nothing when it can.
std::optional<std::string> libraryDistrust(const std::string& libraryPath);

}  // namespace corvina::automation
