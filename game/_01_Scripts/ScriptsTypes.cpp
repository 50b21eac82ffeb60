#include "GameTypes.h"

namespace farm {

// Types directly in _01_Scripts register here as they are written.
void RegisterScriptsTypes() {}

}  // namespace farm
