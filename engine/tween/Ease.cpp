/*
 * Maps an Ease value to its tweeny curve and to its content name. EaseValue pins both ends and
 * evaluates the curve in between, while EaseName and ParseEase share one name table indexed by the
 * enum's value. A value outside the enum is treated as OutQuad both when evaluating and when
 * naming.
 */
#include "engine/tween/Ease.h"

#include <cctype>
#include <cstdint>  // tweeny's headers use the fixed-width types without including this

#include <tweeny/easing.h>

namespace engine {

namespace {

// A template because tweeny gives each curve its own type with a run function. Running from 0 to 1
// makes the result a plain progress factor that callers can blend with.
template <class E>
float Run(const E& e, float t) {
    return e.run(t, 0.0f, 1.0f);
}

// Indexed by the enum's value, so the order must match Ease exactly. A curve inserted in one place
// but not the other would shift the names after it, and content would then load the wrong curves.
constexpr const char* kNames[kEaseCount] = {
    "Linear",    "InQuad",     "OutQuad",    "InOutQuad",    "InCubic",    "OutCubic",  "InOutCubic",  "InQuart",
    "OutQuart",  "InOutQuart", "InQuint",    "OutQuint",     "InOutQuint", "InSine",    "OutSine",     "InOutSine",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};

// Lower-case letters and digits only, so spellings of one name compare equal.
bool SameName(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    // Moves k past separators. It runs before the end test too, so trailing ones do not count:
    // "out-quad_" still equals "OutQuad".
    auto skip = [](std::string_view s, size_t& k) {
        while (k < s.size() && (s[k] == '-' || s[k] == '_' || s[k] == ' ')) ++k;
    };
    for (;;) {
        skip(a, i);
        skip(b, j);
        // Once one name is used up, they match only if the other is as well; "InOut" against
        // "InOutQuad" stops here with false.
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a plain char can hold for non-ASCII text.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
            return false;
        ++i;
        ++j;
    }
}

}  // namespace

// The first test is written as !(t > 0) so that NaN also takes that branch and gives 0 instead of
// spreading into the animated value.
float EaseValue(Ease ease, float t) {
    // The ends are pinned: some of tweeny's curves (expo) stop a hair short of 0 and 1.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return Run(E::linear, t);
        case Ease::InQuad:
            return Run(E::quadraticIn, t);
        case Ease::OutQuad:
            return Run(E::quadraticOut, t);
        case Ease::InOutQuad:
            return Run(E::quadraticInOut, t);
        case Ease::InCubic:
            return Run(E::cubicIn, t);
        case Ease::OutCubic:
            return Run(E::cubicOut, t);
        case Ease::InOutCubic:
            return Run(E::cubicInOut, t);
        case Ease::InQuart:
            return Run(E::quarticIn, t);
        case Ease::OutQuart:
            return Run(E::quarticOut, t);
        case Ease::InOutQuart:
            return Run(E::quarticInOut, t);
        case Ease::InQuint:
            return Run(E::quinticIn, t);
        case Ease::OutQuint:
            return Run(E::quinticOut, t);
        case Ease::InOutQuint:
            return Run(E::quinticInOut, t);
        case Ease::InSine:
            return Run(E::sinusoidalIn, t);
        case Ease::OutSine:
            return Run(E::sinusoidalOut, t);
        case Ease::InOutSine:
            return Run(E::sinusoidalInOut, t);
        case Ease::InExpo:
            return Run(E::exponentialIn, t);
        case Ease::OutExpo:
            return Run(E::exponentialOut, t);
        case Ease::InOutExpo:
            return Run(E::exponentialInOut, t);
        case Ease::InCirc:
            return Run(E::circularIn, t);
        case Ease::OutCirc:
            return Run(E::circularOut, t);
        case Ease::InOutCirc:
            return Run(E::circularInOut, t);
        case Ease::InBack:
            return Run(E::backIn, t);
        case Ease::OutBack:
            return Run(E::backOut, t);
        case Ease::InOutBack:
            return Run(E::backInOut, t);
        case Ease::InElastic:
            return Run(E::elasticIn, t);
        case Ease::OutElastic:
            return Run(E::elasticOut, t);
        case Ease::InOutElastic:
            return Run(E::elasticInOut, t);
        case Ease::InBounce:
            return Run(E::bounceIn, t);
        case Ease::OutBounce:
            return Run(E::bounceOut, t);
        case Ease::InOutBounce:
            return Run(E::bounceInOut, t);
    }
    // Reached only by a value that is no enumerator, for example a number cast to Ease. It uses
    // the same curve that EaseName reports for such a value.
    return Run(E::quadraticOut, t);
}

const char* EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : "OutQuad";
}

bool ParseEase(std::string_view name, Ease& out) {
    // A linear search over 31 short names; the first match wins, and out is written only on a
    // match, so a caller can preset a default.
    for (int i = 0; i < kEaseCount; ++i) {
        if (SameName(name, kNames[i])) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

}  // namespace engine
