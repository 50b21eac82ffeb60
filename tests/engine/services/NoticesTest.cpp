/*
 * Checks the list of notices shown to the player. Post adds a notice or replaces the one with the
 * same id, and passes it to the sink only when something changed; Dismiss takes it out again.
 * DumpServices exposes the remaining texts.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/Notices.h"
#include "engine/services/ServiceTypes.h"

using namespace engine;

TEST(Notices, SameIdReplacesInPlaceAndDismissRemoves) {
    World w;
    Notices& n = w.Service<Notices>();
    std::vector<std::string> printed;
    n.SetSink([&](const Notice& x) { printed.push_back(x.id + ":" + x.text); });

    n.Post("save", "progress is not being saved");
    n.Post("repair", "the save was repaired");
    n.Post("save", "progress is not being saved");  // the same again: nothing new to say
    n.Post("save", "the save is read-only");
    // Four posts leave two notices and three sink calls: the identical repeat of "save" is
    // dropped, and the later text overwrites the first.
    ASSERT_EQ(n.Active().size(), 2u);
    EXPECT_EQ(n.Active()[0].id, "save") << "a replaced notice keeps its place";
    EXPECT_EQ(n.Active()[0].text, "the save is read-only");
    EXPECT_EQ(printed, (std::vector<std::string>{"save:progress is not being saved", "repair:the save was repaired",
                                                 "save:the save is read-only"}));

    EXPECT_TRUE(n.Dismiss("save"));
    // A second dismissal finds nothing and says so by returning false.
    EXPECT_FALSE(n.Dismiss("save"));
    EXPECT_FALSE(n.Has("save"));
    EXPECT_EQ(n.Texts(), nlohmann::json::array({"the save was repaired"}));
}

TEST(Notices, StateDumpListsTextsAndIsPresentWithoutAny) {
    World w;
    EXPECT_EQ(DumpServices(w)["notices"], nlohmann::json::array()) << "the key is there before any notice";
    w.Service<Notices>().Post("a", "one");
    w.Service<Notices>().Post("b", "two");
    EXPECT_EQ(DumpServices(w)["notices"], nlohmann::json::array({"one", "two"}));
}

TEST(Notices, ASinkThatPostsAgainIsSafe) {
    World w;
    Notices& n = w.Service<Notices>();
    n.SetSink([&](const Notice& x) {
        // The check on the id ends the recursion, since the nested Post calls this sink again.
        if (x.id == "first") n.Post("second", "follows");
    });
    n.Post("first", "leads");
    // The order shows that the outer notice was stored before the sink ran.
    EXPECT_EQ(n.Texts(), nlohmann::json::array({"leads", "follows"}));
}
