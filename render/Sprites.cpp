/*
 * Turns sprite names into styles: a shape, a fill kind and an initial for names that have no
 * entry. Styles reach one name-keyed map either from JSON or one at a time from code, and lookups
 * read that map. A JSON load builds a separate map and moves it in after the last entry has
 * passed, so a failed load leaves the earlier styles as they were. Lookups also remember which
 * missing names they have printed, so drawing the same image each frame does not repeat the
 * message.
 */
#include "render/Sprites.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "engine/core/content/Content.h"

namespace render {

namespace {

// Indexed by the value of SpriteShape, so the order has to follow the enum: "tomato" is entry 8
// and SpriteShape::Tomato is 8. "unknown" has to stay last, because the two loops below stop one
// short of the end to leave it out.
constexpr std::array<const char*, 15> kShapeNames = {"panel",  "disc",         "ring",           "bar",     "arrow",
                                                     "coin",   "joystickBase", "joystickHandle", "tomato",  "apple",
                                                     "carrot", "corn",         "pumpkin",        "cabbage", "unknown"};

// "unknown" is what a missing name gets, so a table cannot name it.
bool ShapeFromName(const std::string& name, SpriteShape& out) {
    for (size_t i = 0; i + 1 < kShapeNames.size(); ++i)
        if (name == kShapeNames[i]) {
            out = static_cast<SpriteShape>(i);
            return true;
        }
    return false;
}

std::string ShapeList() {
    std::string list;
    for (size_t i = 0; i + 1 < kShapeNames.size(); ++i) list += (i ? ", " : "") + std::string(kShapeNames[i]);
    return list;
}

}  // namespace

const char* SpriteShapeName(SpriteShape shape) {
    const auto i = static_cast<size_t>(shape);
    return i < kShapeNames.size() ? kShapeNames[i] : "unknown";
}

bool SpriteTable::Load(const engine::Json& j, const std::string& file, std::string* error) {
    const auto fail = [&](const std::string& where, const std::string& msg) {
        if (error) *error = file + ": " + where + ": " + msg;
        return false;
    };
    if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_object())
        return fail("sprites", "expected {\"sprites\": {name: {\"shape\", \"fill\"}}}");
    std::map<std::string, SpriteStyle, std::less<>> styles;
    for (const auto& [name, entry] : j["sprites"].items()) {
        const std::string key = "sprites." + name;
        if (name.empty()) return fail(key, "a sprite needs a name (an image without one is a plain panel)");
        if (!entry.is_object()) return fail(key, "expected {\"shape\": name, \"fill\": \"radial\"|\"horizontal\"}");
        // An extra key fails the load, so a misspelt "fil" in the coin entry is reported as
        // sprites.coin.fil.
        for (const auto& [field, value] : entry.items())
            if (field != "shape" && field != "fill") return fail(key + "." + field, "unknown key");
        SpriteStyle style;
        if (!entry.contains("shape") || !entry["shape"].is_string())
            return fail(key + ".shape", "expected a shape name (" + ShapeList() + ")");
        const std::string shape = entry["shape"].get<std::string>();
        if (!ShapeFromName(shape, style.shape))
            return fail(key + ".shape", "unknown shape \"" + shape + "\" (" + ShapeList() + ")");
        if (!entry.contains("fill") || !entry["fill"].is_string())
            return fail(key + ".fill", "expected \"radial\" or \"horizontal\"");
        const std::string fill = entry["fill"].get<std::string>();
        if (fill == "radial")
            style.fill = FillStyle::Radial;
        else if (fill == "horizontal")
            style.fill = FillStyle::Horizontal;
        else
            return fail(key + ".fill", "unknown fill \"" + fill + "\" (radial, horizontal)");
        styles.emplace(name, style);
    }
    // Forgetting the reported names along with the old styles lets a name that the new table also
    // lacks be printed again.
    styles_ = std::move(styles);
    reported_.clear();
    return true;
}

bool SpriteTable::LoadFile(const std::string& path, std::string* error) {
    engine::Json j;
    return engine::ReadJsonFile(path, j, error) && Load(j, path, error);
}

void SpriteTable::Set(const std::string& name, SpriteShape shape, FillStyle fill) {
    SpriteStyle style;
    style.shape = shape;
    style.fill = fill;
    styles_[name] = style;
}

SpriteStyle SpriteTable::Style(std::string_view name) const {
    if (name.empty()) return {};  // no name: a plain panel in the image's colour
    // The map's std::less<> comparator lets find take the string_view itself, with no std::string
    // built for the lookup.
    if (auto it = styles_.find(name); it != styles_.end()) return it->second;
    SpriteStyle style;
    style.shape = SpriteShape::Unknown;
    style.fill = FillStyle::Radial;
    // "_corn2" gives 'C', and a name with no letter or digit keeps '?'. The casts to unsigned char
    // matter because isalnum and toupper are undefined for negative char values.
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) {
            style.initial = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        }
    // Names made up at run time cannot grow the set without bound.
    if (reported_.size() < 256 && reported_.insert(std::string(name)).second)
        std::fprintf(stderr,
                     "farmstore: sprite \"%.*s\" has no style in the content's sprite table; drawn as a plain square\n",
                     static_cast<int>(name.size()), name.data());
    return style;
}

}  // namespace render
