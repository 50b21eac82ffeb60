// The one tuning asset every motion reads its durations, easings and strengths from.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/tween/Ease.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Motion tuning, set in content. Durations in seconds, strengths in world units unless noted.
class TweenSettingsValue : public engine::DataAsset {
public:
    // An item flying from a carrier into a station (shelf, deck, item tile, trash can).
    float itemPlacingPositionDuration = 0;
    engine::Ease itemPlacingPositionEase = engine::Ease::OutQuad;
    // The item turning into its slot's rotation; also a money note into its stack slot.
    float itemPlacingRotationDuration = 0;
    engine::Ease itemPlacingRotationEase = engine::Ease::OutQuad;
    // An item moving onto a carrier's stack and levelling.
    float itemTakingPositionDuration = 0;
    engine::Ease itemTakingPositionEase = engine::Ease::OutQuad;
    // Pause between a customer reaching a shelf and the first hand-over.
    float customerWaitTimeBeforeTake = 0;
    // Distance to the shelf's customer spot that counts as arrived (world units).
    float customerDistanceToTaking = 0;
    // An item jumping out of a bed: arc height, duration (also of its spin), easing.
    float itemJumpStrength = 0;
    float itemJumpDuration = 0;
    engine::Ease itemJumpEase = engine::Ease::OutQuad;
    // Stacked items closing a gap.
    float itemReorderDuration = 0;
    engine::Ease itemReorderEase = engine::Ease::OutQuad;
    // Every money note flight.
    float moneyFlyDuration = 0;
    engine::Ease moneyFlyEase = engine::Ease::OutQuad;
    // Percent by which the pause before the next note shrinks after each note.
    int moneySpeedUpPercent = 0;
    // A tree's shake when a piece is cut.
    float treeShakeDuration = 0;
    float treeCutDelay = 0;
    glm::vec3 treeShakeStrength{0};  // degrees per axis
    int treeShakeVibration = 0;
    engine::Ease treeShakeEase = engine::Ease::OutQuad;
    // A cut piece growing back.
    float treeRegrowDelay = 0;
    float treeRegrowTime = 0;
    engine::Ease treeRegrowEase = engine::Ease::OutQuad;
    // Items jumping out of a cut tree.
    float treeResultJumpStrength = 0;
    float treeResultJumpDuration = 0;
    engine::Ease treeResultJumpEase = engine::Ease::OutQuad;
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
