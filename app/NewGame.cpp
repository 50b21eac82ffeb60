#include "app/NewGame.h"

#include <optional>

#include "app/Options.h"
#include "engine/core/Persistence.h"
#include "engine/services/Audio.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/DataCenter.h"
#include "_01_Scripts/GameDataSystemScripts/FloatValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

namespace app {

const std::vector<std::string>& PlayerSettingNames() {
    static const std::vector<std::string> names = {"HapticOn",    "SoundOn",     "MusicOn",      "EffectsOn",
                                                   "SoundVolume", "MusicVolume", "EffectsVolume"};
    return names;
}

bool StartNewGame(engine::World& world, const std::string& dir, std::string* notice) {
    using namespace farm::_01_Scripts::GameDataSystemScripts;
    auto& persistence = world.Service<engine::Persistence>();
    struct Kept {
        std::string name;
        enum class Kind { Bool, Int, Float } kind;
        int i = 0;
        float f = 0;
    };
    std::vector<Kept> kept;
    // The values as the player has them now: saved, or still at their defaults.
    for (const std::string& name : PlayerSettingNames()) {
        if (auto* b = world.assets().Find<BoolValue>(name))
            kept.push_back({name, Kept::Kind::Bool, b->Value ? 1 : 0, 0});
        else if (auto* v = world.assets().Find<IntValue>(name))
            kept.push_back({name, Kept::Kind::Int, v->Value, 0});
        else if (auto* fv = world.assets().Find<FloatValue>(name))
            kept.push_back({name, Kept::Kind::Float, 0, fv->Value});
    }
    engine::Audio* audio = world.FindService<engine::Audio>();
    const engine::AudioSettings sound = audio ? audio->settings() : engine::AudioSettings{};
    persistence.CommitNow();
    if (!persistence.Open(dir, true, notice)) return false;
    engine::SaveDatabase& db = persistence.db();
    if (audio) {  // the sound settings live in the settings store: written into the new one
        audio->UseSettings(&db);
        audio->SetEffectsOn(sound.effectsOn);
        audio->SetEffectsVolume(sound.effectsVolume);
        audio->SetMusicOn(sound.musicOn);
        audio->SetMusicVolume(sound.musicVolume);
    }
    for (const Kept& k : kept) switch (k.kind) {
            case Kept::Kind::Bool:
                db.SaveBool(k.name, k.i != 0);
                break;
            case Kept::Kind::Int:
                db.SaveInt(k.name, k.i);
                break;
            case Kept::Kind::Float:
                db.SetFloat(k.name, k.f);
                break;
        }
    // A first start would clear the settings store just written; the new save is a started
    // one with nothing in it yet, which the game fills with every default as on a first run.
    db.SetInt(DataCenter::kFreshBuildKey, 1);
    db.FlushSettings();
    persistence.CommitNow();
    return true;
}

std::vector<std::string> RestartArguments(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && args[i] == "--fresh") continue;
        out.push_back(args[i]);
        if (i > 0 && i + 1 < args.size() && OptionTakesValue(args[i])) out.push_back(args[++i]);
    }
    return out;
}

}  // namespace app
