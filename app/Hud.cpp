#include "app/Hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Guidance.h"
#include "engine/core/GameObject.h"
#include "engine/services/Camera.h"
#include "engine/services/Input.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"
#include "_01_Scripts/Interfaces/RoleOn.h"
#include "_01_Scripts/Ui/MaxCarryBoard.h"

namespace app {

namespace {
using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using namespace farm::_01_Scripts::Gameplay;

uint64_t KeyOf(const engine::GameObject& o) { return (static_cast<uint64_t>(o.Id().index) << 32) | o.Id().generation; }

constexpr double kPopLife = 1.0, kPartyLife = 1.6;

// Where things at one spot are drawn so each reads (presentation only). A price lies low at
// the near edge of its tile, below the feet of a player standing there and clear of the pad's
// coin, rather than at chest height where the player, his stack's count and the marker are.
constexpr float kPriceHeight = 0.1f, kPriceNear = 1.1f;
// An upgrade's level and price lie further out, both lines in front of the pad's arrow.
constexpr float kCostHeight = 0.1f, kCostNear = 2.3f;
// A marker floats above the spot, over the head of a player standing on it ...
constexpr float kMarkerRaise = 2.6f;
// ... and over a full stack's MAX board when the two would meet on screen (harvesting under
// the field's marker): half sizes seen from the camera, metres, the marker's cone at its
// largest beat; and the gap kept between them.
constexpr float kBoardHalfWidth = 0.8f, kBoardHalfHeight = 0.35f;
constexpr float kMarkerHalfWidth = 0.4f, kMarkerHalfHeight = 0.6f;
constexpr float kMarkerGap = 0.15f;

// How much higher a marker drawn at `marker` must go to sit clear over a board at `board`,
// seen along the camera's right and up (world metres up; 0 when they are apart already).
float RaiseOverBoard(glm::vec3 marker, glm::vec3 board, glm::vec3 right, glm::vec3 up) {
    const glm::vec3 d = marker - board;
    if (std::abs(glm::dot(d, right)) >= kBoardHalfWidth + kMarkerHalfWidth) return 0;
    const float dy = glm::dot(d, up);
    const float clear = kBoardHalfHeight + kMarkerHalfHeight + kMarkerGap;
    if (std::abs(dy) >= clear || up.y < 0.2f) return 0;
    return (clear - dy) / up.y;
}

// Whether a marker's cone drawn at `at` lies wholly inside the screen and off the HUD's
// panels (screen pixels, origin top-left), at its largest beat.
bool ConeInView(const engine::Camera& cam, glm::vec2 screen, glm::vec3 at, glm::vec3 right, glm::vec3 up,
                const std::vector<render::HudRect>& panels) {
    render::HudRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
            const glm::vec3 p =
                cam.WorldToScreenPoint(at + right * (sx * kMarkerHalfWidth) + up * (sy * kMarkerHalfHeight), screen);
            if (!(p.z >= cam.nearClipPlane && p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y)) return false;
            const glm::vec2 q(p.x, screen.y - p.y);
            box.min = glm::min(box.min, q);
            box.max = glm::max(box.max, q);
        }
    for (const render::HudRect& r : panels)
        if (box.Overlaps(r)) return false;
    return true;
}
}  // namespace

void HudReader::AddPop(uint64_t key, glm::vec3 at, int amount, double now) {
    Pop& p = pops_[key];
    // Units close together add up into one number.
    if (now - p.at > 0.6 || (p.amount > 0) != (amount > 0)) {
        p.amount = 0;
        p.start = now;
    }
    p.amount += amount;
    p.position = at;
    p.at = now;
}

void HudReader::Celebrate(glm::vec3 at, std::string text, engine::GameObject* o, bool grow, double now) {
    Party p;
    p.position = at;
    p.text = std::move(text);
    if (o) p.objects.emplace_back(o);
    p.grow = grow;
    p.at = now;
    parties_.push_back(std::move(p));
}

