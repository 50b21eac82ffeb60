#include "app/Bot.h"
#include "app/Steering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Input.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Collectables/CollectableTree.h"
#include "_01_Scripts/Collectables/GatheringChecker.h"
#include "_01_Scripts/Deck/DeckDelivery.h"
#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/Deck/MerchantShip.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Cart.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Trashcan.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"
#include "_01_Scripts/Input/JoystickController.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"

namespace app {

namespace {

using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::Collectables::CollectableTree;
using farm::_01_Scripts::Collectables::GatheringChecker;
using farm::_01_Scripts::Deck::DeckDelivery;
using farm::_01_Scripts::Deck::DeckPlacingZone;
using farm::_01_Scripts::Deck::MerchantShip;
using farm::_01_Scripts::Fields::Field;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::GroceryPlace;
using farm::_01_Scripts::Gameplay::GroundUnlockerItem;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Gameplay::MoneyStack;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::Register;
using farm::_01_Scripts::Gameplay::SprayerSpot;
using farm::_01_Scripts::Gameplay::Trashcan;
using farm::_01_Scripts::Gameplay::UpgradeZone;
using farm::_01_Scripts::Input::JoystickController;
using farm::_01_Scripts::Managers::CustomerGroceryFinder;

constexpr float kInf = std::numeric_limits<float>::infinity();

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }
float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a) - Flat(b)); }

bool Live(const engine::Component* c) {
    if (!c) return false;
    const engine::GameObject* o = c->gameObject();
    return o && !o->IsDestroying() && o->activeInHierarchy();
}

/// The components of a list that are in play now (their object active and not going away).
template <class T>
std::vector<T*> Alive(const std::vector<engine::Ref<T>>& refs) {
    std::vector<T*> out;
    out.reserve(refs.size());
    for (const auto& r : refs)
        if (T* c = r.Get(); Live(c)) out.push_back(c);
    return out;
}

/// A box on the ground plane (the footprint of a collider, surface or obstacle).
struct Footprint {
    glm::vec2 centre{0}, half{0}, axisX{1, 0}, axisZ{0, 1};
    float yMin = 0, yMax = 0;
    bool Contains(glm::vec2 p, float margin = 0) const {
        const glm::vec2 d = p - centre;
        return std::abs(glm::dot(d, axisX)) <= half.x + margin && std::abs(glm::dot(d, axisZ)) <= half.y + margin;
    }
};

Footprint FootprintOf(const engine::Transform& t, glm::vec3 size, glm::vec3 center) {
    Footprint f;
    const glm::vec3 c = t.TransformPoint(center);
    const glm::vec3 half = glm::abs(size * t.lossyScale()) * 0.5f;
    const glm::quat r = t.rotation();
    glm::vec3 ax = r * glm::vec3(1, 0, 0), az = r * glm::vec3(0, 0, 1);
    f.centre = Flat(c);
    f.half = {half.x, half.z};
    if (glm::length(Flat(ax)) > 1e-4f) f.axisX = glm::normalize(Flat(ax));
    if (glm::length(Flat(az)) > 1e-4f) f.axisZ = glm::normalize(Flat(az));
    f.yMin = c.y - half.y;
    f.yMax = c.y + half.y;
    return f;
}

/// The footprint of the first box collider on the object or below it, if any.
bool ColliderFootprint(engine::GameObject* o, Footprint& out) {
    if (!o) return false;
    auto* box = o->GetComponentInChildren<engine::BoxCollider>(true);
    if (!box) return false;
    out = FootprintOf(box->transform(), box->size, box->center);
    return true;
}

// ---- the ground as the player can walk it ----------------------------------------------

/// A grid over the walkable ground: which cells the player fits in, and A* across them.
class WalkGrid {
public:
    static constexpr float kCell = 0.25f;
    static constexpr float kMargin = 0.5f;  // the player's radius and a little room

    bool Built() const { return w_ > 0; }

    void Build(engine::World& world) {
        std::vector<Footprint> ground, obstacles;
        world.ForEachObject([&](engine::GameObject& o) {
            if (o.IsDestroying()) return;
            if (auto* s = o.GetComponent<engine::NavSurface>())
                ground.push_back(FootprintOf(o.transform(), s->size, s->center));
            if (auto* s = o.GetComponent<engine::NavObstacle>()) {
                Footprint f = FootprintOf(o.transform(), s->size, s->center);
                if (f.yMin < 1.5f && f.yMax > 0.05f) obstacles.push_back(f);
            }
        });
        if (ground.empty()) return;
        glm::vec2 lo(kInf), hi(-kInf);
        for (const Footprint& g : ground) {
            const float r = glm::length(g.half);
            lo = glm::min(lo, g.centre - r);
            hi = glm::max(hi, g.centre + r);
        }
        origin_ = lo;
        w_ = static_cast<int>(std::ceil((hi.x - lo.x) / kCell));
        h_ = static_cast<int>(std::ceil((hi.y - lo.y) / kCell));
        blocked_.assign(static_cast<size_t>(w_) * h_, 1);
        for (int z = 0; z < h_; ++z)
            for (int x = 0; x < w_; ++x) {
                const glm::vec2 p = CentreOf(x, z);
                bool ok = false;
                for (const Footprint& g : ground)
                    if (g.Contains(p, -kMargin)) ok = true;
                for (const Footprint& ob : obstacles)
                    if (ok && ob.Contains(p, kMargin)) ok = false;
                blocked_[Index(x, z)] = ok ? 0 : 1;
            }
        // The navigation mesh the player slides along has the last word, one cell to spare:
        // a walk grazing its edges can catch on a corner.
        const auto* nav = world.FindService<engine::NavService>();
        if (!nav || !nav->HasMesh()) return;
        std::vector<uint8_t> onMesh(blocked_.size(), 0);
        for (int z = 0; z < h_; ++z)
            for (int x = 0; x < w_; ++x) {
                const glm::vec2 p = CentreOf(x, z);
                glm::vec3 hit;
                onMesh[Index(x, z)] =
                    nav->SamplePosition({p.x, 0, p.y}, 0.2f, &hit) && glm::length(Flat(hit) - p) < 0.05f;
            }
        for (int z = 0; z < h_; ++z)
            for (int x = 0; x < w_; ++x) {
                bool ok = onMesh[Index(x, z)];
                for (int dz = -1; dz <= 1 && ok; ++dz)
                    for (int dx = -1; dx <= 1 && ok; ++dx) {
                        const int nx = x + dx, nz = z + dz;
                        ok = nx >= 0 && nz >= 0 && nx < w_ && nz < h_ && onMesh[Index(nx, nz)];
                    }
                if (!ok) blocked_[Index(x, z)] = 1;
            }
    }

