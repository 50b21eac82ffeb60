// The scene-event types a channel relay invokes: one fixed argument list each, so that
// content can bind handlers to them.
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/content/SceneEvent.h"

namespace farm::DataSystem {

using EventVector3 = engine::SceneEvent<glm::vec3>;
using EventInt = engine::SceneEvent<int>;
using EventFloat = engine::SceneEvent<float>;
using EventString = engine::SceneEvent<std::string>;
using EventBool = engine::SceneEvent<bool>;
using EventSomeoneDied = engine::SceneEvent<engine::GameObject*>;
using EventIntIntVector3 = engine::SceneEvent<int, glm::vec3>;
using EventStringVector3 = engine::SceneEvent<std::string, glm::vec3>;
using EventTransform = engine::SceneEvent<engine::Transform*>;

/// What a relay runs when a delayed delivery comes due.
using OnDelay = std::function<void()>;

}  // namespace farm::DataSystem
