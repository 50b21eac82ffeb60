#include "_01_Scripts/GameDataSystemScripts/RestartSO.h"

#include "engine/core/World.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

// The world warns about a scene that does not exist and keeps the current one.
void RestartSO::RestartLevel() { world().LoadScene(world().activeSceneName()); }
void RestartSO::LoadPreviousScene() { world().LoadScene(world().activeSceneIndex() - 1); }
void RestartSO::LoadNextScene() { world().LoadScene(world().activeSceneIndex() + 1); }
void RestartSO::LoadScene(int buildIndex) { world().LoadScene(buildIndex); }
void RestartSO::LoadScene(std::string sceneName) { world().LoadScene(sceneName); }

}  // namespace farm::_01_Scripts::GameDataSystemScripts
