// Value labels and the carry-limit sign.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Ui/MaxCarryBoard.h"
#include "_01_Scripts/Ui/WriteUISimple.h"

using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Ui::MaxCarryBoard;
using farm::_01_Scripts::Ui::WriteUISimple;

namespace {

// Searches every entry the log holds for a warning containing the text, so neither its position
// nor the number of matches matters.
bool HasWarningContaining(const std::string& text) {
    for (const auto& e : engine::Log::Get().Entries())
        if (e.level == engine::LogEntry::Level::Warning && e.message.find(text) != std::string::npos) return true;
    return false;
}

// A money value and a label object; Label() builds and wakes one WriteUISimple on it.
struct LabelScene {
    engine::World world;
    // Created through the world's assets; this struct keeps a plain pointer and does not delete
    // it.
    IntValue* money;

    LabelScene() {
        money = world.assets().Create<IntValue>("Money");
        world.assets().Use(money);
    }

    // The tests fill this with designated initializers, which must follow declaration order, so
    // moving a field can stop them compiling.
    struct Config {
        std::string prefix{}, suffix{};
        bool allowBellowZero = false, readOnlyOnStart = false, useScriptableValue = true;
        int valueOffset = 0;
        bool withLabel = true;
        bool withValue = true;
    };

    // The object is created quietly and woken last, because the label writes its text when enabled
    // and needs its settings by then.
    WriteUISimple* Label(const Config& c) {
        engine::GameObject* o = world.CreateObjectQuiet("MoneyLabel");
        // The marker text lets a test tell a label that was never written from one that was
        // written with some value.
        if (c.withLabel) o->AddComponent<engine::TextLabel>()->SetText("untouched");
        auto* w = o->AddComponent<WriteUISimple>();
        w->prefix = c.prefix;
        w->suffix = c.suffix;
        w->allowBellowZero = c.allowBellowZero;
        w->readOnlyOnStart = c.readOnlyOnStart;
        w->useScriptableValue = c.useScriptableValue;
        w->valueOffset = c.valueOffset;
        w->valueToUse = c.withValue ? money : nullptr;
        world.Wake(o);
        return w;
    }
    // Needs a label built with withLabel on, since the TextLabel is used without a null check.
    static std::string Text(const WriteUISimple* w) { return w->GetComponent<engine::TextLabel>()->Text(); }
};

}  // namespace

TEST(WriteUISimple, WritesPrefixNumberSuffixWhenEnabled) {
    struct Case {
        int value;
        LabelScene::Config config;
        std::string expected;
    };
    // With value -1 and offset 3 the sum 2 is shown; flooring first would give 3. In the last case
    // 2147483000 + 1000 passes the int maximum, so the text stops at 2147483647.
    const Case cases[] = {
        {1250, {}, "1250"},
        {1250, {.valueOffset = 1}, "1251"},
        {-5, {.prefix = "$", .suffix = " left"}, "$0 left"},
        {-5, {.prefix = "$", .suffix = " left", .allowBellowZero = true}, "$-5 left"},
        {-5, {.allowBellowZero = false, .valueOffset = 5}, "0"},
        {-1, {.allowBellowZero = false, .valueOffset = 3}, "2"},
        {0, {.prefix = "Lv "}, "Lv 0"},
        // The offset is added before the floor at zero, and a huge one saturates.
        {2147483000, {.allowBellowZero = true, .valueOffset = 1000}, "2147483647"},
    };
    for (const Case& c : cases) {
        LabelScene s;
        // Set before the label exists, so the text checked is the one written on enabling and not
        // a reaction to a change.
        s.money->Value = c.value;
        WriteUISimple* label = s.Label(c.config);
        EXPECT_EQ(LabelScene::Text(label), c.expected) << "value " << c.value << " offset " << c.config.valueOffset;
    }
}

