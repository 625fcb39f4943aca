// Converting a video for the device: the profile choice, the source and
// destination choices, and Convert, which unpacks the converter from
// converter.sfx with the extractor, starts it, and then watches it on a
// 3-second timer: the conversion is finished once the converter has ended
// and its partial output has been renamed to the output.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string>

namespace corvina::video {

// The controls of the "Convert To MPEG4" frame and the main window's
// progress bar, status line and timer, as the conversion uses them.
class ConversionControls {
 public:
  virtual ~ConversionControls() = default;
  // Command14, Text3, Text4, Command12, Command13 and Combo1 together.
  virtual void setControlsEnabled(bool enabled) = 0;
  virtual std::string sourceText() const = 0;  // Text3
  virtual void setSourceText(const std::string& text) = 0;
  virtual std::string destinationText() const = 0;  // Text4
  virtual void setDestinationText(const std::string& text) = 0;
  // ProgressBar1: shown with value 0, minimum 0 and this maximum.
  virtual void showProgress(long long maximum) = 0;
  virtual long long progressMaximum() const = 0;
  virtual void setProgressValue(long long value) = 0;
  virtual void hideProgress() = 0;
  // The status line after "Status: ".
  virtual void setStatus(const std::string& text) = 0;
  virtual void setTimerEnabled(bool enabled) = 0;  // fileSizeTimer, 3000 ms
};

// Fixed places and the extractor's password.
inline constexpr const char* kTempFolder = "C:\\WINDOWS\\Temp\\";
inline constexpr const char* kArchiveCopy = "C:\\WINDOWS\\Temp\\conmoflz.aas";
inline constexpr const char* kConverterFolder = "C:\\WINDOWS\\Temp\\converter\\";
inline constexpr const char* kConverterPassword = "574821746852408e";
// The converter's standard error, where the line it prints on failure is read.
inline constexpr const char* kConverterErrors = "C:\\WINDOWS\\Temp\\converter\\WinAVIMp4cmd.err";

class VideoConversion {
 public:
  explicit VideoConversion(ConversionControls& controls) : controls_(controls) {}

  // Combo1 click with the chosen text.
  void Combo1_Click(const std::string& chosen);
  // Command12: the source file; Command13: the destination folder.
  void Command12_Click(const void* owner);
  void Command13_Click(const void* owner);
  // Command14: Convert.
  void Command14_Click(const void* owner);
  // One tick of fileSizeTimer.
  void fileSizeTimer_Timer();

  // The output watched: Text4 + sourceTitle with its last three characters
  // replaced by "mp4".
  std::string outputPath() const;

  int convPreset = 3;
  std::string sourceTitle;
  // Size of the output being written, seen at the previous tick.
  int64_t lastOutputSize = 0;

 private:
  // The output and its partial file on the host. The converter names them
  // after the source's host name, which may hold characters a Windows path
  // cannot (? : "), so they are watched by their host paths.
  std::string outputHostPath() const;
  // Back to idle: the message, the controls, the bar, the status line and
  // the unpacked converter removed.
  void finish(const std::string& message);
  // Why the converter made no output: the last line it printed, or a general
  // reason when it printed none.
  std::string failureReason() const;

  ConversionControls& controls_;
  int converterPid_ = 0;
  // The output that was there before (the user agreed to replace it): its
  // identity, so that it is never taken for the new one.
  std::optional<std::pair<uint64_t, uint64_t>> earlierOutput_;
};

}  // namespace corvina::video
