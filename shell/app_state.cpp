#include "shell/app_state.h"

namespace quindo {

AppState appState;

void ResetAppState() { appState = AppState{}; }

}  // namespace quindo