TEST(WriteUISimple, FollowsItsValueAndReadsItAgainOnEachChange) {
    LabelScene s;
    s.money->Value = 10;
    WriteUISimple* label = s.Label({.prefix = "$", .valueOffset = 2});
    EXPECT_EQ(LabelScene::Text(label), "$12");

    s.money->SetMyValue(40);
    EXPECT_EQ(LabelScene::Text(label), "$42");
    // 40 - 100 leaves -60 in the asset, and with the offset -58, shown as 0. Had the asset itself
    // stopped at zero, the label would read $2.
    s.money->SubtractAmount(100);
    EXPECT_EQ(LabelScene::Text(label), "$0");

    // The event's argument is not what is shown; the asset's value is.
    s.money->Value = 7;
    // The asset holds 7 and the event says 999, so the two sources disagree: 7 + 2 gives $9, where
    // the argument would give $1001.
    s.money->MyValueChanged.Invoke(999);
    EXPECT_EQ(LabelScene::Text(label), "$9");
}

TEST(WriteUISimple, ReadOnlyOrUnfollowedLabelsOnlyChangeWhenEnabledAgain) {
    for (const LabelScene::Config& config :
         {LabelScene::Config{.readOnlyOnStart = true}, LabelScene::Config{.useScriptableValue = false}}) {
        LabelScene s;
        s.money->Value = 3;
        WriteUISimple* label = s.Label(config);
        EXPECT_EQ(LabelScene::Text(label), "3");
        s.money->SetMyValue(8);
        EXPECT_EQ(LabelScene::Text(label), "3");
        // Such a label does not just ignore the event, it never subscribes to it.
        EXPECT_FALSE(s.money->MyValueChanged.HasHandlers());

        // Enabling writes the text afresh even for these labels, so the 8 missed above appears
        // now.
        label->SetEnabled(false);
        label->SetEnabled(true);
        EXPECT_EQ(LabelScene::Text(label), "8");
    }
}

TEST(WriteUISimple, StopsFollowingWhenDisabledAndForgetsTheValueWhenDestroyed) {
    LabelScene s;
    WriteUISimple* label = s.Label({});
    label->SetEnabled(false);
    s.money->SetMyValue(5);
    // Still the 0 written on waking; the 5 is picked up on enabling, without another change event.
    EXPECT_EQ(LabelScene::Text(label), "0");
    label->SetEnabled(true);
    EXPECT_EQ(LabelScene::Text(label), "5");
    // Enabling twice must not subscribe twice.
    EXPECT_EQ(s.money->MyValueChanged.Count(), 1u);

    s.world.Destroy(label->gameObject());
    // The handler is checked only after a frame has run, so that the requested destruction can
    // complete.
    s.world.Frame(engine::World::kHeadlessFrame);
    EXPECT_FALSE(s.money->MyValueChanged.HasHandlers());
    s.money->SetMyValue(6);  // must not reach the destroyed label
}

TEST(WriteUISimple, MissingLabelOrValueLeavesThingsAlone) {
    LabelScene s;
    s.money->Value = 4;
    WriteUISimple* noLabel = s.Label({.withLabel = false});
    s.money->SetMyValue(5);  // nothing to write into; no crash
    EXPECT_EQ(noLabel->GetComponent<engine::TextLabel>(), nullptr);

    // Without a value the label's old text is kept, and a warning is logged instead of a number
    // being written.
    WriteUISimple* noValue = s.Label({.withValue = false});
    EXPECT_EQ(LabelScene::Text(noValue), "untouched");
    EXPECT_TRUE(HasWarningContaining("WriteUISimple has no valueToUse"));
}

namespace {

// A carrier of capacity 2 with the sign over it.
struct BoardScene {
    engine::World world;
    IntValue* capacity;
    ItemCarrier* carrier;
    engine::GameObject* sign;
    MaxCarryBoard* board;

