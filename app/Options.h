// The command line of farmstore.
#pragma once

#include <cstdint>
#include <string>

namespace app {

/// Longest run --seconds accepts: a week of game time.
inline constexpr double kMaxSeconds = 7 * 24 * 3600;
/// Screen sizes --screen accepts, in pixels per side.
inline constexpr int kMinScreen = 64, kMaxScreen = 16384;

/// Everything the command line can say.
struct Options {
    bool headless = false;
    bool autoplay = false;
    std::string script;
    double seconds = -1;  // < 0: no limit
    uint64_t seed = 1;
    std::string saveDir;
    bool fresh = false;
    std::string stateOut;
    std::string screenshot;
    std::string soundOut;       // headless: the run's sound mixed into this WAV (and a table beside it)
    bool showSettings = false;  // the settings panel open from the first frame (review pictures)
    bool hideTouch = false;     // no joystick drawn under the pointer (pictures of the store)
    int screenW = 1080, screenH = 1920;
    std::string contentDir;
    bool help = false;
};

/// Parses argv; false with one line in *error on a bad option.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string* error);
/// Whether option a ("--seed") is followed by its value.
bool OptionTakesValue(const std::string& a);
const char* Usage();

}  // namespace app
