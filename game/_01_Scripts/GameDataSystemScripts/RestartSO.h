// Scene loading for UI controls: restart, previous, next, or a given scene.
#pragma once

#include <string>

#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Scene-loading asset. A scene that does not exist is warned about and nothing changes.
class RestartSO : public engine::DataAsset {
public:
    /// Loads the active scene again, by name.
    void RestartLevel();
    void LoadPreviousScene();
    void LoadNextScene();
    void LoadScene(int buildIndex);
    void LoadScene(std::string sceneName);
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
