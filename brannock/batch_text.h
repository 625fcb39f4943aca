// The batch file Brannock writes onto the iPod: it unpacks every module
// archive in the device's Modules folder with UnRAR and deletes each archive
// once it was unpacked.
#pragma once

#include <string>

namespace brannock {

// `path` is the iPod's drive ("E:"), `pluginFolder` the folder that holds
// Brannock.dll (a Windows path; its short path when Windows-1252 cannot
// write it). Every line ends with CR LF.
std::string batchText(const std::string& path, const std::string& pluginFolder);

// The start script's two lines, each ending with CR LF.
std::string startScriptText();

}  // namespace brannock