    /// Cost multipliers for the coming search: 1 everywhere, `slow` inside slow areas,
    /// `avoid` inside areas the walk should not cross unless it must.
    void SetCosts(const std::vector<std::pair<Footprint, float>>& areas) {
        cost_.assign(blocked_.size(), 1.0f);
        for (const auto& [f, c] : areas) {
            const glm::ivec2 a = CellOf(f.centre - glm::vec2(glm::length(f.half))),
                             b = CellOf(f.centre + glm::vec2(glm::length(f.half)));
            for (int z = std::max(a.y, 0); z <= std::min(b.y, h_ - 1); ++z)
                for (int x = std::max(a.x, 0); x <= std::min(b.x, w_ - 1); ++x)
                    if (f.Contains(CentreOf(x, z), 0.3f)) cost_[Index(x, z)] = std::max(cost_[Index(x, z)], c);
        }
    }

    /// A walk from `from` to `to` as a few straight legs; false when there is none.
    bool FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& out) {
        out.clear();
        if (!Built()) return false;
        const int s = NearestFree(CellOf(Flat(from)));
        const int g = NearestFree(CellOf(Flat(to)));
        if (s < 0 || g < 0) return false;
        const size_t n = blocked_.size();
        if (cost_.size() != n) cost_.assign(n, 1.0f);
        gScore_.assign(n, kInf);
        parent_.assign(n, -1);
        closed_.assign(n, 0);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        gScore_[s] = 0;
        open.push({Heuristic(s, g), s});
        static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        static const int dz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        bool found = false;
        while (!open.empty()) {
            const int c = open.top().second;
            open.pop();
            if (closed_[c]) continue;
            if (c == g) {
                found = true;
                break;
            }
            closed_[c] = 1;
            const int cx = c % w_, cz = c / w_;
            for (int k = 0; k < 8; ++k) {
                const int nx = cx + dx[k], nz = cz + dz[k];
                if (nx < 0 || nz < 0 || nx >= w_ || nz >= h_) continue;
                const int ni = Index(nx, nz);
                if (blocked_[ni] || closed_[ni]) continue;
                if (k >= 4 && (blocked_[Index(cx + dx[k], cz)] || blocked_[Index(cx, cz + dz[k])])) continue;
                const float step = (k >= 4 ? 1.41421356f : 1.0f) * 0.5f * (cost_[c] + cost_[ni]);
                const float tentative = gScore_[c] + step;
                if (tentative < gScore_[ni]) {
                    gScore_[ni] = tentative;
                    parent_[ni] = c;
                    open.push({tentative + Heuristic(ni, g), ni});
                }
            }
        }
        if (!found) return false;
        std::vector<glm::vec2> cells;
        for (int c = g; c != -1; c = parent_[c]) cells.push_back(CentreOf(c % w_, c / w_));
        std::reverse(cells.begin(), cells.end());
        // End exactly where asked, even a little inside the ground's margin: the ground slides
        // the player along its edge as close as it can get.
        cells.front() = Flat(from);
        cells.back() = Flat(to);
        // Straighten: from each corner go as far along the path as the ground stays clear.
        std::vector<glm::vec2> legs{cells.front()};
        size_t i = 0;
        while (i + 1 < cells.size()) {
            size_t j = i + 1;
            while (j + 1 < cells.size() && Clear(cells[i], cells[j + 1])) ++j;
            legs.push_back(cells[j]);
            i = j;
        }
        for (size_t k = 1; k < legs.size(); ++k) out.push_back({legs[k].x, 0, legs[k].y});
        return true;
    }

    bool Walkable(glm::vec3 p) const {
        const glm::ivec2 c = CellOf(Flat(p));
        return InGrid(c) && !blocked_[Index(c.x, c.y)];
    }

private:
    int Index(int x, int z) const { return z * w_ + x; }
    bool InGrid(glm::ivec2 c) const { return c.x >= 0 && c.y >= 0 && c.x < w_ && c.y < h_; }
    glm::vec2 CentreOf(int x, int z) const { return origin_ + glm::vec2((x + 0.5f) * kCell, (z + 0.5f) * kCell); }
    glm::ivec2 CellOf(glm::vec2 p) const {
        return {static_cast<int>(std::floor((p.x - origin_.x) / kCell)),
                static_cast<int>(std::floor((p.y - origin_.y) / kCell))};
    }
    float Heuristic(int a, int b) const {
        const float ddx = std::abs(static_cast<float>(a % w_ - b % w_)),
                    ddz = std::abs(static_cast<float>(a / w_ - b / w_));
        return (std::max(ddx, ddz) + 0.41421356f * std::min(ddx, ddz));
    }
    int NearestFree(glm::ivec2 c) const {
        for (int r = 0; r < 24; ++r)
            for (int z = c.y - r; z <= c.y + r; ++z)
                for (int x = c.x - r; x <= c.x + r; ++x) {
                    if (std::max(std::abs(x - c.x), std::abs(z - c.y)) != r) continue;
                    if (InGrid({x, z}) && !blocked_[Index(x, z)]) return Index(x, z);
                }
        return -1;
    }
    bool Clear(glm::vec2 a, glm::vec2 b) const {
        const float len = glm::length(b - a);
        const int steps = std::max(1, static_cast<int>(len / 0.1f));
        for (int k = 0; k <= steps; ++k) {
            const glm::ivec2 c = CellOf(a + (b - a) * (static_cast<float>(k) / steps));
            if (!InGrid(c)) return false;
            const int i = Index(c.x, c.y);
            if (blocked_[i] || cost_[i] > 4.0f) return false;
        }
        return true;
    }

    glm::vec2 origin_{0};
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> blocked_;
    std::vector<float> cost_, gScore_;
    std::vector<int> parent_;
    std::vector<uint8_t> closed_;
};

}  // namespace

// ---- the bot ---------------------------------------------------------------------------

struct Bot::Impl {
    explicit Impl(engine::World& w) : world(w) {}

    enum class Job {
        None,
        Idle,
        BuyTile,
        BuyUpgrade,
        PayItems,
        ManRegister,
        Collect,
        Stock,
        Harvest,
        Gather,
        Trash,
        Deliver,
        FetchSprayer,
        Cure,
        ReturnSprayer
    };
    static const char* JobName(Job j) {
        switch (j) {
            case Job::None:
                return "none";
            case Job::Idle:
                return "wait";
            case Job::BuyTile:
                return "buy";
            case Job::BuyUpgrade:
                return "upgrade";
            case Job::PayItems:
                return "pay items to";
            case Job::ManRegister:
                return "man";
            case Job::Collect:
                return "collect";
            case Job::Stock:
                return "stock";
            case Job::Harvest:
                return "harvest";
            case Job::Gather:
                return "gather";
            case Job::Trash:
                return "trash at";
            case Job::Deliver:
                return "deliver to";
            case Job::FetchSprayer:
                return "fetch the sprayer at";
            case Job::Cure:
                return "cure";
            case Job::ReturnSprayer:
                return "return the sprayer to";
        }
        return "?";
    }

