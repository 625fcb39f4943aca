/*
 * Holds the one AppState for the whole run, created on the first call to app().
 */
#include "app_state.h"

namespace corvina {

AppState& app() {
  static AppState state;
  return state;
}

}  // namespace corvina
