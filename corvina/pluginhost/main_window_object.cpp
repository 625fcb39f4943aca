/*
 * Wraps the main window's operations as an automation object. RegisterPlugin forwards its three
 * arguments, and each other member runs its function. An empty function makes that member a no-op
 * that returns an empty result.
 */
#include "main_window_object.h"

namespace corvina {

using automation::Arguments;
using automation::Variant;

automation::Object makeMainWindowObject(MainWindowOperations ops) {
  auto object = std::make_shared<automation::DispatchObject>();
  object->addMember("RegisterPlugin", 3, [register_ = ops.RegisterPlugin](Arguments& args) {
    return register_ ? register_(args[0], args[1], args[2]) : Variant();
  });
  // Captures `object` by reference, which holds only because every use comes before the return.
  auto procedure = [&object](const char* name, std::function<void()> action) {
    object->addMember(name, 0, [action](Arguments&) {
      if (action) action();
      return Variant();
    });
  };
  procedure("refindSysinfo", ops.refindSysinfo);
  procedure("KillBootpartition", ops.KillBootpartition);
  procedure("getLoaderFiles", ops.getLoaderFiles);
  procedure("loadPlugins", ops.loadPlugins);
  return object;
}

}  // namespace corvina
