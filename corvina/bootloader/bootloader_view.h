// What the boot-loader workflows drive on the main window: the status line
// and the two progress bars of the status bar. The main window implements it
// with its controls; tests record what the workflows show.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shell_execute.h"

namespace corvina::bootloader {

class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void setMax(int64_t max) = 0;
  virtual void setValue(int64_t value) = 0;
  virtual int64_t value() const = 0;
  virtual void setVisible(bool visible) = 0;
};

class BootloaderView {
 public:
  virtual ~BootloaderView() = default;
  // The status convention: the localized "Status", ": " and the text.
  virtual void setStatus(const std::string& text) = 0;
  // Writes the whole status line as given.
  virtual void setStatusLine(const std::string& line) = 0;
  // ProgressBar1 (installing, writing) and ProgressBar2 (partition reads).
  virtual ProgressView& progressBar1() = 0;
  virtual ProgressView& progressBar2() = 0;
  // Owner of the messages the shell shows for the started tools.
  virtual platform::WindowHandle owner() const = 0;
};

}  // namespace corvina::bootloader
