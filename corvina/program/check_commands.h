// The command-line argument: the path of a file the program was started
// with ("Open with" in a file manager, a file dropped on the program).
#pragma once

#include <functional>
#include <string>

namespace corvina {

struct CommandLineActions {
  // A .cfg file: show the editor page and load the file into it.
  std::function<void(const std::string& path)> openInEditor;
  // A .bin file, once the user agreed: install it as the boot loader.
  std::function<void(const std::string& path)> installBin;
};

// Acts on the file by its extension (any case): .cfg opens in the editor,
// .bin asks and installs, anything else is refused with a message. Paths
// shorter than five characters are ignored.
void checkCommands(const std::string& path, const CommandLineActions& actions);

}  // namespace corvina
