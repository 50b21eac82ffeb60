/*
 * Starts a world from a content folder, once with the shipped content and once with a path that
 * does not exist, and compares the start result, the error text and what is ready afterwards. Each
 * case has its own save folder and world, so nothing carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "StartGame.h"
#include "engine/core/Persistence.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/Input.h"
#include "tests/common/TempDir.h"

TEST(StartWorld, BringsUpTheShippedStoreAsTheProgramDoesAndNamesWhatFailed) {
    struct Case {
        const char* what;
        std::string content;
        farm::StartResult want;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"the shipped content", FARM_CONTENT, farm::StartResult::Started, ""},
        {"a content folder that is not there", std::string(FARM_CONTENT) + "/no-such-folder",
         farm::StartResult::ContentFailed, "no-such-folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        engine::World world;
        farm::StartOptions start;
        start.saveDir = dir.path;
        start.fresh = true;
        start.contentDir = c.content;
        start.screenWidth = 720;
        start.screenHeight = 1280;
        std::string error;
        EXPECT_EQ(farm::StartWorld(world, start, nullptr, &error), c.want);
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
        // Checked before the early continue because the save must be open even when the content
        // fails; the mesh, screen size and player are expected only after a full start.
        EXPECT_TRUE(world.Service<engine::Persistence>().IsOpen());
        if (c.want != farm::StartResult::Started) continue;
        EXPECT_TRUE(world.Service<engine::NavService>().HasMesh());
        EXPECT_EQ(world.Service<engine::Input>().ScreenSize(), glm::vec2(720, 1280));
        EXPECT_NE(world.FindByPath("Player"), nullptr);
    }
}
