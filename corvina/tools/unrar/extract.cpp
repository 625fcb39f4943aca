#include "extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace corvina::unrar {
namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

bool mentionsPassphrase(archive* a) {
  const char* text = archive_error_string(a);
  return text && std::string(text).find("assphrase") != std::string::npos;
}

std::string errorText(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown error";
}

// The entry's name as folders below the target, or empty when the name
// would leave it. Both separators count, as on Windows.
std::vector<std::string> safeComponents(const std::string& name) {
  std::vector<std::string> parts;
  if (name.empty() || name[0] == '/' || name[0] == '\\') return {};
  if (name.size() >= 2 && name[1] == ':') return {};  // a drive letter
  std::string part;
  auto flush = [&]() -> bool {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!flush()) return {};
    } else {
      part += c;
    }
  }
  if (!flush()) return {};
  return parts;
}

// Makes the folders of `parts` (all but the last when `lastIsFile`) below
// the target; refuses to pass through a symbolic link, which could lead out.
bool makeFolders(const fs::path& target, const std::vector<std::string>& parts, bool lastIsFile, fs::path& result) {
  fs::path here = target;
  size_t folders = lastIsFile ? parts.size() - 1 : parts.size();
  for (size_t i = 0; i < folders; ++i) {
    here /= parts[i];
    std::error_code ec;
    fs::file_status status = fs::symlink_status(here, ec);
    if (fs::is_symlink(status)) return false;
    if (!fs::exists(status)) {
      if (!fs::create_directory(here, ec)) return false;
    } else if (!fs::is_directory(status)) {
      return false;
    }
  }
  result = lastIsFile ? here / parts.back() : here;
  return true;
}

}  // namespace

int extractArchive(const std::string& hostArchive, const std::string& hostTarget, const ExtractOptions& options,
                   std::ostream& out) {
  ArchivePtr reader(archive_read_new(), &archive_read_free);
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (!options.password.empty()) archive_read_add_passphrase(reader.get(), options.password.c_str());
  if (archive_read_open_filename(reader.get(), hostArchive.c_str(), 64 * 1024) != ARCHIVE_OK) {
    out << "Cannot open " << hostArchive << ": " << errorText(reader.get()) << "\n";
    return fs::exists(hostArchive) ? kDamaged : kOpenError;
  }
  out << "\nExtracting from " << hostArchive << "\n\n";

  fs::path target = hostTarget;
  int status = kSuccess;
  int entries = 0;
  archive_entry* entry = nullptr;
  while (true) {
    int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    if (next < ARCHIVE_WARN) {
      out << hostArchive << " is damaged: " << errorText(reader.get()) << "\n";
      return kDamaged;
    }
    ++entries;
    const char* rawName = archive_entry_pathname(entry);
    std::string name = rawName ? rawName : "";
    std::vector<std::string> parts = safeComponents(name);
    mode_t type = archive_entry_filetype(entry);
    if (parts.empty() || (type != AE_IFREG && type != AE_IFDIR)) {
      out << "Refused " << name << ": it would be written outside the target folder or is not a file\n";
      status = std::max(status, kWarning);
      archive_read_data_skip(reader.get());
      continue;
    }
    fs::path destination;
    if (!makeFolders(target, parts, type == AE_IFREG, destination)) {
      out << "Cannot create the folders of " << name << "\n";
      status = std::max(status, kFatal);
      archive_read_data_skip(reader.get());
      continue;
    }
    if (type == AE_IFDIR) {
      out << "Creating    " << name << "\n";
      continue;
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destination, ec)) && !options.overwrite) {
      out << "Skipping    " << name << " (exists)\n";
      status = std::max(status, kWarning);
      archive_read_data_skip(reader.get());
      continue;
    }
    if (fs::is_symlink(fs::symlink_status(destination, ec)) || fs::is_directory(destination, ec)) {
      out << "Cannot replace " << name << "\n";
      status = std::max(status, kFatal);
      archive_read_data_skip(reader.get());
      continue;
    }

    fs::path temporary = destination;
    temporary += ".unrar-" + std::to_string(getpid());
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      out << "Cannot create " << name << "\n";
      status = std::max(status, kFatal);
      archive_read_data_skip(reader.get());
      continue;
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int read = ARCHIVE_OK;
    while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      file.seekp(offset);
      file.write(static_cast<const char*>(block), static_cast<std::streamsize>(size));
    }
    file.close();
    if (read != ARCHIVE_EOF || !file) {
      fs::remove(temporary, ec);
      if (mentionsPassphrase(reader.get())) {
        out << "The specified password is incorrect: " << name << "\n";
        return kWrongPassword;
      }
      out << name << ": " << errorText(reader.get()) << "\n";
      return kDamaged;
    }
    // Keep the read, write and run bits the archive stores (an unpacked
    // program stays runnable); never set-id bits.
    if (const mode_t perm = archive_entry_perm(entry) & 0777; perm != 0)
      fs::permissions(temporary, static_cast<fs::perms>(perm), ec);
    fs::rename(temporary, destination, ec);
    if (ec) {
      fs::remove(temporary, ec);
      out << "Cannot create " << name << "\n";
      status = std::max(status, kFatal);
      continue;
    }
    out << "Extracting  " << name << "  OK\n";
  }
  if (entries == 0) {
    out << "No files to extract\n";
    return kNoFiles;
  }
  if (status == kSuccess) out << "All OK\n";
  return status;
}

}  // namespace corvina::unrar
