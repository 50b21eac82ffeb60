// Easing curves for tweens: the standard set, evaluated through tweeny's functions.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

/// The standard easing curves. A tween with no easing set uses OutQuad.
enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// Eased progress for linear progress t. Exactly 0 at t <= 0 and exactly 1 at t >= 1, so
/// every tween lands on its end values; back and elastic curves leave [0, 1] in between.
float EaseValue(Ease ease, float t);

/// The curve's name as written in content ("OutQuad").
const char* EaseName(Ease ease);

/// Reads a curve name, ignoring case, '-', '_' and spaces ("OutQuad", "out-quad", "outquad").
/// Returns false and leaves `out` alone for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine
