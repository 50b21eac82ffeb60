#include "_01_Scripts/GameDataSystemScripts/FloatBasic.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

namespace {
// The shortest text that reads back as the same float, so 1.5 is written as 1.5 and
// 0.1f as 0.1 rather than its double expansion.
double ShortestDouble(float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}
}  // namespace

std::string FloatBasic::ToJson() const {
    nlohmann::ordered_json j;
    j["Name"] = Name;
    j["Value"] = ShortestDouble(Value);
    return j.dump();
}

bool FloatBasic::FromJson(const std::string& text, FloatBasic& out, std::string* why) {
    const engine::Json j = engine::Json::parse(text, nullptr, /*allow_exceptions*/ false);
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("not a JSON object");
    if (!j.contains("Name") || !j["Name"].is_string()) return fail("no string \"Name\"");
    if (!j.contains("Value") || !j["Value"].is_number()) return fail("no number \"Value\"");
    out.Name = j["Name"].get<std::string>();
    out.Value = j["Value"].get<float>();
    return true;
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
