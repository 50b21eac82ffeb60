#include "render/Sprites.h"

#include <array>
#include <cctype>
#include <vector>

namespace render {

namespace {

bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "TomatoIcon_2" -> tomato, icon, 2. Word boundaries matter: "RoundCorner" is not corn.
std::vector<std::string> Words(std::string_view name) {
    std::vector<std::string> words;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!IsAlnum(c)) {
            flush();
            continue;
        }
        if (!cur.empty()) {
            const char prev = name[i - 1];
            const bool lowerToUpper = IsUpper(c) && (IsLower(prev) || IsDigit(prev));
            // "UIPanel": the P starts a word because a lower-case letter follows.
            const bool acronymEnd = IsUpper(c) && IsUpper(prev) && i + 1 < name.size() && IsLower(name[i + 1]);
            const bool digitEdge = IsDigit(c) != IsDigit(prev);
            if (lowerToUpper || acronymEnd || digitEdge) flush();
        }
        cur.push_back(Lower(c));
    }
    flush();
    return words;
}

struct Rule {
    std::vector<std::string_view> words;
    SpriteShape shape;
};

const std::vector<Rule>& Rules() {
    // Joystick parts first, then shapes that hold things (a "MoneyPanel" is a panel),
    // then the things themselves.
    static const std::vector<Rule> rules = {
        {{"handle", "knob", "thumb"}, SpriteShape::JoystickHandle},
        {{"joystick"}, SpriteShape::JoystickBase},
        {{"ring", "radial", "progress", "timer", "loading"}, SpriteShape::Ring},
        {{"bar", "slider"}, SpriteShape::Bar},
        {{"panel", "bubble", "bg", "background", "frame", "box", "button", "square", "rect", "board"},
         SpriteShape::Panel},
        {{"circle", "dot", "round", "disc"}, SpriteShape::Disc},
        {{"arrow", "marker", "pointer", "hint"}, SpriteShape::Arrow},
        {{"tomato", "tomatoes"}, SpriteShape::Tomato},
        {{"apple", "apples"}, SpriteShape::Apple},
        {{"carrot", "carrots"}, SpriteShape::Carrot},
        {{"corn"}, SpriteShape::Corn},
        {{"pumpkin", "pumpkins"}, SpriteShape::Pumpkin},
        {{"cabbage", "lettuce"}, SpriteShape::Cabbage},
        {{"coin", "coins", "money", "cash", "dollar"}, SpriteShape::Coin},
    };
    return rules;
}

}  // namespace

SpriteStyle ClassifySprite(std::string_view name) {
    SpriteStyle style;
    const std::vector<std::string> words = Words(name);
    if (words.empty()) return style;  // no name: a plain panel in the image's colour
    for (const Rule& rule : Rules())
        for (const std::string& w : words)
            for (std::string_view r : rule.words)
                if (w == r) {
                    style.shape = rule.shape;
                    style.fill = (rule.shape == SpriteShape::Bar || rule.shape == SpriteShape::Panel)
                                     ? FillStyle::Horizontal
                                     : FillStyle::Radial;
                    return style;
                }
    style.shape = SpriteShape::Unknown;
    style.fill = FillStyle::Radial;
    for (char c : name)
        if (IsAlnum(c)) {
            style.initial = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        }
    return style;
}

const char* SpriteShapeName(SpriteShape shape) {
    static constexpr std::array<const char*, 15> kNames = {
        "panel",  "disc",  "ring",   "bar",  "arrow",   "coin",    "joystickBase", "joystickHandle",
        "tomato", "apple", "carrot", "corn", "pumpkin", "cabbage", "unknown"};
    const auto i = static_cast<size_t>(shape);
    return i < kNames.size() ? kNames[i] : "unknown";
}

}  // namespace render