    /// What the bot is after now.
    struct Goal {
        Job job = Job::None;
        int priority = 99;
        engine::Ref<engine::GameObject> target;
        glm::vec3 stand{0};               // where to stand (or the first point of a loop)
        float tolerance = 0.35f;          // metres
        std::vector<glm::vec3> approach;  // points to pass just before `stand`
        ItemType* kind = nullptr;
        double started = 0, arrivedAt = -1, lastChange = 0;
        long long signature = 0;
        int startCarried = 0;
        std::string Describe() const {
            std::string s = JobName(job);
            if (engine::GameObject* o = target.Get()) {
                s += ' ';
                s += o->Path();
            }
            return s;
        }
    };

    /// A harvest in progress: the kind collected and how many to carry before stocking.
    struct Load {
        enum class For { Shelf, Ship, Tile } purpose = For::Shelf;
        ItemType* kind = nullptr;
        int target = 0;
    };

    engine::World& world;
    WalkGrid grid;
    bool trace = false, traceWalks = false;

    // What the store holds, refreshed now and then (stations only appear, never move).
    double scannedAt = -1;
    engine::Ref<Player> player;
    engine::Ref<ItemCarrier> carrier;
    engine::Ref<JoystickController> joystick;
    engine::Ref<GatheringChecker> checker;
    std::vector<engine::Ref<GroceryPlace>> spots;
    std::vector<engine::Ref<GivingZone>> beds;
    std::vector<engine::Ref<Field>> fields;
    std::vector<engine::Ref<CollectableTree>> trees;
    std::vector<engine::Ref<Register>> registers;
    std::vector<engine::Ref<MoneyStack>> piles;
    std::vector<engine::Ref<GroundUnlockerMoney>> moneyTiles;
    std::vector<engine::Ref<GroundUnlockerItem>> itemTiles;
    std::vector<engine::Ref<UpgradeZone>> upgrades;
    engine::Ref<Trashcan> trash;
    engine::Ref<SprayerSpot> sprayerSpot;
    engine::Ref<MerchantShip> ship;
    engine::Ref<DeckDelivery> delivery;
    engine::Ref<CustomerGroceryFinder> finder;

    Goal goal;
    Load load, lastLoad;  // the harvest under way, and the one that filled our hands
    double decidedAt = -1;
    std::vector<std::pair<engine::Ref<engine::GameObject>, double>> shunned;  // targets that failed, until when

    // Walking through the pointer.
    std::vector<glm::vec3> path;
    size_t leg = 0;
    bool walking = false, tapPending = false, inputWasLocked = false;
    JoystickFinger finger{{0.5f, 0.35f}};
    double progressAt = 0;
    float bestDistance = kInf;
    int replans = 0;
    size_t loopIndex = 0;

    // ---- reading the store ---------------------------------------------------------------

    void Scan() {
        scannedAt = world.time();
        spots.clear();
        beds.clear();
        fields.clear();
        trees.clear();
        registers.clear();
        piles.clear();
        moneyTiles.clear();
        itemTiles.clear();
        upgrades.clear();
        world.ForEachObject([&](engine::GameObject& o) {
            if (o.IsDestroying()) return;
            if (auto* c = o.GetComponent<Player>()) {
                player = c;
                carrier = c->myItemCarrier.Get();
                joystick = c->myJoystickController.Get();
            }
            if (auto* c = o.GetComponent<GatheringChecker>()) checker = c;
            if (auto* c = o.GetComponent<GroceryPlace>()) spots.emplace_back(c);
            if (auto* c = o.GetComponent<GivingZone>()) beds.emplace_back(c);
            if (auto* c = o.GetComponent<Field>()) fields.emplace_back(c);
            if (auto* c = o.GetComponent<CollectableTree>()) trees.emplace_back(c);
            if (auto* c = o.GetComponent<Register>()) registers.emplace_back(c);
            if (auto* c = o.GetComponent<MoneyStack>()) piles.emplace_back(c);
            if (auto* c = o.GetComponent<GroundUnlockerMoney>()) moneyTiles.emplace_back(c);
            if (auto* c = o.GetComponent<GroundUnlockerItem>()) itemTiles.emplace_back(c);
            if (auto* c = o.GetComponent<UpgradeZone>()) upgrades.emplace_back(c);
            if (auto* c = o.GetComponent<Trashcan>()) trash = c;
            if (auto* c = o.GetComponent<SprayerSpot>()) sprayerSpot = c;
            if (auto* c = o.GetComponent<MerchantShip>()) ship = c;
            if (auto* c = o.GetComponent<DeckDelivery>()) delivery = c;
            if (auto* c = o.GetComponent<CustomerGroceryFinder>()) finder = c;
        });
        if (!grid.Built()) grid.Build(world);
    }

    glm::vec3 PlayerPos() const {
        const Player* p = player.Get();
        return p ? p->transform().position() : glm::vec3(0);
    }
    int Money() const {
        const Player* p = player.Get();
        const auto* money = p ? p->playerMoney : nullptr;
        return money ? money->Value : 0;
    }
    int Carried() const {
        const ItemCarrier* c = carrier.Get();
        return c ? c->AmountOfCarryingItems() : 0;
    }
    int FreeSlots() const {
        const ItemCarrier* c = carrier.Get();
        return c ? c->FreeCarryingSlots() : 0;
    }
    bool InputAllowed() const {
        const JoystickController* j = joystick.Get();
        const auto* allowed = j ? j->CanUseInput : nullptr;
        return !allowed || allowed->Value;
    }
    bool Spraying() const {
        Player* p = player.Get();
        return p && p->CanSpray();
    }
    bool Gathering() const {
        const GatheringChecker* c = checker.Get();
        return c && c->IsGathering();
    }
    /// Items in the carrier that have landed (the rest are still flying in).
    std::vector<Item*> CarriedItems() const {
        std::vector<Item*> items;
        if (const ItemCarrier* c = carrier.Get())
            for (const auto& r : c->carryingItems)
                if (Item* i = r.Get()) items.push_back(i);
        return items;
    }

    int CarriedOf(ItemType* kind) const {
        int n = 0;
        for (Item* i : CarriedItems()) n += i->myItemType == kind;
        return n;
    }
    std::vector<ItemType*> CarriedKinds() const {
        std::vector<ItemType*> kinds;
        for (Item* i : CarriedItems())
            if (i->myItemType && std::find(kinds.begin(), kinds.end(), i->myItemType) == kinds.end())
                kinds.push_back(i->myItemType);
        return kinds;
    }
    /// Items flying into the carrier that have not landed yet.
    int InFlight() const { return Carried() - static_cast<int>(CarriedItems().size()); }

