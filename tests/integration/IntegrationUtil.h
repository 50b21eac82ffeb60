// Helpers of the integration suites: running farmstore on the shipped content, temporary
// save folders, and reading state dumps.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/common/TempDir.h"

namespace integration {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Result {
    int code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// A fresh folder under the temp directory, removed at the end of the test.
using testutil::TempDir;

/// Runs the program on the shipped content with these arguments.
inline Result RunFarmstore(const std::string& args, const TempDir& tmp) {
    const std::string err = tmp / "stderr.txt";
    const std::string cmd = std::string(FARMSTORE_EXE) + " --content " + FARM_CONTENT + " " + args + " 2>" + err;
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = Slurp(err);
    return r;
}

inline Json ReadDump(const std::string& path) {
    const std::string text = Slurp(path);
    if (text.empty()) return Json();
    return Json::parse(text, nullptr, false);
}

/// The dump's entry of the scene object at that path (null when there is none).
inline const Json* Object(const Json& dump, const std::string& path) {
    if (!dump.contains("objects")) return nullptr;
    for (const Json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}
inline bool Active(const Json& dump, const std::string& path) {
    const Json* o = Object(dump, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
}
inline int Count(const Json& dump, const std::string& event) {
    int n = 0;
    if (dump.contains("analytics"))
        for (const Json& a : dump["analytics"]) n += a["event"] == event;
    return n;
}

}  // namespace integration
