/*
 * Converts the save records to JSON text and back. Each record's jsondata is itself text and stays
 * an escaped string, so only the wrapper around it is checked here. FromJson collects its result
 * aside and hands it over at the end, so a failure leaves out as it was.
 */
#include "_01_Scripts/GameDataSystemScripts/DataRaw.h"

#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

std::string DataRaw::ToJson() const {
    // Made an array explicitly: with no records a default value would be written as null, which
    // FromJson rejects.
    nlohmann::ordered_json holders = nlohmann::ordered_json::array();
    for (const SaveDataHolder& h : saveDataHolders) {
        // The ordered type keeps the order of insertion; the library's default one would sort the
        // keys and put jsondata before name.
        nlohmann::ordered_json e;
        e["name"] = h.name;
        e["jsondata"] = h.jsondata;
        holders.push_back(std::move(e));
    }
    nlohmann::ordered_json root;
    root["saveDataHolders"] = std::move(holders);
    return root.dump();
}

bool DataRaw::FromJson(const std::string& text, DataRaw& out, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const engine::Json j = engine::Json::parse(text, nullptr, /*allow_exceptions*/ false);
    // With exceptions off, malformed text yields a discarded value instead of a throw, so this
    // test comes before the others.
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("not a JSON object");
    // The key is checked before it is read, because indexing a const JSON object requires the key
    // to exist.
    if (!j.contains("saveDataHolders") || !j["saveDataHolders"].is_array()) return fail("no \"saveDataHolders\" list");
    DataRaw raw;
    const engine::Json& list = j["saveDataHolders"];
    for (size_t i = 0; i < list.size(); ++i) {
        const engine::Json& e = list[i];
        // Puts the position into the reason, so a bad third record is reported as
        // saveDataHolders[2].
        const std::string at = "saveDataHolders[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(at + " is not an object");
        if (!e.contains("name") || !e["name"].is_string()) return fail(at + " has no string \"name\"");
        if (!e.contains("jsondata") || !e["jsondata"].is_string()) return fail(at + " has no string \"jsondata\"");
        raw.saveDataHolders.emplace_back(e["name"].get<std::string>(), e["jsondata"].get<std::string>());
    }
    out = std::move(raw);
    return true;
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
