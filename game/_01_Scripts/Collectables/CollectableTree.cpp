/*
 * Cuts a tree piece by piece, throws each cut's yield to the taker and later grows the pieces
 * back. Gather picks a piece and starts a shake; when that completes, the piece is hidden, the
 * caller's callback runs and SpawnResult launches the items, in that order. _isGatherable links
 * the steps: picking the first piece clears it, which refuses further cuts and makes the
 * completion schedule Regrow, and a finished growth tween sets it again. Because the work spans
 * many frames, the tween handlers hold Refs and look their objects up again before use.
 */
#include "_01_Scripts/Collectables/CollectableTree.h"

#include "StatNames.h"

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"

#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Collectables {

using GameDataSystemScripts::TweenSettingsValue;
using Interfaces::IRawItemTaker;
using Interfaces::ObjectOf;

namespace {

constexpr float kShakeRandomness = 90.0f;  // degrees

}  // namespace

// Missing setup is only reported here; the later steps fall back to zero durations or do nothing.
void CollectableTree::Awake() {
    auto& log = engine::Log::Get();
    const std::string where = gameObject()->Path() + ": CollectableTree ";
    if (!tweenSettingsValue) log.Warning(where + "has no tweenSettingsValue; cuts and regrowth are instant");
    if (!myType) log.Warning(where + "has no myType; no gatherer takes it");
    if (!toSpawnAfterCut) log.Warning(where + "has no toSpawnAfterCut; cuts yield nothing");
    if (collectablePieces.empty()) log.Warning(where + "has no collectablePieces; it cannot be cut");
    _placedScales.clear();
    // Scales are kept by index alongside collectablePieces. A missing piece still gets an entry,
    // so the ones after it keep their own scale. They must be read before Regrow first sets a
    // piece to zero.
    for (const engine::Ref<engine::Transform>& piece : collectablePieces)
        _placedScales.push_back(piece ? piece->localScale() : glm::vec3(1));
}

void CollectableTree::Start() {
    // Nothing to cut: never offered to the checker, rather than cut into nothing.
    _isGatherable = !collectablePieces.empty();
}

glm::vec3 CollectableTree::PlacedScale(size_t index) const {
    return index < _placedScales.size() ? _placedScales[index] : glm::vec3(1);
}

// Searches from the back for a piece that is still active. With three pieces, successive cuts take
// indexes 2, 1 and 0, and the third clears _isGatherable at once, so no new cut can start during
// its shake.
engine::Transform* CollectableTree::GetCollectablePiece() {
    for (size_t i = collectablePieces.size(); i-- > 0;) {
        // Choosing the last piece ends readiness before its cut has run.
        if (i == 0) _isGatherable = false;
        engine::Transform* piece = collectablePieces[i].Get();
        const engine::GameObject* object = ObjectOf(piece);
        if (object && object->activeSelf()) return piece;
    }
    // Reached when no piece is active. _isGatherable is already false unless the list is empty, so
    // a cut on this fallback still leads on to regrowth.
    return collectablePieces.empty() ? nullptr : collectablePieces.front().Get();
}

// Callers should check IsGatherable first: on a tree that is not ready this returns without
// running the callback.
void CollectableTree::Gather(IRawItemTaker* itemTaker, std::function<void()> callback) {
    if (!_isGatherable) return;
    engine::Transform* piece = GetCollectablePiece();
    // Noted before the shake starts, so the completion can put the piece back where it stood.
    const glm::vec3 piecePosition = piece ? piece->position() : glm::vec3(0);

    // Without settings the durations are zero, but the sequence is still built, so its completion
    // still does the hiding, the callback and the spawning.
    const TweenSettingsValue* s = tweenSettingsValue;
    const float shakeDuration = s ? s->treeShakeDuration : 0.0f;
    const float cutDelay = s ? s->treeCutDelay : 0.0f;
    const glm::vec3 strength = s ? s->treeShakeStrength : glm::vec3(0);
    const int vibrato = s ? s->treeShakeVibration : 0;
    const engine::Ease shakeEase = s ? s->treeShakeEase : engine::Ease::OutQuad;

    auto& tweens = engine::Tweens(world());
    engine::Sequence cut = tweens.CreateSequence(&transform());
    cut.Append(
        tweens.ShakeRotation(transform(), shakeDuration, strength, vibrato, kShakeRandomness, true).SetEase(shakeEase));
    cut.SetDelay(cutDelay);
    cut.OnComplete([self = engine::Ref<CollectableTree>(this), cutPiece = engine::Ref<engine::Transform>(piece),
                    piecePosition, taker = engine::Ref<IRawItemTaker>(itemTaker), done = std::move(callback)] {
        if (engine::Transform* p = cutPiece.Get()) {
            if (engine::GameObject* object = ObjectOf(p)) object->SetActive(false);
            p->SetPosition(piecePosition);
        }
        // Runs before the tree is looked up, so the caller is released even if the tree is gone,
        // and before this cut's items are counted against the taker.
        if (done) done();
        CollectableTree* tree = self.Get();
        if (!tree) return;
        tree->SpawnResult(taker.Get());
        // Still gatherable means this was not the last piece, so nothing grows back yet.
        if (tree->_isGatherable) return;
        const float regrowDelay = tree->tweenSettingsValue ? tree->tweenSettingsValue->treeRegrowDelay : 0.0f;
        // The wait runs on the unscaled clock and is owned by the tree, whose raw pointer the
        // handler uses.
        tree->world().DelayedCall(
            regrowDelay, [tree] { tree->Regrow(); }, tree, false, engine::Clock::Unscaled);
    });
}

