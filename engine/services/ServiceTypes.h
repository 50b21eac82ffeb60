// Registration of the engine's state-only components and assets for content and the
// state dump, and the services' part of the state dump.
//
//   content type    fields (as content writes them; * = shown in the state dump only)
//   Material        colors: [{name, color}]
//   MeshRenderer    shape (Box, Cylinder, Sphere, Cone, Capsule, Plane), size, color,
//                   material, visible, castShadows, baseColor*
//   ParticleEffect  duration, loop, playOnAwake, color, isPlaying*, playCount*
//   Animator        state, parameters*
//   TextLabel       text, color, fontSize
//   UIImage         sprite, fillAmount, color, size
//   Canvas          renderMode (WorldSpace, ScreenSpace), anchor, position, sortOrder
//   Camera          fieldOfView, nearClipPlane, farClipPlane, backgroundColor
//   PlayCamera      follow, offset, blendTime, fieldOfView, viewWidth, camera, isBlending*
//   Sound           file, volume, minInterval, loop, ducksMusic, runPitchStep, runMaxSteps,
//                   runGap (see Audio.h)
#pragma once

#include "engine/core/World.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

/// Registers every type above (and the HapticPreset names); safe to call again.
void RegisterServiceTypes();

/// {"haptics": {preset: count}, "sounds": {name: starts}, "analytics": [report, ...],
/// "notices": [text, ...]} for the state dump.
Json DumpServices(const World& world);

}  // namespace engine