void HudReader::Read(render::HudWorld& out) {
    const double now = world_.time();
    if (now < lastTime_) {  // a new world: nothing carries over
        shownPrice_.clear();
        unlocked_.clear();
        level_.clear();
        pops_.clear();
        parties_.clear();
        landings_.clear();
        moneyKnown_ = false;
    }
    const bool first = lastTime_ < 0 || now < lastTime_;
    lastTime_ = now;

    Player* player = Player::Instance();
    ItemCarrier* carrier = player ? player->myItemCarrier.Get() : nullptr;
    if (player) {
        out.hasPlayer = true;
        out.player = player->transform().position();
        if (player->playerMoney) {
            out.hasMoney = true;
            out.money = player->playerMoney->Value;
        }
    }
    if (carrier) {
        out.carried = carrier->AmountOfCarryingItems();
        out.carryMax = carrier->maxCarryingCapacity ? carrier->maxCarryingCapacity->Value : 0;
        out.stackTop =
            carrier->SlotWorldPosition(static_cast<size_t>(std::max(0, out.carried))) + glm::vec3(0, 0.3f, 0);
        // An item that lands on the stack punches out and back, so each pick-up is seen.
        constexpr double kPunch = 0.22;
        for (size_t i = 0; i < carrier->carryingItems.size(); ++i) {
            const Item* item = carrier->carryingItems[i].Get();
            if (!item || !item->gameObject()) continue;
            const engine::GameObject& o = *item->gameObject();
            const float off = glm::length(o.transform().position() - carrier->SlotWorldPosition(i));
            auto [it, fresh] = landings_.try_emplace(KeyOf(o));
            Landing& l = it->second;
            if (fresh) l.flying = off > 0.05f;
            if (l.flying && off <= 0.05f) {
                l.flying = false;
                l.at = now;
            }
            const double age = now - l.at;
            if (l.at >= 0 && age >= 0 && age < kPunch) {
                const float u = static_cast<float>(age / kPunch);
                out.drawScales.emplace_back(&o, 1 + 0.45f * std::sin(u * 3.14159265f) * (1 - 0.5f * u));
            }
        }
        std::erase_if(landings_, [&](const auto& e) {
            return std::none_of(carrier->carryingItems.begin(), carrier->carryingItems.end(), [&](const auto& ref) {
                const Item* item = ref.Get();
                return item && item->gameObject() && KeyOf(*item->gameObject()) == e.first;
            });
        });
    }

    // Toward the camera along the ground: the near side of a tile; and the camera's right and up.
    glm::vec3 toward(0, 0, -1), camRight(1, 0, 0), camUp(0, 1, 0);
    const engine::Camera* cam = engine::Camera::Main(world_);
    if (cam) {
        const engine::Transform& view = cam->gameObject()->transform();
        const glm::vec3 f = view.forward();
        if (glm::length(glm::vec2(f.x, f.z)) > 1e-3f) toward = -glm::normalize(glm::vec3(f.x, 0, f.z));
        camRight = view.right();
        camUp = view.up();
    }
    const auto lay = [&](const engine::GameObject* canvas, glm::vec3 spot, float height, float near) {
        if (!canvas || !canvas->activeInHierarchy()) return;
        const glm::vec3 want = spot + glm::vec3(0, height, 0) + toward * near;
        out.drawMoves.emplace_back(canvas, want - canvas->transform().position());
    };
    const auto priceCanvas = [](const engine::TextLabel* label) -> const engine::GameObject* {
        return label && label->gameObject() ? label->gameObject()->parent() : nullptr;
    };

    std::vector<GoalCandidate> goals;
    struct PileAt {
        glm::vec3 position;
        bool playerHere;
    };
    std::vector<PileAt> piles;
    world_.ForEachObject([&](engine::GameObject& o) {
        if (o.IsDestroying()) return;
        const uint64_t key = KeyOf(o);
        const glm::vec3 at = o.transform().position();
        if (auto* tile = o.GetComponent<GroundUnlockerMoney>()) {
            const bool open = tile->IsUnlocked();
            auto [it, fresh] = unlocked_.try_emplace(key, open);
            if (!fresh && !it->second && open) {
                Celebrate(at, "", &o, false, now);
                if (engine::GameObject* opened = tile->toActivateOnce.Get())
                    Celebrate(opened->transform().position(), "", opened, true, now);
            }
            it->second = open;
            auto [pit, pfresh] = shownPrice_.try_emplace(key, tile->CurrentDisplayPrice());
            if (!pfresh && tile->CurrentDisplayPrice() < pit->second)
                AddPop(key, at, tile->CurrentDisplayPrice() - pit->second, now);
            pit->second = tile->CurrentDisplayPrice();
            if (o.activeInHierarchy() && !open) {
                goals.push_back({GoalCandidate::Kind::MoneyTile, at, tile->CurrentPrice(), false});
                lay(priceCanvas(tile->priceTxt.Get()), at, kPriceHeight, kPriceNear);
            }
        } else if (auto* zone = o.GetComponent<UpgradeZone>()) {
            const int level = zone->myUpgradeLevel ? zone->myUpgradeLevel->Value : 0;
            auto [it, fresh] = level_.try_emplace(key, level);
            if (!fresh && level > it->second) Celebrate(at, "Level " + std::to_string(level), &o, false, now);
            it->second = level;
            auto [pit, pfresh] = shownPrice_.try_emplace(key, zone->CurrentDisplayPrice());
            if (!pfresh && zone->CurrentDisplayPrice() < pit->second)
                AddPop(key, at, zone->CurrentDisplayPrice() - pit->second, now);
            pit->second = zone->CurrentDisplayPrice();
            if (o.activeInHierarchy() && !zone->isUpgradedFully())
                goals.push_back({GoalCandidate::Kind::MoneyTile, at, zone->CurrentPrice(), false});
            if (o.activeInHierarchy()) lay(zone->canvasCost.Get(), at, kCostHeight, kCostNear);
        } else if (auto* itemTile = o.GetComponent<GroundUnlockerItem>()) {
            const bool open = itemTile->IsUnlocked();
            auto [it, fresh] = unlocked_.try_emplace(key, open);
            if (!fresh && !it->second && open) {
                Celebrate(at, "", &o, false, now);
                if (engine::GameObject* opened = itemTile->toActivateOnce.Get())
                    Celebrate(opened->transform().position(), "", opened, true, now);
            }
            it->second = open;
            if (o.activeInHierarchy() && !open) {
                bool carries = false;
                if (carrier)
                    for (const auto& ref : carrier->carryingItems)
                        if (const Item* item = ref.Get(); item && item->myItemType == itemTile->acceptableItemType)
                            carries = true;
                goals.push_back({GoalCandidate::Kind::ItemTile, at, itemTile->CurrentPrice(), carries});
                lay(priceCanvas(itemTile->priceTxt.Get()), at, kPriceHeight, kPriceNear);
            }
        } else if (auto* field = o.GetComponent<farm::_01_Scripts::Fields::Field>()) {
            if (!o.activeInHierarchy() || !field->IsFieldPoisoned()) return;
            for (const auto& bed : field->givingZones)
                if (const GivingZone* z = bed.Get())
                    if (const engine::GameObject* plant = farm::_01_Scripts::Interfaces::ObjectOf(z->plantModel.Get()))
                        out.sickPlants.push_back(plant);
        } else if (auto* pile = o.GetComponent<MoneyStack>()) {
            if (!o.activeInHierarchy()) return;
            piles.push_back({at, pile->isPlayerInRange});
            goals.push_back({GoalCandidate::Kind::Pile, at, pile->MoneyOnPile(), false});
        }
    });

    // Money collected shows over the pile the player stands at.
    if (out.hasMoney) {
        if (moneyKnown_ && !first && out.money > money_) {
            glm::vec3 at = out.player;
            float bestD = 1e9f;
            for (const PileAt& p : piles) {
                const float d = glm::length(glm::vec2(p.position.x - out.player.x, p.position.z - out.player.z));
                if ((p.playerHere || d < 4) && d < bestD) {
                    bestD = d;
                    at = p.position;
                }
            }
            AddPop(~0ull, at, out.money - money_, now);
        }
        money_ = out.money;
        moneyKnown_ = true;
    }

    // The MAX board over a full stack, if it shows.
    const engine::GameObject* board = nullptr;
    if (player)
        if (const auto* sign = player->gameObject()->GetComponent<farm::_01_Scripts::Ui::MaxCarryBoard>())
            if (const engine::GameObject* b = sign->maxBoardHolder.Get(); b && b->activeInHierarchy()) board = b;

    // Tutorial markers first; once none is up and the tutorial is past, the next goal.
    const glm::vec2 screen = world_.Service<engine::Input>().ScreenSize();
    constexpr float kStep = 0.1f;  // metres a cut marker comes down at a time
    if (engine::GameObject* markers = world_.FindByPath("Markers"))
        for (size_t i = 0; i < markers->childCount(); ++i)
            if (engine::GameObject* m = markers->GetChild(i); m && m->activeInHierarchy()) {
                const glm::vec3 spot = m->transform().position();
                float raise = kMarkerRaise;
                if (board)
                    raise +=
                        RaiseOverBoard(spot + glm::vec3(0, raise, 0), board->transform().position(), camRight, camUp);
                // Judged by its cone, where it is drawn: cut at the top edge or under a panel it
                // comes down toward its spot until whole and clear; where no height shows it so it
                // is pointed at instead.
                bool whole = true;
                if (cam && screen.x > 0 && screen.y > 0) {
                    whole = false;
                    for (float r = raise; r >= -kStep * 0.5f && !whole; r -= kStep)
                        if (ConeInView(*cam, screen, spot + glm::vec3(0, std::max(r, 0.0f), 0), camRight, camUp,
                                       out.panels)) {
                            raise = std::max(r, 0.0f);
                            whole = true;
                        }
                }
                out.guides.push_back({spot + glm::vec3(0, raise, 0), false, !whole});
                out.drawMoves.emplace_back(m, glm::vec3(0, raise, 0));
                if (!whole) out.drawHidden.push_back(m);
            }
    const auto* onboardDone = world_.assets().Find<BoolValue>("OnboardDone");
    if (out.guides.empty() && onboardDone && onboardDone->Value && out.hasPlayer) {
        if (auto pick = ChooseNextGoal(goals, out.money, out.player)) {
            const glm::vec3 g = goals[*pick].position;
            // Standing on it already: nothing to point at. A pile says so itself: beside it
            // (manning its register, a step from the notes) still needs the pointer.
            bool here = glm::length(glm::vec2(g.x - out.player.x, g.z - out.player.z)) <= 1.5f;
            if (goals[*pick].kind == GoalCandidate::Kind::Pile) {
                here = false;
                for (const PileAt& p : piles) here = here || (p.position == g && p.playerHere);
            }
            if (!here) out.guides.push_back({g, true});
        }
    }

    for (auto it = pops_.begin(); it != pops_.end();) {
        const double age = now - it->second.at;
        if (age > kPopLife || age < 0) {
            it = pops_.erase(it);
            continue;
        }
        out.pops.push_back({it->second.position, it->second.amount, static_cast<float>(age),
                            static_cast<float>(now - it->second.start)});
        ++it;
    }
    std::erase_if(parties_, [&](const Party& p) { return now - p.at > kPartyLife || now < p.at; });
    for (const Party& p : parties_) {
        render::HudCelebration c;
        c.position = p.position;
        c.text = p.text;
        c.grow = p.grow;
        c.age = static_cast<float>(now - p.at);
        for (const auto& ref : p.objects)
            if (const engine::GameObject* o = ref.Get()) c.objects.push_back(o);
        out.celebrations.push_back(std::move(c));
    }
}

}  // namespace app
