#include "StartGame.h"

#include "GameTypes.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/services/Input.h"
#include "engine/services/Notices.h"

namespace farm {

StartResult StartWorld(engine::World& world, const StartOptions& options, std::string* notice, std::string* error) {
    RegisterGameTypes();
    std::string ignored;
    if (!notice) notice = &ignored;
    if (!error) error = &ignored;
    auto& persistence = world.Service<engine::Persistence>();
    if (options.programServices && !persistence.notify) {
        // What the player should know about his save (moved aside, not being kept, repaired)
        // is a notice, shown and listed in the dump, from the first open on.
        persistence.notify = [&world](const std::string& id, const std::string& text) {
            if (text.empty())
                world.Service<engine::Notices>().Dismiss(id);
            else
                world.Service<engine::Notices>().Post(id, text);
        };
    }
    if (!persistence.Open(options.saveDir, options.fresh, notice)) {
        *error = *notice;
        return StartResult::SaveFailed;
    }
    if (options.programServices) {
        // Services that react to scene loads must exist before the first one.
        world.Service<engine::NavService>();
        world.Service<engine::PhysicsService>();
        world.Service<engine::TweenService>();
        world.Service<engine::Analytics>().SetOutputDir(options.saveDir);
        world.Service<engine::Audio>().UseSettings(&world.Service<engine::Persistence>().db());
        world.Service<engine::Input>().SetScreenSize(options.screenWidth, options.screenHeight);
    }
    if (!world.Service<engine::Content>().LoadFolder(options.contentDir, error) || !world.LoadSceneNow(0, error))
        return StartResult::ContentFailed;
    return StartResult::Started;
}

}  // namespace farm