    bool Shunned(engine::GameObject* o) const {
        for (const auto& [r, until] : shunned)
            if (r.Get() == o && world.time() < until) return true;
        return false;
    }
    void Shun(engine::GameObject* o, double seconds) {
        if (o) shunned.emplace_back(o, world.time() + seconds);
        std::erase_if(shunned, [&](const auto& s) { return !s.first || world.time() >= s.second; });
    }

    MoneyStack* PileOf(Register* r) const {
        MoneyStack* best = nullptr;
        float bestD = 5.0f;
        for (auto* p : Alive(piles))
            if (FlatDistance(p->transform().position(), r->transform().position()) < bestD) {
                best = p;
                bestD = FlatDistance(p->transform().position(), r->transform().position());
            }
        return best;
    }
    glm::vec3 PileStand(MoneyStack* p) const {
        Footprint f;
        if (ColliderFootprint(p->gameObject(), f)) return {f.centre.x, 0, f.centre.y};
        return p->transform().position();
    }
    glm::vec3 TileStand(engine::GameObject* tile) const {
        Footprint f;
        if (ColliderFootprint(tile, f)) return {f.centre.x, 0, f.centre.y};
        return tile->transform().position();
    }
    static int MoneyOn(const MoneyStack* p) { return p->MoneyOnPile(); }

    ItemType* KindOf(PlacingZone* shelf) const { return shelf ? shelf->GetAcceptableItemType() : nullptr; }

    /// Items the shelf's queue still needs, beyond what lies on the shelf.
    int ShelfDeficit(GroceryPlace* spot) const {
        PlacingZone* shelf = spot->myPlacingZone.Get();
        if (!shelf) return 0;
        int need = 0;
        for (const auto& c : spot->CustomersInQueue())
            if (Customer* cu = c.Get(); cu && !cu->IsTaskCompleted())
                if (const ItemCarrier* held = cu->myItemCarrier.Get())
                    need += std::max(0, cu->TaskNeedAmount() - held->AmountOfCarryingItems());
        if (CustomerGroceryFinder* f = finder.Get(); Live(f))
            for (const auto& c : f->customerWaitingList)
                if (Customer* cu = c.Get(); cu && cu->GetMyItemType() == KindOf(shelf)) need += 2;
        return need - shelf->OccupiedSlots();
    }

    bool HasSource(ItemType* kind) const {
        for (auto* b : Alive(beds))
            if (b->CanGiveItems() && b->GetSpawningItemType() == kind) return true;
        for (auto* t : Alive(trees))
            if (TreeYields(t) == kind) return true;
        return false;
    }
    /// What a tree's pieces turn into: the kind of the shelf that shows the same item.
    ItemType* TreeYields(CollectableTree* t) const {
        if (!t->toSpawnAfterCut) return nullptr;
        for (auto* s : Alive(spots))
            if (PlacingZone* shelf = s->myPlacingZone.Get(); shelf && shelf->acceptableItem == t->toSpawnAfterCut)
                return KindOf(shelf);
        return nullptr;
    }

    bool ShipWants(ItemType* kind, int* amount = nullptr) const {
        MerchantShip* s = ship.Get();
        if (!Live(s) || !Live(delivery.Get()) || !s->IsShipDocked() || !s->CanTakeItems()) return false;
        int n = 0;
        for (auto* z : Alive(s->placingZones))
            if (z->FreeSlots() > 0 && z->GetAcceptableItemType() == kind) n += z->FreeSlots();
        if (amount) *amount = n;
        return n > 0;
    }
    GroundUnlockerItem* ItemTileWanting(ItemType* kind) const {
        for (auto* t : Alive(itemTiles))
            if (!t->IsUnlocked() && t->acceptableItemType == kind && t->CurrentPrice() > 0) return t;
        return nullptr;
    }
    /// Somewhere a carried kind can go: a shelf with room, the ship, an item tile.
    bool HasDestination(ItemType* kind) const {
        for (auto* s : Alive(spots))
            if (PlacingZone* shelf = s->myPlacingZone.Get(); shelf && KindOf(shelf) == kind && shelf->FreeSlots() > 0)
                return true;
        return ShipWants(kind) || ItemTileWanting(kind);
    }
    Field* PoisonedField() const {
        Field* best = nullptr;
        float bestD = kInf;
        for (auto* f : Alive(fields))
            if (f->IsFieldPoisoned() && FlatDistance(f->transform().position(), PlayerPos()) < bestD) {
                best = f;
                bestD = FlatDistance(f->transform().position(), PlayerPos());
            }
        return best;
    }

    // ---- deciding ------------------------------------------------------------------------

    Goal Make(Job job, int priority, engine::GameObject* target, glm::vec3 stand, float tolerance = 0.35f) {
        Goal g;
        g.job = job;
        g.priority = priority;
        g.target = target;
        g.stand = stand;
        g.tolerance = tolerance;
        g.started = g.lastChange = world.time();
        g.startCarried = Carried();
        return g;
    }

