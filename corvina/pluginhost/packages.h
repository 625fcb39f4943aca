// Package installation: every ticked package plug-in of the package list
// installs itself, and the lines the packages want run on the device are
// gathered into the start script.
#pragma once

#include <string>

class QTreeWidget;

namespace corvina {

class PluginHost;

bool anyPackageChecked(const QTreeWidget* plugInList);
// The "Install" button's work.
void installPackages(const QTreeWidget* plugInList, const PluginHost& host, const std::string& ipodDrive);

}  // namespace corvina
