/*
 * Turns argv into an Options struct in one pass from left to right, stopping at the first bad
 * argument with a one-line message. Numbers go through two strict parsers that take the whole text
 * or refuse it, so "12abc" is an error and not 12. Fields are written as their options are met: a
 * repeated option keeps its last value, and after a failure the struct may be half filled. The
 * rule that joins two options is checked after the pass, so their order does not matter.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace app {

namespace {

// The terminating NUL is not a digit, so the scans below stop at the end of the text without a
// length check.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only (no sign, no spaces, no hex), no more than max.
bool ParseWhole(const char* v, uint64_t max, uint64_t& out) {
    // An empty text would skip the loop and pass as 0; "--screen x100" gets here with an empty
    // width.
    if (!*v) return false;
    uint64_t n = 0;
    for (const char* c = v; *c; ++c) {
        if (!IsDigit(*c)) return false;
        const uint64_t d = uint64_t(*c - '0');
        // Tested before multiplying, so n * 10 + d can neither wrap nor pass max. With max 16384,
        // "16385" arrives with n = 1638 and d = 5: (16384 - 5) / 10 is 1637, so it is refused,
        // while a last digit of 4 gives 1638 and passes.
        if (n > (max - d) / 10) return false;
        n = n * 10 + d;
    }
    out = n;
    return true;
}

// Plain decimal seconds ("90", "2.5"): no exponent, hex, inf or nan, at most kMaxSeconds.
bool ParseSeconds(const char* v, double& out) {
    const char* c = v;
    int digits = 0;
    while (IsDigit(*c)) ++c, ++digits;
    if (*c == '.') {
        ++c;
        while (IsDigit(*c)) ++c, ++digits;
    }
    // Text left over here is a sign, an exponent or a second point. One digit on either side of
    // the point is enough: ".5" and "5." pass, "." does not.
    if (*c || digits == 0 || digits > 16) return false;
    const double s = std::strtod(v, nullptr);
    // A sign was refused above, so s cannot be negative and only the upper bound needs a test.
    if (!std::isfinite(s) || s > kMaxSeconds) return false;
    out = s;
    return true;
}

}  // namespace

const char* Usage() {
    return "usage: farmstore [options]\n"
           "  --headless          no window; frames of exactly 1/60 s, as fast as possible\n"
           "  --autoplay          the bot plays (with or without a window)\n"
           "  --script FILE       timed input from FILE\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --seed N            the random seed (default 1)\n"
           "  --save-dir DIR      where save.db and analytics.jsonl live\n"
           "  --fresh             start from an empty save in that directory\n"
           "  --state-out FILE    write the state dump when the run ends\n"
           "  --screenshot FILE   render one frame to a PNG when the run ends\n"
           "  --sound-out FILE    with --headless: mix what the run plays into a WAV file, and list\n"
           "                      every sound started (time, pitch, levels) in FILE.tsv\n"
           "  --show-settings     open the settings panel from the first frame\n"
           "  --hide-touch        draw no joystick under the pointer (pictures of the store)\n"
           "  --screen WxH        the screen size in pixels (default 1080x1920)\n"
           "  --content DIR       another content folder\n";
}

// Has to name the same options as the value-taking branches of ParseOptions: RestartArguments uses
// it to copy a value along with its option.
bool OptionTakesValue(const std::string& a) {
    return a == "--script" || a == "--save-dir" || a == "--state-out" || a == "--screenshot" || a == "--content" ||
           a == "--sound-out" || a == "--seconds" || a == "--seed" || a == "--screen";
}

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like: "--script --fresh" reads "--fresh" as
        // the file name. Moving i on keeps the loop from reading the value as an option.
        auto value = [&](const char** out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--fresh")
            o.fresh = true;
        else if (a == "--show-settings")
            o.showSettings = true;
        else if (a == "--hide-touch")
            o.hideTouch = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--script" || a == "--save-dir" || a == "--state-out" || a == "--screenshot" ||
                 a == "--content" || a == "--sound-out") {
            if (!value(&v) || !*v) return fail(a + " needs a value");
            if (a == "--script")
                o.script = v;
            else if (a == "--save-dir")
                o.saveDir = v;
            else if (a == "--state-out")
                o.stateOut = v;
            else if (a == "--screenshot")
                o.screenshot = v;
            else if (a == "--sound-out")
                o.soundOut = v;
            else
                o.contentDir = v;
        } else if (a == "--seconds") {
            if (!value(&v)) return fail("--seconds needs a value");
            if (!ParseSeconds(v, o.seconds))
                return fail(std::string("--seconds: \"") + v + "\" is not a number of seconds from 0 to " +
                            std::to_string(int64_t(kMaxSeconds)));
        } else if (a == "--seed") {
            if (!value(&v)) return fail("--seed needs a value");
            if (!ParseWhole(v, std::numeric_limits<uint64_t>::max(), o.seed))
                return fail(std::string("--seed: \"") + v + "\" is not a whole number from 0 to " +
                            std::to_string(std::numeric_limits<uint64_t>::max()));
        } else if (a == "--screen") {
            if (!value(&v)) return fail("--screen needs a value");
            const std::string text = v;
            const size_t x = text.find_first_of("xX");
            uint64_t w = 0, h = 0;
            // Only the first x splits, so "1080x1920x2" fails on its second half, "1920x2". The
            // cap at kMaxScreen also makes the casts to int below lossless.
            if (x == std::string::npos || !ParseWhole(text.substr(0, x).c_str(), kMaxScreen, w) ||
                !ParseWhole(text.substr(x + 1).c_str(), kMaxScreen, h) || w < kMinScreen || h < kMinScreen)
                return fail(std::string("--screen: \"") + v + "\" is not WxH (each " + std::to_string(kMinScreen) +
                            "-" + std::to_string(kMaxScreen) + ")");
            o.screenW = int(w);
            o.screenH = int(h);
        } else {
            return fail("unknown option \"" + a + "\" (see --help)");
        }
    }
    // A window plays to the speakers in real time; the recording is of a headless run.
    if (!o.soundOut.empty() && !o.headless) return fail("--sound-out records a headless run: add --headless");
    return true;
}

}  // namespace app
