#include "path_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace corvina::automation {
namespace {

// Writable by every user, or by a group other than the user's own.
bool writableByOthers(const struct stat& st) {
  return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != getegid());
}

bool ownedByUserOrRoot(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

}  // namespace

std::optional<std::string> registryDistrust(const std::string& registryFile) {
  struct stat st {};
  if (stat(registryFile.c_str(), &st) != 0) return std::nullopt;
  if (writableByOthers(st)) return "the class registry " + registryFile + " can be changed by other users";
  if (st.st_uid != geteuid()) return "the class registry " + registryFile + " does not belong to you";
  return std::nullopt;
}

std::optional<std::string> libraryDistrust(const std::string& libraryPath) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(libraryPath, ec).lexically_normal();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;  // not there: it cannot be loaded anyway
  if (!ownedByUserOrRoot(st)) return "the library " + libraryPath + " belongs to another user";
  if (writableByOthers(st)) return "the library " + libraryPath + " can be changed by other users";
  // Whoever may write a folder above it may put another library in its place.
  for (std::filesystem::path folder = path.parent_path();; folder = folder.parent_path()) {
    if (stat(folder.c_str(), &st) != 0) break;
    if (!ownedByUserOrRoot(st) || (writableByOthers(st) && !(st.st_mode & S_ISVTX)))
      return "the library " + libraryPath + " lies in the folder " + folder.string() +
             ", which other users can change";
    if (folder == folder.parent_path()) break;
  }
  return std::nullopt;
}

}  // namespace corvina::automation
