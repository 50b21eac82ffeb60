// The bot's view of the store keeps the stations it found between looks: each look must
// still see stations that came, went or moved in the hierarchy since the last one.
#include <gtest/gtest.h>

#include <vector>

#include "app/BotStoreView.h"
#include "engine/core/World.h"

#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Gameplay/Trashcan.h"

using app::bot::Register;
using app::bot::StoreView;

namespace {

// Registers and a trash can woken but never started: the view reads only what they are.
struct Store {
    engine::World w;
    engine::GameObject* front = w.CreateObject("Front");
    engine::GameObject* back = w.CreateObject("Back");
    StoreView view{w};

    const Register* AddRegister(engine::GameObject* parent) {
        return w.CreateObject("Register", parent)->AddComponent<Register>();
    }
    std::vector<const Register*> Look() {
        view.Refresh();
        return view.Registers();
    }
};

using Registers = std::vector<const Register*>;

}  // namespace

TEST(StoreView, EachLookSeesStationsThatCameWentOrMoved) {
    Store s;
    const Register* a = s.AddRegister(s.front);
    const Register* b = s.AddRegister(s.back);
    EXPECT_EQ(s.Look(), (Registers{a, b}));
    EXPECT_EQ(s.view.Trash(), nullptr);

    // Things that are no stations come and go in between.
    s.w.CreateObject("Customer", s.front)->SetParent(s.back);
    EXPECT_EQ(s.Look(), (Registers{a, b}));

    const Register* c = s.AddRegister(s.front);
    EXPECT_EQ(s.Look(), (Registers{a, c, b}));

    // Moving a register's tree changes the store's order.
    s.front->SetParent(s.back);
    EXPECT_EQ(s.Look(), (Registers{b, a, c}));

    const auto* can = s.w.CreateObject("Can", s.back)->AddComponent<farm::_01_Scripts::Gameplay::Trashcan>();
    s.view.Refresh();
    EXPECT_EQ(s.view.Trash(), can);

    // Out of play between looks: gone at once, back once active again.
    s.w.Destroy(b->gameObject());
    c->gameObject()->SetActive(false);
    EXPECT_EQ(s.view.Registers(), (Registers{a}));
    c->gameObject()->SetActive(true);
    EXPECT_EQ(s.view.Registers(), (Registers{a, c}));
    s.w.Frame(0);
    EXPECT_EQ(s.Look(), (Registers{a, c}));
}