    explicit BoardScene(bool signStartsActive = false) {
        capacity = world.assets().Create<IntValue>("Capacity");
        // Only the default is set, and before the carrier wakes, so the limit of 2 is ready when
        // the carrier needs it.
        capacity->defaultValue = 2;
        world.assets().Use(capacity);

        engine::GameObject* player = world.CreateObjectQuiet("Player");
        carrier = player->AddComponent<ItemCarrier>();
        carrier->maxCarryingCapacity = capacity;
        carrier->itemsParent = &player->transform();
        sign = world.CreateObjectQuiet("MaxSign", player);
        sign->SetActive(signStartsActive);
        board = player->AddComponent<MaxCarryBoard>();
        // Wired before waking, because the board looks for its carrier then and warns if there is
        // none.
        board->itemCarrier = carrier;
        board->maxBoardHolder = sign;
        world.Wake(player);
    }
};

}  // namespace

TEST(MaxCarryBoard, ShowsExactlyWhileTheStackIsFull) {
    BoardScene s;
    EXPECT_FALSE(s.sign->activeSelf());
    s.carrier->IncreaseAmountOfCarryingItems(1);
    EXPECT_FALSE(s.sign->activeSelf());
    s.carrier->IncreaseAmountOfCarryingItems(1);  // the last free slot is taken
    EXPECT_TRUE(s.sign->activeSelf());
    // Two items against a limit of 5 leave three free slots. The change travels from the capacity
    // asset through the carrier to the board.
    s.capacity->SetMyValue(5);  // an upgrade frees room
    EXPECT_FALSE(s.sign->activeSelf());

    // Free-slot counts straight from the carrier: 1 -> 0 shows, back to 1 hides, below 0 hides.
    const std::pair<int, bool> steps[] = {{1, false}, {0, true}, {1, false}, {0, true}, {-1, false}};
    // Sets the count directly, without touching the stack. The sign needs exactly 0, so -1 hides
    // it.
    for (const auto& [slots, shown] : steps) {
        s.carrier->SetFreeCarryingSlots(slots);
        EXPECT_EQ(s.sign->activeSelf(), shown) << "free slots " << slots;
    }
}

TEST(MaxCarryBoard, KeepsItsSceneStateUntilTheFirstChangeAndIgnoresChangesWhileDisabled) {
    BoardScene s(/*signStartsActive=*/true);
    EXPECT_TRUE(s.sign->activeSelf());  // not set when enabled
    // Free slots go from 2 to 1, and this first notification is what hides the sign.
    s.carrier->IncreaseAmountOfCarryingItems(1);
    EXPECT_FALSE(s.sign->activeSelf());

    s.board->SetEnabled(false);
    // This fills the stack while the board is not listening. Enabling it does not read the current
    // count, so the sign stays hidden although no slot is free.
    s.carrier->IncreaseAmountOfCarryingItems(1);
    EXPECT_FALSE(s.sign->activeSelf());
    s.board->SetEnabled(true);
    EXPECT_FALSE(s.sign->activeSelf());
    // The count was already 0, so this also shows that setting the same number notifies the board
    // again.
    s.carrier->SetFreeCarryingSlots(0);
    EXPECT_TRUE(s.sign->activeSelf());
    EXPECT_EQ(s.carrier->FreeCarryingSlotsValueChanged.Count(), 1u);

    // Only the board is destroyed; the carrier lives on, so its event can still be inspected.
    s.world.Destroy(s.board);
    s.world.Frame(engine::World::kHeadlessFrame);
    EXPECT_FALSE(s.carrier->FreeCarryingSlotsValueChanged.HasHandlers());
}

TEST(MaxCarryBoard, WithoutACarrierItWarnsAndWithoutASignItDoesNothing) {
    engine::World world;
    engine::GameObject* o = world.CreateObjectQuiet("Board");
    o->AddComponent<MaxCarryBoard>();
    world.Wake(o);
    EXPECT_TRUE(HasWarningContaining("MaxCarryBoard has no itemCarrier"));

    BoardScene s;
    // Cleared after waking, so the board is subscribed and does receive the change below.
    s.board->maxBoardHolder = nullptr;
    s.carrier->SetFreeCarryingSlots(0);  // no sign to show; no crash
    EXPECT_FALSE(s.sign->activeSelf());
}