    Goal Decide() {
        const glm::vec3 me = PlayerPos();
        // The sprayer first: with it nothing else can be done.
        if (Spraying()) {
            if (Field* f = PoisonedField()) return Make(Job::Cure, 0, f->gameObject(), f->transform().position(), 0.6f);
            if (SprayerSpot* spot = sprayerSpot.Get(); Live(spot))
                return Make(Job::ReturnSprayer, 0, spot->gameObject(), spot->transform().position(), 0.5f);
        }
        SprayerSpot* spot = sprayerSpot.Get();
        const bool poisoned = PoisonedField() && Live(spot) && spot->SprayerStored();
        Trashcan* can = trash.Get();
        if (!Live(can)) can = nullptr;

        // Customers waiting to pay at a register nobody works.
        for (auto* r : Alive(registers)) {
            if (r->IsBeingWorkedByCashier() || r->_customersInQueue.empty() || Shunned(r->gameObject())) continue;
            Customer* front = r->_customersInQueue.front().Get();
            engine::Transform* payAt = r->GetCustomerTriggerSpot();
            if (!front || !payAt || FlatDistance(front->transform().position(), payAt->position()) > 2.5f) continue;
            MoneyStack* pile = PileOf(r);
            if (pile && pile->FreeSlots() < front->AmountOfMoneyToGive() && MoneyOn(pile) > 0 && !pile->isPlayerInRange)
                return Make(Job::Collect, 1, pile->gameObject(), PileStand(pile), 0.4f);
            if (engine::Transform* cashier = r->GetCashierTriggerSpot())
                return Make(Job::ManRegister, 2, r->gameObject(), cashier->position(), 0.3f);
        }
        // A pile close to full stops customers paying.
        for (auto* p : Alive(piles))
            if (p->FreeSlots() < 30 && MoneyOn(p) > 0 && !p->isPlayerInRange)
                return Make(Job::Collect, 2, p->gameObject(), PileStand(p), 0.4f);

        // Buy the cheapest thing we can afford.
        int money = Money(), cheapest = std::numeric_limits<int>::max();
        Goal buy;
        for (auto* t : Alive(moneyTiles))
            if (!t->IsUnlocked() && t->CurrentPrice() > 0 && !Shunned(t->gameObject())) {
                if (t->CurrentPrice() <= money && t->CurrentPrice() < cheapest) {
                    cheapest = t->CurrentPrice();
                    buy = Make(Job::BuyTile, 3, t->gameObject(), TileStand(t->gameObject()), 0.45f);
                }
            }
        for (auto* u : Alive(upgrades))
            if (!u->isUpgradedFully() && u->CurrentPrice() > 0 && !Shunned(u->gameObject())) {
                if (u->CurrentPrice() <= money && u->CurrentPrice() < cheapest) {
                    cheapest = u->CurrentPrice();
                    buy = Make(Job::BuyUpgrade, 3, u->gameObject(), TileStand(u->gameObject()), 0.45f);
                }
            }
        if (buy.job != Job::None) return buy;
        // Money waiting on a pile that would buy something.
        int onPiles = 0, dearest = std::numeric_limits<int>::max();
        for (auto* p : Alive(piles))
            if (Live(p)) onPiles += MoneyOn(p);
        for (auto* t : Alive(moneyTiles))
            if (!t->IsUnlocked() && t->CurrentPrice() > 0) dearest = std::min(dearest, t->CurrentPrice());
        for (auto* u : Alive(upgrades))
            if (!u->isUpgradedFully() && u->CurrentPrice() > 0) dearest = std::min(dearest, u->CurrentPrice());
        if (onPiles > 0 && (money + onPiles >= dearest || onPiles >= 40)) {
            MoneyStack* best = nullptr;
            for (auto* p : Alive(piles))  // a pile already handing us its money needs no visit
                if (MoneyOn(p) > 0 && !p->isPlayerInRange && (!best || MoneyOn(p) > MoneyOn(best))) best = p;
            if (best) return Make(Job::Collect, 3, best->gameObject(), PileStand(best), 0.4f);
        }

        // A poisoned field gives nothing until it is cured: put down what we carry (where it
        // is wanted, else in the trash can, since the sprayer takes empty hands) and fetch it.
        if (poisoned) {
            if (Carried() == 0)
                return Make(Job::FetchSprayer, 3, spot->gameObject(), spot->transform().position(), 0.45f);
            Goal g = DeliverGoal(me);
            if (g.job != Job::None) return g;
            if (InFlight() == 0 && can && !Shunned(can->gameObject()))
                return Make(Job::Trash, 3, can->gameObject(), can->GetTriggerSpotPos(), 0.35f);
        }

        // Keep harvesting while the load is not complete.
        if (load.kind && !poisoned && FreeSlots() > 0 && CarriedOf(load.kind) + InFlight() < load.target &&
            HasSource(load.kind)) {
            Goal h = HarvestGoal(load.kind);
            if (h.job != Job::None) return h;
        }
        if (load.kind) lastLoad = load;
        load = {};

        // Carried items go where they are wanted.
        if (Carried() > 0) {
            Goal g = DeliverGoal(me);
            if (g.job != Job::None) return g;
            if (InFlight() == 0 && can && !Shunned(can->gameObject())) {
                bool anywhere = false;
                for (ItemType* k : CarriedKinds()) anywhere = anywhere || HasDestination(k);
                if (!anywhere) return Make(Job::Trash, 5, can->gameObject(), can->GetTriggerSpotPos(), 0.35f);
            }
        }

        // Harvest what is wanted most.
        if (!poisoned && FreeSlots() > 0) {
            Load want = ChooseLoad();
            if (want.kind) {
                load = want;
                Goal h = HarvestGoal(want.kind);
                if (h.job != Job::None) return h;
                load = {};
            }
        }
        // Nothing to do: stand by the first register nobody works, ready for customers.
        for (auto* r : Alive(registers))
            if (!r->IsBeingWorkedByCashier())
                if (engine::Transform* cashier = r->GetCashierTriggerSpot())
                    return Make(Job::Idle, 9, r->gameObject(), cashier->position(), 0.3f);
        return Make(Job::Idle, 9, nullptr, me, 10.0f);
    }

    Goal DeliverGoal(const glm::vec3& me) {
        Goal best;
        float bestScore = kInf;
        for (ItemType* k : CarriedKinds()) {
            for (auto* s : Alive(spots)) {
                PlacingZone* shelf = s->myPlacingZone.Get();
                if (!shelf) continue;
                if (KindOf(shelf) != k || shelf->FreeSlots() <= 0 || Shunned(shelf->gameObject())) continue;
                const float score = FlatDistance(me, shelf->GetTriggerSpotPos()) - (ShelfDeficit(s) > 0 ? 20.f : 0.f) -
                                    (lastLoad.purpose == Load::For::Shelf && lastLoad.kind == k ? 50.f : 0.f);
                if (score < bestScore) {
                    bestScore = score;
                    best = Make(Job::Stock, 4, shelf->gameObject(), shelf->GetTriggerSpotPos(), 0.4f);
                    best.kind = k;
                }
            }
            DeckDelivery* dock = delivery.Get();
            if (dock && ShipWants(k) && !Shunned(dock->gameObject())) {
                const float score = FlatDistance(me, dock->transform().position()) - 10.f -
                                    (lastLoad.purpose == Load::For::Ship && lastLoad.kind == k ? 50.f : 0.f);
                if (score < bestScore) {
                    bestScore = score;
                    best = Make(Job::Deliver, 4, dock->gameObject(), dock->transform().position(), 0.4f);
                    best.kind = k;
                }
            }
            if (GroundUnlockerItem* t = ItemTileWanting(k); t && !Shunned(t->gameObject())) {
                const float score = FlatDistance(me, TileStand(t->gameObject())) + 5.f -
                                    (lastLoad.purpose == Load::For::Tile && lastLoad.kind == k ? 50.f : 0.f);
                if (score < bestScore) {
                    bestScore = score;
                    best = Make(Job::PayItems, 4, t->gameObject(), TileStand(t->gameObject()), 0.45f);
                    best.kind = k;
                }
            }
        }
        return best;
    }

