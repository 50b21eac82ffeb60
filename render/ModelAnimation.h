// ModelAnimation: which clips a skinned character plays, read from the animator parameters
// the game sets, and how they blend. Idle or walk (or their carrying forms while the
// character carries), the cut swing, the push behind the cart, the cashier's work loop.
// The walk's rate follows the character's measured ground speed over the clip's own speed
// (the model's walkSpeed), so the feet do not slide. Presentation only: nothing here is
// written back to the game.
#pragma once

#include <array>
#include <vector>

#include "render/Model.h"

namespace engine {
class Animator;
}

namespace render {

/// What a character's animator and motion ask for this frame.
struct CharacterInputs {
    bool moving = false;     // "IsMoving"
    float groundSpeed = 0;   // metres a second, measured from the character's motion
    bool cutting = false;    // "ShouldCut" held (the player in a field)
    int cutTriggers = 0;     // times "Cut" was triggered (one swing each)
    int plays = 0;           // Animator::PlayCount (a played "...Cut" state swings once)
    bool playedCut = false;  // the state played last names a cut
    bool pushing = false;    // "UseWheelbarrow"
    bool carrying = false;   // "IsCarrying"
};

CharacterInputs ReadCharacterInputs(const engine::Animator& animator, float groundSpeed);

/// The clip slots a character blends.
enum class ClipSlot : uint8_t { Idle, Walk, CarryIdle, CarryWalk, Cut, Push, Work };
inline constexpr size_t kClipSlots = 7;

/// One character's animation state between frames.
struct CharacterAnimation {
    std::array<float, kClipSlots> weight{};
    std::array<float, kClipSlots> time{};
    int seenCutTriggers = -1, seenPlays = -1;
    float swingLeft = 0;  // seconds left of a one-shot cut swing
    bool started = false;
};

/// The clip each slot plays on this model (a missing clip falls back: carry forms to the
/// plain ones, push to walk, work and cut to idle); -1 when the model has none.
std::array<int, kClipSlots> ResolveClips(const ModelData& model);

/// Advances the state by dt seconds toward what the inputs ask and lists the clips to blend.
/// `phase` (0-1) offsets the loops so a crowd does not move in lockstep.
void StepCharacter(const ModelData& model, CharacterAnimation& state, const CharacterInputs& in, float dt, float phase,
                   std::vector<ClipSample>& out);

}  // namespace render
