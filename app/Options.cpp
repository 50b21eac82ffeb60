#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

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
           "  --screen WxH        the screen size in pixels (default 1080x1920)\n"
           "  --content DIR       another content folder\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--script" || a == "--save-dir" || a == "--state-out" || a == "--screenshot" ||
                 a == "--content") {
            if (!value(&v) || !*v) return fail(a + " needs a value");
            if (a == "--script")
                o.script = v;
            else if (a == "--save-dir")
                o.saveDir = v;
            else if (a == "--state-out")
                o.stateOut = v;
            else if (a == "--screenshot")
                o.screenshot = v;
            else
                o.contentDir = v;
        } else if (a == "--seconds") {
            if (!value(&v)) return fail("--seconds needs a value");
            char* end = nullptr;
            errno = 0;
            const double s = std::strtod(v, &end);
            if (errno || end == v || *end || !std::isfinite(s) || s < 0)
                return fail(std::string("--seconds: \"") + v + "\" is not a number of seconds >= 0");
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(&v)) return fail("--seed needs a value");
            char* end = nullptr;
            errno = 0;
            const unsigned long long s = std::strtoull(v, &end, 10);
            if (errno || end == v || *end || v[0] == '-')
                return fail(std::string("--seed: \"") + v + "\" is not a whole number >= 0");
            o.seed = s;
        } else if (a == "--screen") {
            if (!value(&v)) return fail("--screen needs a value");
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
                w > 16384 || h > 16384)
                return fail(std::string("--screen: \"") + v + "\" is not WxH (each 64-16384)");
            o.screenW = w;
            o.screenH = h;
        } else {
            return fail("unknown option \"" + a + "\" (see --help)");
        }
    }
    return true;
}

}  // namespace app
