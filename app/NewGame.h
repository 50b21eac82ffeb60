// NewGame: "New game" from the settings panel. The store's progress is set aside exactly as
// --fresh does (the old save is moved, never deleted), and the player's own settings (the
// vibration switch, sound) are written into the new save, so starting over keeps them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace app {

/// The saved values that are the player's settings rather than the store's progress (the
/// sound settings, in the audio service's settings store, are kept as well).
const std::vector<std::string>& PlayerSettingNames();

/// Reopens the world's save in `dir` fresh, keeping the player's settings. The running
/// scene still holds the old store: the caller starts the game again afterwards. `notice`
/// gets the line that says where the old save went. False when no save could be opened.
bool StartNewGame(engine::World& world, const std::string& dir, std::string* notice);

/// The command line the program starts again with after a new game: as it was started, less
/// --fresh (the new save is already fresh). An option's value that happens to read "--fresh"
/// (a folder of that name) is kept.
std::vector<std::string> RestartArguments(const std::vector<std::string>& args);

}  // namespace app
