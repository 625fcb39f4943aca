// The main window as an automation object: plug-ins call its public
// operations by name on the object they receive in setup.
#pragma once

#include <functional>

#include "automation/dispatch.h"

namespace corvina {

struct MainWindowOperations {
  std::function<automation::Variant(const automation::Variant& reserved, const automation::Variant& pluginName,
                                    const automation::Variant& pluginType)>
      RegisterPlugin;
  std::function<void()> refindSysinfo, KillBootpartition, getLoaderFiles, loadPlugins;
};

automation::Object makeMainWindowObject(MainWindowOperations operations);

}  // namespace corvina
