// Where the player's save lives on disk.
#pragma once

#include <string>

namespace engine {

// The save folder: overrideDir when not empty, else $XDG_DATA_HOME/farmstore, else
// $HOME/.local/share/farmstore. A relative $XDG_DATA_HOME is ignored, as the XDG rules ask.
// Without any home folder it falls back to "farmstore" in the working folder.
std::string ResolveSaveDir(const std::string& overrideDir);

}  // namespace engine
