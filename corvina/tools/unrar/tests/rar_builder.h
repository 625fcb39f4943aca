// Makes RAR archives (format 1.5 to 4.x) whose entries are stored without
// compression, for the extractor's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvina::testing {

class RarBuilder {
 public:
  // `name` uses backslashes as the archive format does.
  RarBuilder& file(const std::string& name, const std::string& content);
  // A file made on Unix, with its mode (0100755 for a program).
  RarBuilder& unixFile(const std::string& name, const std::string& content, uint32_t mode);
  RarBuilder& folder(const std::string& name);
  std::string bytes() const;
  void writeTo(const std::string& hostPath) const;

 private:
  struct Entry {
    std::string name, content;
    bool folder;
    uint32_t unixMode = 0;  // 0: made on Windows
  };
  std::vector<Entry> entries_;
};

uint32_t crc32(const std::string& data);

}  // namespace corvina::testing
