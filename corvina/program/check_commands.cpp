/*
 * Acts on a start-up file path by its last four characters, lowercased. A config file goes to the
 * editor callback. A loader file goes to the install callback, but only after a Yes/No question is
 * answered Yes. Anything else gets a refusal in the program's message box.
 */
#include "check_commands.h"

#include <algorithm>
#include <cctype>

#include "program/message_box.h"

namespace corvina {

void checkCommands(const std::string& path, const CommandLineActions& actions) {
  // Five characters is the shortest name plus extension, so a bare ".cfg" is ignored while "a.cfg"
  // is handled.
  if (path.size() < 5) return;
  std::string extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".cfg") {
    if (actions.openInEditor) actions.openInEditor(path);
  } else if (extension == ".bin") {
    platform::MsgAnswer answer =
        platform::dialogs().messageBox("This will install your selected loader file. Would you like to contunue?",
                                       platform::MsgButtons::YesNo, platform::MsgIcon::None, "Contunue?");
    if (answer == platform::MsgAnswer::Yes && actions.installBin) actions.installBin(path);
  } else {
    MsgBox("This is not a supported command.");
  }
}

}  // namespace corvina