    Load ChooseLoad() {
        const int room = FreeSlots();
        Load best;
        int bestScore = 0;
        for (auto* s : Alive(spots)) {
            PlacingZone* shelf = s->myPlacingZone.Get();
            if (!shelf) continue;
            ItemType* k = KindOf(shelf);
            if (!k || shelf->FreeSlots() <= 0 || !HasSource(k)) continue;
            const int deficit = ShelfDeficit(s);
            const int score = deficit > 0 ? 100 + deficit : (shelf->FreeSlots() >= 3 ? shelf->FreeSlots() : 0);
            if (score > bestScore) {
                bestScore = score;
                best = {Load::For::Shelf, k, std::min(room, shelf->FreeSlots())};
            }
        }
        if (MerchantShip* s = ship.Get(); Live(s))
            for (auto* z : Alive(s->placingZones)) {
                int need = 0;
                ItemType* k = Live(z) ? z->GetAcceptableItemType() : nullptr;
                if (!k || !ShipWants(k, &need) || !HasSource(k)) continue;
                // The ship waits only so long: its tasks come before restocking.
                if (110 + need > bestScore) {
                    bestScore = 110 + need;
                    best = {Load::For::Ship, k, std::min(room, need)};
                }
            }
        for (auto* t : Alive(itemTiles))
            // A tile paid with items is bought as eagerly as one paid with money.
            if (!t->IsUnlocked() && t->CurrentPrice() > 0 && HasSource(t->acceptableItemType) && bestScore < 130) {
                bestScore = 130;
                best = {Load::For::Tile, t->acceptableItemType, std::min(room, t->CurrentPrice())};
            }
        if (best.target <= 0) best = {};
        return best;
    }

    Goal HarvestGoal(ItemType* kind) {
        const glm::vec3 me = PlayerPos();
        GivingZone* bestBed = nullptr;
        float bestScore = kInf;
        for (auto* b : Alive(beds)) {
            if (!b->CanGiveItems() || b->GetSpawningItemType() != kind || Shunned(b->gameObject())) continue;
            bool ready = false, growing = false;
            for (const auto& z : b->_growingZones) {
                ready = ready || z.CanGetItemFromZone();
                growing = growing || z.IsZoneOccupied();
            }
            const float score = FlatDistance(me, b->transform().position()) + (ready ? 0.f : growing ? 6.f : 12.f);
            if (score < bestScore) {
                bestScore = score;
                bestBed = b;
            }
        }
        CollectableTree* bestTree = nullptr;
        for (auto* t : Alive(trees)) {
            if (!t->IsGatherable() || Shunned(t->gameObject())) continue;
            if (TreeYields(t) != kind) continue;
            const float score = FlatDistance(me, t->transform().position());
            if (score < bestScore) {
                bestScore = score;
                bestTree = t;
                bestBed = nullptr;
            }
        }
        if (bestTree) {
            // Stop in front of the tree, walking toward it, so the player faces it when it lets
            // go: the cut starts when it stops.
            const glm::vec3 p = bestTree->transform().position();
            glm::vec2 toUs = Flat(me) - Flat(p);
            toUs = glm::length(toUs) > 0.1f ? glm::normalize(toUs) : glm::vec2(-1, 0);
            const float start = std::atan2(toUs.x, toUs.y);
            for (int k = 0; k < 8; ++k) {
                const float a = start + static_cast<float>((k + 1) / 2) * ((k % 2) ? 0.785398f : -0.785398f);
                const glm::vec3 dir(std::sin(a), 0, std::cos(a));
                if (!grid.Walkable(p + dir * 1.5f) || !grid.Walkable(p + dir * 2.9f)) continue;
                Goal g = Make(Job::Gather, 6, bestTree->gameObject(), p + dir * 1.5f, 0.2f);
                g.approach = {p + dir * 2.9f};
                g.kind = kind;
                return g;
            }
        }
        if (bestBed) {
            Goal g = Make(Job::Harvest, 6, bestBed->gameObject(), bestBed->transform().position(), 0.35f);
            g.kind = kind;
            return g;
        }
        return {};
    }

    // ---- progress and completion ---------------------------------------------------------

    long long Signature(const Goal& g) const {
        engine::GameObject* o = g.target.Get();
        switch (g.job) {
            case Job::BuyTile:
                if (auto* t = o ? o->GetComponent<GroundUnlockerMoney>() : nullptr) return t->CurrentDisplayPrice();
                break;
            case Job::BuyUpgrade:
                if (auto* u = o ? o->GetComponent<UpgradeZone>() : nullptr)
                    return u->CurrentDisplayPrice() + (o->activeInHierarchy() ? 0 : 1000000);
                break;
            case Job::PayItems:
                if (auto* t = o ? o->GetComponent<GroundUnlockerItem>() : nullptr) return t->CurrentDisplayPrice();
                break;
            case Job::ManRegister:
                if (auto* r = o ? o->GetComponent<Register>() : nullptr)
                    return static_cast<long long>(r->_customersInQueue.size()) * 1000 + Money();
                break;
            case Job::Gather:
                return Carried() * 10 + (Gathering() ? 1 : 0);
            case Job::Collect:
                if (auto* p = o ? o->GetComponent<MoneyStack>() : nullptr) return p->isPlayerInRange ? 1 : 0;
                break;
            case Job::Harvest:
            case Job::Stock:
            case Job::Trash:
            case Job::Deliver:
                return Carried();
            default:
                return Carried() * 100000LL + Money();
        }
        return 0;
    }

    bool Arrived() const { return goal.arrivedAt >= 0; }
    double SinceArrival() const { return Arrived() ? world.time() - goal.arrivedAt : 0; }
    double Stalled() const { return world.time() - goal.lastChange; }

