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

namespace farm {

StartResult StartWorld(engine::World& world, const StartOptions& options, std::string* notice, std::string* error) {
    RegisterGameTypes();
    std::string ignored;
    if (!notice) notice = &ignored;
    if (!error) error = &ignored;
    if (!world.Service<engine::Persistence>().Open(options.saveDir, options.fresh, notice)) {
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
