#include "GameTypes.h"

namespace farm {

// Types of this folder register here as they are written.
void RegisterDeckTypes() {}

}  // namespace farm