    /// True when the goal is over (done, or no longer worth it).
    bool Finished() {
        engine::GameObject* o = goal.target.Get();
        const double now = world.time();
        if (now - goal.started > 90) return true;  // something is wrong; think again
        switch (goal.job) {
            case Job::None:
                return true;
            case Job::Idle:
                return now - goal.started > 1.0;
            case Job::BuyTile: {
                auto* t = o ? o->GetComponent<GroundUnlockerMoney>() : nullptr;
                if (!t || !Live(t) || t->IsUnlocked()) return true;
                if (Arrived() && Stalled() > 3.0) {
                    Shun(o, 20);
                    return true;
                }
                return false;
            }
            case Job::BuyUpgrade: {
                auto* u = o ? o->GetComponent<UpgradeZone>() : nullptr;
                if (!u || !Live(u) || u->isUpgradedFully()) return true;
                if (Arrived() && Stalled() > 3.0) {
                    Shun(o, 20);
                    return true;
                }
                return false;
            }
            case Job::PayItems: {
                auto* t = o ? o->GetComponent<GroundUnlockerItem>() : nullptr;
                if (!t || !Live(t) || t->IsUnlocked() || CarriedOf(goal.kind) == 0)
                    return !(t && t->CurrentDisplayPrice() > t->CurrentPrice());
                if (Arrived() && Stalled() > 3.0) {
                    Shun(o, 5);
                    return true;
                }
                return false;
            }
            case Job::ManRegister: {
                auto* r = o ? o->GetComponent<Register>() : nullptr;
                if (!r || !Live(r) || r->_customersInQueue.empty() || r->IsBeingWorkedByCashier()) return true;
                MoneyStack* pile = PileOf(r);
                Customer* front = r->_customersInQueue.front().Get();
                if (pile && front && pile->FreeSlots() < front->AmountOfMoneyToGive()) return true;
                if (Arrived() && Stalled() > 6.0) {
                    Shun(o, 8);
                    return true;
                }
                return false;
            }
            case Job::Collect: {
                auto* p = o ? o->GetComponent<MoneyStack>() : nullptr;
                if (!p || !Live(p) || (MoneyOn(p) == 0 && p->PendingNotes() == 0)) return true;
                return p->isPlayerInRange;
            }
            case Job::Stock: {
                auto* s = o ? o->GetComponent<PlacingZone>() : nullptr;
                if (!s || !Live(s) || s->FreeSlots() == 0) return true;
                if (CarriedOf(goal.kind) == 0 && InFlight() == 0) return true;
                // The shelf takes from a giver once per visit; come back another time.
                if (Arrived() && Stalled() > 2.0) {
                    Shun(o, 5);
                    return true;
                }
                return false;
            }
            case Job::Harvest: {
                auto* b = o ? o->GetComponent<GivingZone>() : nullptr;
                if (!b || !Live(b) || !b->CanGiveItems() || FreeSlots() <= 0) return true;
                if (Carried() > goal.startCarried) return true;  // the bed has handed us its item
                if (Arrived() && SinceArrival() > 4.0) {
                    Shun(o, 3);
                    return true;
                }
                return false;
            }
            case Job::Gather: {
                auto* t = o ? o->GetComponent<CollectableTree>() : nullptr;
                if (!t || !Live(t)) return true;
                if (!Arrived()) return !t->IsGatherable() || FreeSlots() <= 0;
                if (Gathering()) return false;
                if (FreeSlots() <= 0 || !t->IsGatherable()) return Stalled() > 0.3;
                if (SinceArrival() > 1.5 && Stalled() > 1.5) {
                    Shun(o, 4);
                    return true;
                }
                return false;
            }
            case Job::Trash:
                if (Carried() == 0) return true;
                if (Arrived() && Stalled() > 3.0) {
                    Shun(o, 5);
                    return true;
                }
                return false;
            case Job::Deliver: {
                if (!ShipWants(goal.kind) || CarriedOf(goal.kind) == 0) return !Arrived() || Stalled() > 0.5;
                if (Arrived() && Stalled() > 2.0) {
                    Shun(o, 3);
                    return true;
                }
                return false;
            }
            case Job::FetchSprayer:
                return Spraying() || !Live(sprayerSpot.Get()) || !PoisonedField() || (Arrived() && Stalled() > 2.0);
            case Job::Cure: {
                auto* f = o ? o->GetComponent<Field>() : nullptr;
                return !f || !Live(f) || !f->IsFieldPoisoned() || !Spraying();
            }
            case Job::ReturnSprayer:
                return !Spraying() || (Arrived() && Stalled() > 2.0);
        }
        return true;
    }

    // ---- walking -------------------------------------------------------------------------

    std::vector<std::pair<Footprint, float>> Areas(const glm::vec3& goalPoint) const {
        std::vector<std::pair<Footprint, float>> areas;
        const glm::vec2 g = Flat(goalPoint), s = Flat(PlayerPos());
        // Where we go is never avoided, nor (so that we can step off) where we stand, except
        // the sprayer spot: stepping back into it would swap the sprayer again.
        auto add = [&](engine::GameObject* o, float cost, bool evenFromInside = false) {
            Footprint f;
            if (!o || !o->activeInHierarchy() || !ColliderFootprint(o, f)) return;
            if (f.Contains(g, 0.3f) || (!evenFromInside && f.Contains(s, 0.3f))) return;
            areas.emplace_back(f, cost);
        };
        constexpr float kAvoid = 30.f;
        if (Trashcan* can = trash.Get(); Live(can)) add(can->gameObject(), kAvoid);
        if (SprayerSpot* spot = sprayerSpot.Get(); Live(spot)) add(spot->gameObject(), kAvoid, true);
        for (auto* t : Alive(itemTiles))
            if (!t->IsUnlocked()) add(t->locked.Get(), kAvoid);
        if (DeckDelivery* dock = delivery.Get(); Live(dock)) add(dock->gameObject(), kAvoid);
        for (auto* b : Alive(beds))
            if ((goal.job != Job::Harvest || b->GetSpawningItemType() != goal.kind)) add(b->gameObject(), kAvoid);
        for (auto* f : Alive(fields))
            if (Live(f)) add(f->gameObject(), 1.6f);  // the player walks slower in fields
        return areas;
    }

    void Plan() {
        std::vector<glm::vec3> points = goal.approach;
        points.push_back(goal.stand);
        grid.SetCosts(Areas(goal.stand));
        path.clear();
        glm::vec3 from = PlayerPos();
        for (const glm::vec3& p : points) {
            std::vector<glm::vec3> part;
            if (!grid.FindPath(from, p, part)) {
                part = {p};  // no way known: try straight, the ground will slide us along
            }
            path.insert(path.end(), part.begin(), part.end());
            from = p;
        }
        if (traceWalks) {
            std::fprintf(stderr, "[bot %7.2f]   path from (%.1f, %.1f):", world.time(), PlayerPos().x, PlayerPos().z);
            for (const glm::vec3& p : path) std::fprintf(stderr, " (%.1f, %.1f)", p.x, p.z);
            std::fprintf(stderr, "\n");
        }
        leg = 0;
        walking = true;
        progressAt = world.time();
        bestDistance = kInf;
    }

    float Radius() const {
        const JoystickController* j = joystick.Get();
        const engine::UIImage* base = j ? j->background.Get() : nullptr;
        return base ? 0.5f * base->size.x : 150.f;
    }

    void Press() { finger.Press(world); }
    void Release() { finger.Release(world); }

    /// Drags toward `to`; `reach` (0–1) is the share of full speed.
    void Drag(const glm::vec3& to, float reach) {
        const glm::vec2 d = Flat(to) - Flat(PlayerPos());
        const float len = glm::length(d);
        if (len < 1e-4f) return;
        finger.Drag(world, d / len * Radius() * std::clamp(reach, 0.2f, 1.0f));
    }

