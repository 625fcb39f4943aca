/*
 * Creates a uniquely named folder under the system temp directory with mkdtemp, deletes its whole
 * tree on destruction, and writes files into it by relative path; readFile reads any host file by
 * path.
 */
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvina::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvina-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the buffer itself; when it fails it returns null and the
  // unexpanded pattern becomes the path.
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::write(const std::string& relative, const std::string& content) const {
  std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::filesystem::path TempFolder::mkdir(const std::string& relative) const {
  std::filesystem::create_directories(path_ / relative);
  return path_ / relative;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace corvina::testing
