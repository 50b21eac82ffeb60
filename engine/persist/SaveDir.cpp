/*
 * Builds the save path from the first source that yields one, by string work alone: no folder is
 * created or checked for existence.
 */
#include "engine/persist/SaveDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr const char* kAppFolder = "farmstore";

// $HOME can be unset under service managers; the password database still knows the home.
std::string PasswdHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, hence the fixed size.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry yields 0 with found left null, so both are checked.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) {
        return {};
    }
    // pw_dir points into buf; the returned string copies it before buf is freed.
    return found->pw_dir;
}

}  // namespace

std::string ResolveSaveDir(const std::string& overrideDir) {
    if (!overrideDir.empty()) {
        return overrideDir;
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        return std::string(xdg) + "/" + kAppFolder;
    }
    const char* homeEnv = std::getenv("HOME");
    std::string home = homeEnv && homeEnv[0] ? std::string(homeEnv) : PasswdHome();
    if (home.empty()) {
        return kAppFolder;
    }
    return home + "/.local/share/" + kAppFolder;
}

}  // namespace engine