// Launches up to amountToSpawnPerLostPiece items from the tree's position, asking the taker for
// room again before each one.
void CollectableTree::SpawnResult(IRawItemTaker* itemTaker) {
    const glm::vec3 p = transform().position();
    if (amountToSpawnPerLostPiece <= 0 || !toSpawnAfterCut) return;

    const TweenSettingsValue* s = tweenSettingsValue;
    const float duration = s ? s->treeResultJumpDuration : 0.0f;
    const float strength = s ? s->treeResultJumpStrength : 0.0f;
    const engine::Ease ease = s ? s->treeResultJumpEase : engine::Ease::OutQuad;
    engine::Random& random = world().random();
    auto& tweens = engine::Tweens(world());

    for (int k = 0; k < amountToSpawnPerLostPiece; ++k) {
        // Never more items than the taker has room for: a full carrier takes no more, and
        // the rest of this piece's yield is not made.
        if (!itemTaker || itemTaker->GetAmountOfFreeCarryingSlots() <= 0) break;

        const float theta = glm::radians(random.Value() * 360.0f);
        // Picks a point on a circle around the tree at the tree's own height. With spawnRadius 2
        // and a random value of 0.25, theta is 90 degrees and the item lands 2 metres along x.
        const glm::vec3 landing{p.x + spawnRadius * std::sin(theta), p.y, p.z + spawnRadius * std::cos(theta)};
        const float turn = random.Range(0.0f, 360.0f);
        engine::GameObject* object = world().Instantiate(*toSpawnAfterCut, p, engine::EulerToQuat({0, turn, 0}));
        Gameplay::Item* item = object ? object->GetComponent<Gameplay::Item>() : nullptr;
        // Skipped before the statistic and the taker's count, so neither includes it; the warning
        // appears once per tree.
        if (!item) {
            if (!_warnedNoItem)
                engine::Log::Get().Warning(gameObject()->Path() + ": CollectableTree toSpawnAfterCut \"" +
                                           toSpawnAfterCut->TemplateName() + "\" has no Item component");
            _warnedNoItem = true;
            continue;
        }
        world().Service<engine::Stats>().Add(stats::kItemsProduced);

        // The slot is claimed at launch, while AddItemToCarry waits for the landing. Claiming it
        // later would let the room check above ignore items still in the air.
        itemTaker->IncreaseAmountOfCarriedItems(1);
        const float yaw = random.Range(0.0f, 360.0f);
        engine::Transform& t = item->transform();
        engine::Sequence jump = tweens.CreateSequence(&t);
        jump.Append(tweens.Rotate(t, glm::vec3(0, yaw, 0), duration, engine::RotateMode::BeyondFull360));
        // Joined to the rotation with the same duration, so the spin and the flight end together.
        jump.Join(tweens.Jump(t, landing, strength, 1, duration));
        jump.SetEase(ease).OnComplete(
            [to = engine::Ref<IRawItemTaker>(itemTaker), landed = engine::Ref<Gameplay::Item>(item)] {
                Gameplay::Item* arrived = landed.Get();
                if (!arrived) return;
                if (IRawItemTaker* taker = to.Get())
                    taker->AddItemToCarry(arrived);
                else
                    arrived->world().Destroy(arrived->gameObject());  // nobody left to catch it
            });
    }
}

// Treats every existing piece alike, so one that was never cut also shrinks to nothing and grows
// again.
void CollectableTree::Regrow() {
    const TweenSettingsValue* s = tweenSettingsValue;
    const float time = s ? s->treeRegrowTime : 0.0f;
    const engine::Ease ease = s ? s->treeRegrowEase : engine::Ease::OutQuad;
    auto& tweens = engine::Tweens(world());
    for (size_t i = 0; i < collectablePieces.size(); ++i) {
        engine::Transform* piece = collectablePieces[i].Get();
        engine::GameObject* object = ObjectOf(piece);
        if (!object) continue;
        // Zeroed before activation, so the piece does not show at full size first.
        piece->SetLocalScale(glm::vec3(0));
        object->SetActive(true);
        tweens.Scale(*piece, PlacedScale(i), time)
            .SetEase(ease)
            .OnComplete([self = engine::Ref<CollectableTree>(this)] {
                // Each piece's tween sets this, and the first to finish makes the tree ready; all
                // of them share one duration.
                if (CollectableTree* tree = self.Get()) tree->_isGatherable = true;
            });
    }
}

}  // namespace farm::_01_Scripts::Collectables
