/*
 * Switches a field between healthy and poisoned, and treats characters at its edge according to
 * that state. PoisonField sets the remaining time to full; a sprayer that enters gets a tween
 * bringing it down to 0, while the StartCureTimer routine plays or pauses that tween as the
 * sprayer moves or stands still. The tween's completion calls CureField, which lifts what
 * PoisonField put in place. The remaining time lives in the field and not in the tween, so each
 * new tween picks up where the last one stopped.
 */
#include "_01_Scripts/Fields/Field.h"

#include "StatNames.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Fields {

using Interfaces::IFieldSprayer;
using Interfaces::IRawItemTaker;
using Interfaces::ObjectOf;

void Field::Start() {
    world().Service<engine::Stats>().Declare(stats::kFieldsPoisoned);
    world().Service<engine::Stats>().Declare(stats::kFieldsCured);
    // Kept for CureField to put back. Read after a poisoning, it would capture poisonMat instead.
    if (engine::MeshRenderer* ground = groundMeshRenderer.Get()) _originalGroundMat = ground->GetMaterial();
    _isFieldPoisoned = false;
    // Without its channel the field never registers, so no event can ever poison it.
    if (!OnFieldAdded) {
        engine::Log::Get().Warning("OnFieldAdded not assigned on " + gameObject()->Path() + "!");
        return;
    }
    // Comes last, so a listener that reacts at once finds the ground material recorded and the
    // flag cleared.
    OnFieldAdded->RaiseSceneObject(gameObject());
}

// Only the front bed is asked, so the answer holds for the whole field only if its beds all give
// one kind. A front reference that no longer resolves gives null even when later beds exist.
Gameplay::ItemType* Field::GetItemTypeFromMyField() {
    if (givingZones.empty()) return nullptr;
    Gameplay::GivingZone* first = givingZones.front().Get();
    return first ? first->GetSpawningItemType() : nullptr;
}

// ---- poisoning and curing -----------------------------------------------------------------

void Field::PoisonField() {
    for (const auto& zone : givingZones)
        if (Gameplay::GivingZone* bed = zone.Get()) bed->SetCanGiveItems(false);
    if (engine::MeshRenderer* ground = groundMeshRenderer.Get()) ground->SetMaterial(poisonMat);
    if (engine::ParticleEffect* particle = poisonParticle.Get()) particle->Play();
    _isFieldPoisoned = true;
    world().Service<engine::Stats>().Add(stats::kFieldsPoisoned);
    CallSound::Play(&CallSound::fieldPoisoned);
    _currentPoisonDuration = poisonDuration;
    if (engine::UIImage* slider = poisonUpdateSliderImage.Get()) slider->SetFillAmount(1);
    if (engine::GameObject* canvas = poisonProgressCanvas.Get()) canvas->SetActive(true);
}

// The tween's target is 0 and its length is the remaining time itself: a field left with 6 of 10
// seconds needs 6 more seconds of play, not 10.
void Field::CreatePoisonTween() {
    // Only one cure may drive the remaining time; a leftover one would fight this one.
    _poisonTimeTween.Kill();
    _poisonTimeTween = engine::Tweens(world())
                           .Float(
                               this, [this] { return _currentPoisonDuration; },
                               [this](float value) { _currentPoisonDuration = value; }, 0.0f, _currentPoisonDuration)
                           .SetUpdate(engine::TweenUpdate::Physics)
                           .OnUpdate([this] { UpdatePoisonTime(); })
                           .OnComplete([this] { CureField(); });
}

void Field::UpdatePoisonTime() {
    engine::UIImage* slider = poisonUpdateSliderImage.Get();
    if (!slider) return;
    // With 6 s left of 10 the fill is 0.6. A poisonDuration of 0 is allowed, and the test keeps it
    // from being a divisor.
    slider->SetFillAmount(poisonDuration > 0 ? _currentPoisonDuration / poisonDuration : 0.0f);
}

// Looks at the sprayer once a frame and only switches the tween between playing and paused; the
// tween does the counting. It returns by itself once the field is healthy or has no sprayer, which
// is why CureField and Exited do not stop it.
engine::Routine Field::StartCureTimer() {
    for (;;) {
        if (!_isFieldPoisoned) co_return;
        IFieldSprayer* sprayer = _currentFieldSprayer.Get();
        if (!sprayer) co_return;
        const bool moving = sprayer->IsMovingAround();
        // Play and Pause are called only when the tween's state differs from the wanted one, so a
        // frame without a change does nothing.
        if (moving && !_poisonTimeTween.IsPlaying())
            _poisonTimeTween.Play();
        else if (!moving && _poisonTimeTween.IsPlaying())
            _poisonTimeTween.Pause();
        co_await engine::WaitFrame{};
    }
}