    /// One frame of walking along the path; true once standing at its end.
    bool Walk() {
        if (!walking) return true;
        const glm::vec3 me = PlayerPos();
        while (leg + 1 < path.size() && FlatDistance(me, path[leg]) < 0.4f) {
            ++leg;
            bestDistance = kInf;
        }
        const bool last = leg + 1 >= path.size();
        const glm::vec3 target = path.empty() ? goal.stand : path[leg];
        const float d = FlatDistance(me, target);
        if (last && d < goal.tolerance) {
            Release();
            walking = false;
            return true;
        }
        if (d < bestDistance - 0.1f) {
            bestDistance = d;
            progressAt = world.time();
        } else if (last && d < 1.0f && world.time() - progressAt > 0.6) {
            // As close as the ground lets us come: stand here.
            Release();
            walking = false;
            return true;
        } else if (world.time() - progressAt > 1.5) {
            // Stuck against something: think the way again, then give the goal up.
            if (++replans > 3) {
                Shun(goal.target.Get(), 10);
                goal.job = Job::None;
                Release();
                walking = false;
                return false;
            }
            Plan();
            Unstick();
            return false;
        }
        Drag(target, last ? d / 1.5f : 1.0f);
        return false;
    }

    /// Caught on a corner of the ground: step first where the ground lets us go farthest.
    void Unstick() {
        auto* nav = world.FindService<engine::NavService>();
        if (!nav || !nav->HasMesh()) return;
        const glm::vec3 me = PlayerPos();
        glm::vec3 best = me;
        float bestGain = 0.3f;
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            const glm::vec3 to = me + glm::vec3(std::sin(a), 0, std::cos(a)) * 0.9f;
            const glm::vec3 reached = nav->MoveAlongSurface(me, to);
            const float gain = FlatDistance(reached, me);
            if (gain > bestGain && grid.Walkable(reached)) {
                bestGain = gain;
                best = reached;
            }
        }
        if (best != me) path.insert(path.begin() + static_cast<std::ptrdiff_t>(leg), best);
    }

    /// The sprayer cure: keep moving around inside the field until it is healthy.
    void Loop(Field* f) {
        Footprint box;
        if (!ColliderFootprint(f->gameObject(), box)) return;
        const glm::vec2 h = glm::max(box.half - glm::vec2(1.6f), glm::vec2(0.5f));
        const glm::vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        glm::vec2 c = box.centre + corners[loopIndex % 4].x * box.axisX + corners[loopIndex % 4].y * box.axisZ;
        const glm::vec3 target(c.x, 0, c.y);
        if (FlatDistance(PlayerPos(), target) < 0.6f) ++loopIndex;
        Drag(target, 1.0f);
    }

    /// Stations serve a character once per visit: one that is already inside the station's
    /// trigger walks out and back in.
    void StepOutFirst() {
        switch (goal.job) {
            case Job::Stock:
            case Job::PayItems:
            case Job::Deliver:
            case Job::Trash:
            case Job::Collect:
            case Job::BuyTile:
            case Job::BuyUpgrade:
            case Job::FetchSprayer:
            case Job::ReturnSprayer:
                break;
            default:
                return;
        }
        engine::GameObject* o = goal.target.Get();
        Footprint f;
        if (!ColliderFootprint(o, f) || !f.Contains(Flat(PlayerPos()), 0.5f)) return;
        glm::vec2 out = Flat(PlayerPos()) - f.centre;
        out = glm::length(out) > 0.1f ? glm::normalize(out) : glm::vec2(0, -1);
        for (float reach : {glm::length(f.half) + 1.2f, -(glm::length(f.half) + 1.2f)}) {
            const glm::vec2 p = f.centre + out * reach;
            if (grid.Walkable({p.x, 0, p.y})) {
                goal.approach.insert(goal.approach.begin(), glm::vec3(p.x, 0, p.y));
                return;
            }
        }
    }

    // ---- one frame -----------------------------------------------------------------------

    void Tick() {
        if (scannedAt < 0 || world.time() - scannedAt > 1.0) Scan();
        JoystickController* stick = joystick.Get();
        if (!player || !carrier || !stick) return;
        // Camera showcases lock the joystick: let go, and press anew afterwards.
        if (!InputAllowed()) {
            if (finger.Pressed()) Release();
            if (!inputWasLocked && traceWalks) std::fprintf(stderr, "[bot %7.2f]   input locked\n", world.time());
            inputWasLocked = true;
            return;
        }
        if (inputWasLocked) {
            if (traceWalks) std::fprintf(stderr, "[bot %7.2f]   input back\n", world.time());
            inputWasLocked = false;
            // The joystick may still think we move; a tap tells it we stand.
            if (stick->IsPlayerMoving() && !walking) {
                Press();
                tapPending = true;
                return;
            }
            if (walking) Plan();
        }
        if (tapPending) {
            tapPending = false;
            Release();
            return;
        }

        const long long sig = Signature(goal);
        if (sig != goal.signature) {
            goal.signature = sig;
            goal.lastChange = world.time();
        }
        const bool urgentCheck =
            world.time() - decidedAt > 0.5 && (goal.job == Job::Idle || goal.job == Job::Harvest ||
                                               goal.job == Job::Gather || (goal.job == Job::Collect && !Arrived()));
        if (goal.job == Job::None || Finished() || urgentCheck) {
            Goal next = Decide();
            decidedAt = world.time();
            const bool same = next.job == goal.job && next.target.Get() == goal.target.Get();
            if (goal.job == Job::None || Finished() || (!same && next.priority < goal.priority)) {
                if (trace && !same)
                    std::fprintf(stderr, "[bot %7.2f] %s (money %d, carrying %d)\n", world.time(),
                                 next.Describe().c_str(), Money(), Carried());
                goal = next;
                goal.signature = Signature(goal);
                StepOutFirst();
                replans = 0;
                loopIndex = 0;
                if (goal.job == Job::Idle && FlatDistance(PlayerPos(), goal.stand) < goal.tolerance) {
                    walking = false;
                    goal.arrivedAt = world.time();
                } else {
                    Plan();
                }
            }
        }
        if (goal.job == Job::None) return;
        if (goal.job == Job::Cure && Arrived()) {
            if (auto* f = goal.target ? goal.target->GetComponent<Field>() : nullptr) Loop(f);
            return;
        }
        if (Walk() && !Arrived()) {
            goal.arrivedAt = world.time();
            goal.lastChange = world.time();
        }
    }
};

Bot::Bot(engine::World& world) : impl_(std::make_unique<Impl>(world)) {
    // FARM_BOT_TRACE=1 prints each decision, 2 also each planned walk.
    if (const char* t = std::getenv("FARM_BOT_TRACE"); t && *t && *t != '0') {
        impl_->trace = true;
        impl_->traceWalks = *t == '2';
    }
}
Bot::~Bot() = default;
void Bot::Tick() { impl_->Tick(); }
void Bot::SetTrace(bool on) { impl_->trace = on; }
std::string Bot::Doing() const { return impl_->goal.job == Impl::Job::None ? "" : impl_->goal.Describe(); }

}  // namespace app
