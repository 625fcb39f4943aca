// The Qt side of the platform layer: the message loop for DoEvents and the
// program's dialogs.
#pragma once

#include "platform/dialogs.h"

namespace corvina::platform {

// Lets DoEvents run Qt's pending events, and waitForEvents wait in Qt's loop.
void installQtEventLoop();

// What a message box answers when the program runs with no display
// (QT_QPA_PLATFORM=offscreen): it prints its title and text on the error
// stream and takes its default button, the first one.
MsgAnswer answerWithoutDisplay(const std::string& text, MsgButtons buttons, const std::string& title);

// Message boxes, file dialogs and the folder chooser as Qt dialogs, owned
// by the program's active window (else by its first visible window).
class QtDialogs : public Dialogs {
 public:
  // With showWithoutDisplay the dialogs are shown even offscreen, where a
  // test answers them (the program never sets it).
  explicit QtDialogs(bool showWithoutDisplay = false) : showWithoutDisplay_(showWithoutDisplay) {}
  MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override;
  std::optional<std::string> openFile(const FileDialogRequest& request) override;
  std::optional<std::string> saveFile(const FileDialogRequest& request) override;
  std::optional<std::string> chooseFolder(const std::string& title) override;

 private:
  bool answeredWithoutDisplay() const;
  bool showWithoutDisplay_;
};

}  // namespace corvina::platform
