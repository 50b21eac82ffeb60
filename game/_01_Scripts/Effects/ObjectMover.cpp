/*
 * Reveals a group's pieces one at a time, each dropping to its recorded place, then swaps the
 * group for a finished object. Awake collects and hides the pieces, Start records their positions,
 * and MoveObjects reschedules itself until the list runs out.
 */
#include "_01_Scripts/Effects/ObjectMover.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::Effects {

void ObjectMover::Awake() {
    if (engine::Transform* group = parentObject.Get()) {
        for (engine::Transform* child : group->children())
            if (auto* piece = dynamic_cast<engine::GameObject*>(child->Owner())) objectsToMove.emplace_back(piece);
        // Hidden after the list is complete: hooks of a hidden piece may touch the group.
        for (const auto& piece : objectsToMove)
            if (piece) piece->SetActive(false);
    } else {
        engine::Log::Get().Warning(gameObject()->Path() +
                                   ": ObjectMover has no parentObject; only the final object will be shown");
    }
    if (engine::GameObject* finished = finalObject.Get()) finished->SetActive(false);
}

void ObjectMover::Start() {
    // Taken from the pieces themselves, so a position always belongs to its piece.
    _startPositions.clear();
    // A missing piece still gets an entry, keeping both lists aligned by index.
    for (const auto& piece : objectsToMove)
        _startPositions.push_back(piece ? piece->transform().position() : glm::vec3(0));
    MoveObjects();
}

void ObjectMover::MoveObjects() {
    const auto index = static_cast<size_t>(_currentIndex);
    // With the defaults and three pieces, drops start at 0, 0.5 and 1 second; the call at 1.5
    // lands here and the swap follows at 2.5.
    if (index >= objectsToMove.size()) {
        world().DelayedCall(
            delayBeforeFinalObject, [this] { DisableParentObjectAndEnableFinalObject(); }, this, false,
            engine::Clock::Game);
        return;
    }
    if (engine::GameObject* piece = objectsToMove[index].Get()) {
        piece->SetActive(true);
        engine::Transform& t = piece->transform();
        // Lifted first, so the tween runs from the raised point back to the recorded one.
        t.SetPosition(t.position() + glm::vec3(0, yOffset, 0));
        engine::Tweens(world()).Move(t, _startPositions[index], moveDuration).SetEase(easeType);
    }
    // Advances past missing pieces too, which keep their time slot.
    ++_currentIndex;
    world().DelayedCall(
        delayBetweenObjects, [this] { MoveObjects(); }, this);
}

void ObjectMover::DisableParentObjectAndEnableFinalObject() {
    if (engine::Transform* group = parentObject.Get())
        if (auto* object = dynamic_cast<engine::GameObject*>(group->Owner())) object->SetActive(false);
    if (engine::GameObject* finished = finalObject.Get()) finished->SetActive(true);
}

}  // namespace farm::_01_Scripts::Effects
