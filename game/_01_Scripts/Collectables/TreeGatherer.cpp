/*
 * Wraps the tree's own Gather in the axe's show: model, animation, haptic and sound start before
 * the call, and the completion handed to Gather hides the model before it runs the caller's
 * callback.
 */
#include "_01_Scripts/Collectables/TreeGatherer.h"

#include "engine/core/GameObject.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/Interfaces/IGatherable.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"

namespace farm::_01_Scripts::Collectables {

void TreeGatherer::Awake() {
    if (engine::GameObject* axe = axeObj.Get()) axe->SetActive(false);
}

void TreeGatherer::GatherGatherable(Interfaces::IGatherable* toGather, std::function<void()> callback) {
    if (!toGather) {
        // Nothing to cut still counts as finished, so a caller waiting on the callback can go on.
        if (callback) callback();
        return;
    }
    if (engine::GameObject* axe = axeObj.Get()) axe->SetActive(true);
    if (engine::Animator* a = animator.Get()) a->Play(TreeCut);
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticHeavy();
    CallSound::Play(&CallSound::treeChop);
    // Captures a copy of the axe reference instead of this, so the completion never touches the
    // gatherer.
    toGather->Gather(itemTaker.Get(), [axe = axeObj, done = std::move(callback)] {
        if (engine::GameObject* model = axe.Get()) model->SetActive(false);
        if (done) done();
    });
}

}  // namespace farm::_01_Scripts::Collectables