// Runs when the cure tween completes. Beds, ground, particles and canvas go back to their healthy
// state, then the sprayer is switched off and released.
void Field::CureField() {
    // Told while the field still counts as poisoned, so the sprayer knows which list entry goes.
    if (IFieldSprayer* sprayer = _currentFieldSprayer.Get()) sprayer->EnteredField(this, false);
    for (const auto& zone : givingZones)
        if (Gameplay::GivingZone* bed = zone.Get()) bed->SetCanGiveItems(true);
    if (engine::MeshRenderer* ground = groundMeshRenderer.Get()) ground->SetMaterial(_originalGroundMat);
    if (engine::ParticleEffect* particle = poisonParticle.Get()) particle->Stop();
    _isFieldPoisoned = false;
    world().Service<engine::Stats>().Add(stats::kFieldsCured);
    CallSound::Play(&CallSound::fieldCured);
    if (engine::GameObject* canvas = poisonProgressCanvas.Get()) canvas->SetActive(false);
    _poisonTimeTween.Kill();
    // Must come before the reference is cleared, as this is the last use of the sprayer here.
    if (IFieldSprayer* sprayer = _currentFieldSprayer.Get()) sprayer->ActivateSprayer(false);
    _currentFieldSprayer = nullptr;
    // Raised last, so handlers find a healthy field with no sprayer.
    if (OnFieldCured.HasHandlers()) OnFieldCured.Invoke();
}

// ---- characters walking in and out --------------------------------------------------------

void Field::OnTriggerEnter(engine::Collider& other) { Entered(other.gameObject()); }

void Field::OnTriggerExit(engine::Collider& other) { Exited(other.gameObject()); }

void Field::TriggerEntered(engine::Transform* other) { Entered(ObjectOf(other)); }

void Field::TriggerExited(engine::Transform* other) { Exited(ObjectOf(other)); }

// The field's own trigger and the relay both end here. A poisoned field looks only for a sprayer
// and a healthy one only for a harvester, so a harvester that walks into poison is neither told
// nor listed.
void Field::Entered(engine::GameObject* other) {
    if (!other) return;
    if (_isFieldPoisoned) {
        IFieldSprayer* sprayer = other->GetComponent<IFieldSprayer>();
        // The first sprayer holds the field. Another one, or one that cannot spray yet, is turned
        // away and has to enter again later, because nothing repeats this check while it stands
        // inside.
        if (!sprayer || _currentFieldSprayer || !sprayer->CanSpray()) return;
        // Set before the routine starts, which would otherwise find no sprayer and return at its
        // first check.
        _currentFieldSprayer = sprayer;
        sprayer->EnteredField(this, true);
        CreatePoisonTween();
        // After a quick exit and return the old routine may not have reached its own check yet;
        // two of them would drive the same tween.
        if (_cureTimer) StopRoutine(_cureTimer);
        _cureTimer = StartRoutine(StartCureTimer());
        return;
    }
    IRawItemTaker* taker = other->GetComponent<IRawItemTaker>();
    if (!taker) return;
    // Added without looking for an earlier entry, so a taker reported twice is listed twice;
    // Exited removes one entry per call.
    _rawItemTakersInside.emplace_back(taker);
    taker->EnteredField(this, true);
}

void Field::Exited(engine::GameObject* other) {
    if (!other) return;
    // Entries that no longer resolve cannot be matched to a leaving character, so they are cleared
    // out here.
    std::erase_if(_rawItemTakersInside, [](const engine::Ref<IRawItemTaker>& r) { return !r; });
    IRawItemTaker* taker = other->GetComponent<IRawItemTaker>();
    // Forgets one entry of the taker; true when there was one.
    auto forget = [this, taker] {
        auto it = std::find_if(_rawItemTakersInside.begin(), _rawItemTakersInside.end(),
                               [taker](const engine::Ref<IRawItemTaker>& r) { return r.Get() == taker; });
        if (it == _rawItemTakersInside.end()) return false;
        _rawItemTakersInside.erase(it);
        return true;
    };

    // On a healthy field the taker is told even if it was not listed: it may have walked in during
    // the poisoning and be leaving after the cure.
    if (!_isFieldPoisoned) {
        if (!taker) return;
        forget();
        taker->EnteredField(this, false);
        return;
    }

    IFieldSprayer* sprayer = other->GetComponent<IFieldSprayer>();
    // Only the sprayer doing the cure ends it by leaving; one that was turned away on entry walks
    // out without effect.
    if (sprayer && sprayer == _currentFieldSprayer.Get()) {
        sprayer->EnteredField(this, false);
        _currentFieldSprayer = nullptr;
        // The remaining time and the fill stay where they are: the next cure goes on from there.
        _poisonTimeTween.Kill();
    }
    // A harvester that walked in while the field was healthy would otherwise keep its sickle
    // and its slow walk for good.
    if (taker && forget()) taker->EnteredField(this, false);
}

}  // namespace farm::_01_Scripts::Fields
