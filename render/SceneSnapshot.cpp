#include "render/SceneSnapshot.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/services/Animator.h"
#include "engine/services/Canvas.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"
#include "render/ModelLibrary.h"

namespace render {

namespace {

uint64_t KeyOf(const engine::Object& o) {
    const engine::ObjectId id = o.Id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A position that is not a number (a fault elsewhere) must not upset the sorting below.
float DistanceOrZero(const glm::vec3& a, const glm::vec3& b) {
    const float d = glm::length(a - b);
    return std::isfinite(d) ? d : 0.0f;
}

glm::mat4 PlaceMatrix(const engine::Transform& t) {
    return glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
}

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A customer's look from the run's seed and the character's id: the same customer looks the
// same all run, and the game's own random stream is never drawn from.
std::array<glm::vec4, 4> CustomerLook(uint64_t seed, uint32_t id) {
    static const glm::vec4 skins[] = {{0.98f, 0.80f, 0.66f, 1},
                                      {0.90f, 0.68f, 0.50f, 1},
                                      {0.76f, 0.53f, 0.36f, 1},
                                      {0.56f, 0.37f, 0.24f, 1},
                                      {0.40f, 0.26f, 0.17f, 1}};
    static const glm::vec4 hair[] = {{0.15f, 0.10f, 0.07f, 1}, {0.45f, 0.27f, 0.12f, 1}, {0.93f, 0.78f, 0.40f, 1},
                                     {0.75f, 0.30f, 0.12f, 1}, {0.20f, 0.20f, 0.22f, 1}, {0.85f, 0.85f, 0.85f, 1}};
    static const glm::vec4 shirts[] = {{0.95f, 0.30f, 0.35f, 1}, {0.25f, 0.60f, 0.95f, 1}, {0.98f, 0.75f, 0.15f, 1},
                                       {0.45f, 0.80f, 0.35f, 1}, {0.70f, 0.40f, 0.90f, 1}, {1.00f, 0.55f, 0.20f, 1},
                                       {0.20f, 0.80f, 0.75f, 1}, {0.95f, 0.45f, 0.70f, 1}};
    static const glm::vec4 pants[] = {{0.20f, 0.28f, 0.55f, 1},
                                      {0.25f, 0.25f, 0.28f, 1},
                                      {0.55f, 0.42f, 0.28f, 1},
                                      {0.35f, 0.45f, 0.30f, 1},
                                      {0.85f, 0.80f, 0.70f, 1}};
    const uint64_t h = Mix(seed ^ Mix(id));
    auto pick = [&](const auto& list, int shift) {
        constexpr size_t n = sizeof(list) / sizeof(list[0]);
        return list[(h >> shift) % n];
    };
    return {pick(skins, 0), pick(hair, 12), pick(shirts, 24), pick(pants, 36)};
}

// What a character carries is drawn a little larger about its middle, and a tall thin item
// (a cob, a carrot) lying across the stack: a stack of them then reads as a pile of produce
// rather than a thin pole. Only the drawing changes; the items stay where the game put them.
glm::mat4 CarriedPlace(const glm::mat4& base, const ModelData& model) {
    constexpr float kCarriedScale = 1.3f;
    const glm::vec3 size = model.boundsMax - model.boundsMin;
    const glm::vec3 centre = 0.5f * (model.boundsMin + model.boundsMax);
    glm::mat4 m = glm::scale(base, glm::vec3(kCarriedScale));
    if (size.y > 1.4f * std::max(size.x, size.z)) m = glm::rotate(m, glm::radians(90.0f), glm::vec3(0, 0, 1));
    return glm::translate(m, -centre);
}

// Low things (an item on a shelf, a note, a tuft, a bed, a young plant, a pad) throw a shadow
// a few pixels long, mostly onto what they stand on, at a few hundred triangles each; on a
// software renderer triangles are what the shadow pass costs. What a character carries still
// casts: its stack's shadow shows where it is.
bool CastsWorthDrawing(const ModelData& model, const glm::mat4& place) {
    const glm::vec3 size = model.boundsMax - model.boundsMin;
    const glm::vec3 scale(glm::length(glm::vec3(place[0])), glm::length(glm::vec3(place[1])),
                          glm::length(glm::vec3(place[2])));
    const glm::vec3 placed = size * scale;
    return placed.y >= 0.8f;
}

}  // namespace

SceneView ResolveView(const engine::World& world) {
    SceneView view;
    const engine::Camera* cam = nullptr;
    auto* rig = world.FindObjectOfType<engine::PlayCamera>();
    if (rig && rig->enabled()) {
        view.pose = rig->Pose();
        cam = rig->DrivenCamera();
    } else if ((cam = engine::Camera::Main(world))) {
        view.pose = cam->Pose();
    } else {
        // No camera at all: look at the origin as the play camera would.
        const glm::vec3 offset{0, 14, -9};
        view.pose.position = offset;
        view.pose.rotation = engine::LookRotation(-offset);
    }
    if (cam) {
        view.nearPlane = std::max(cam->nearClipPlane, 0.01f);
        view.farPlane = std::max(cam->farClipPlane, view.nearPlane + 1);
        view.background = cam->backgroundColor;
    }
    if (!(view.pose.fieldOfView > 1 && view.pose.fieldOfView < 179)) view.pose.fieldOfView = 60;
    return view;
}

struct SceneCollector::Walk {
    SceneSnapshot& out;
    std::vector<CanvasGroup> world;  // collected in hierarchy order, sorted at the end
    std::vector<CanvasGroup> screen;
    std::vector<std::pair<bool, size_t>> groups;  // canvas index -> (screen?, slot)
    // Scratch lists of one object's components, reused object after object: each object's
    // are used up before its children are visited.
    std::vector<engine::MeshRenderer*> renderers;
    std::vector<engine::UIImage*> images;
    std::vector<engine::TextLabel*> labels;
    std::vector<engine::ParticleEffect*> effects;
    // The character whose subtree is being walked (skinned models below follow it).
    const engine::Animator* animator = nullptr;
    float groundSpeed = 0;
    uint32_t characterId = 0;
};

void SceneCollector::Collect(const engine::World& world, SceneSnapshot& out) {
    out.view = ResolveView(world);
    out.meshes.clear();
    out.canvases.clear();
    out.particles.clear();
    out.time = world.time();
    // Pose blends follow game time; a new world (time going back) starts them afresh.
    if (lastTime_ < 0 || out.time < lastTime_) poses_.clear();
    dt_ = lastTime_ < 0 ? 0.0f : static_cast<float>(std::clamp(out.time - lastTime_, 0.0, 0.1));
    lastTime_ = out.time;
    ++stamp_;

    out.models.clear();
    out.joints.clear();
    seed_ = world.seed();
    Walk walk{out, {}, {}, {}, {}, {}, {}, {}};
    for (engine::GameObject* root : world.roots()) Visit(*root, walk, glm::mat4(1), -1);

    // Far world canvases first, so nearer bubbles cover them; sort order before depth.
    const glm::vec3 eye = out.view.pose.position;
    std::stable_sort(walk.world.begin(), walk.world.end(), [&](const CanvasGroup& a, const CanvasGroup& b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return DistanceOrZero(a.anchor, eye) > DistanceOrZero(b.anchor, eye);
    });
    std::stable_sort(walk.screen.begin(), walk.screen.end(),
                     [](const CanvasGroup& a, const CanvasGroup& b) { return a.sortOrder < b.sortOrder; });
    for (auto& g : walk.world)
        if (!g.items.empty()) out.canvases.push_back(std::move(g));
    for (auto& g : walk.screen)
        if (!g.items.empty()) out.canvases.push_back(std::move(g));

    std::erase_if(poses_, [&](const auto& p) { return p.second.seen != stamp_; });
    std::erase_if(skins_, [&](const auto& p) { return p.second.seen != stamp_; });
}

void SceneCollector::Visit(engine::GameObject& o, Walk& walk, const glm::mat4& parentPose, int canvas) {
    if (!o.activeInHierarchy() || o.IsDestroying()) return;
    const engine::Transform& t = o.transform();
    const uint64_t key = KeyOf(o);

    glm::mat4 pose = parentPose;
    const engine::Animator* outerAnimator = walk.animator;
    const float outerSpeed = walk.groundSpeed;
    const uint32_t outerId = walk.characterId;
    if (auto* animator = o.GetComponent<engine::Animator>(); animator && animator->enabled()) {
        PoseState& state = poses_[key];
        state.seen = stamp_;
        // Ground speed from the motion itself (a jump such as a respawn is not a stride).
        const glm::vec3 at = t.position();
        if (state.placed && dt_ > 0) {
            const glm::vec2 step(at.x - state.lastPosition.x, at.z - state.lastPosition.z);
            const float raw = std::min(glm::length(step) / dt_, 10.0f);
            if (std::isfinite(raw)) state.groundSpeed += (raw - state.groundSpeed) * std::min(1.0f, 12.0f * dt_);
        }
        state.lastPosition = at;
        state.placed = true;
        if (HasSkinnedModel(o, walk)) {
            // A skinned character animates its own bones; the whole-body sway is for shapes.
            walk.animator = animator;
            walk.groundSpeed = state.groundSpeed;
            walk.characterId = o.Id().index;
        } else {
            state.weights = BlendPose(state.weights, ReadPoseInputs(*animator), dt_);
            const float phase = std::fmod(static_cast<float>(o.Id().index) * 0.618034f, 1.0f);
            const glm::mat4 place = PlaceMatrix(t);
            pose = parentPose * place * PoseMatrix(state.weights, walk.out.time, phase) * glm::inverse(place);
        }
    }
    if (!drawOffset.empty()) {
        if (auto it = drawOffset.find(&o); it != drawOffset.end() && std::isfinite(it->second.x) &&
                                           std::isfinite(it->second.y) && std::isfinite(it->second.z))
            pose = glm::translate(glm::mat4(1), it->second) * pose;
    }
    if (!drawScale.empty()) {
        if (auto it = drawScale.find(&o); it != drawScale.end() && std::isfinite(it->second)) {
            const glm::mat4 place = PlaceMatrix(t);
            pose = pose * place * glm::scale(glm::mat4(1), glm::vec3(std::max(it->second, 0.0f))) * glm::inverse(place);
        }
    }

    if (auto* c = o.GetComponent<engine::Canvas>(); c && c->enabled()) {
        CanvasGroup g;
        g.screenSpace = c->renderMode == engine::CanvasMode::ScreenSpace;
        g.sortOrder = c->sortOrder;
        g.anchor = glm::vec3(pose * glm::vec4(t.position(), 1));
        auto& list = g.screenSpace ? walk.screen : walk.world;
        list.push_back(std::move(g));
        walk.groups.emplace_back(list.back().screenSpace, list.size() - 1);
        canvas = static_cast<int>(walk.groups.size()) - 1;
    }
    const bool onScreen = canvas >= 0 && walk.groups[static_cast<size_t>(canvas)].first;
    const glm::vec3 where = onScreen ? t.position() : glm::vec3(pose * glm::vec4(t.position(), 1));

    std::vector<engine::MeshRenderer*>& renderers = walk.renderers;
    renderers.clear();
    o.GetComponents(renderers);
    if (!renderers.empty() && !onScreen) {
        const auto swap = drawModel.empty() ? drawModel.end() : drawModel.find(&o);
        const glm::mat4 base = pose * PlaceMatrix(t) * glm::scale(glm::mat4(1), t.lossyScale());
        for (const engine::MeshRenderer* r : renderers) {
            if (!r->enabled() || !r->visible) continue;
            const glm::vec4 color = r->BaseColor();
            if (!(color.a > 0.004f)) continue;
            if (!r->model.empty() && models_) {
                int mi = models_->IndexOf(r->model);
                if (swap != drawModel.end())
                    if (const int other = models_->IndexOf(swap->second); other >= 0) mi = other;
                if (mi >= 0) {
                    if (r->model.back() == '*') {
                        // One look of the family per character, the same all run.
                        const std::vector<int>& family = models_->Family(r->model);
                        const uint32_t id = walk.animator ? walk.characterId : o.Id().index;
                        mi = family[Mix(seed_ ^ Mix(id ^ 0x5bd1e995u)) % family.size()];
                    }
                    const ModelData& data = models_->At(mi);
                    if (walk.animator && !data.Skinned()) {
                        AddModel(*r, mi, CarriedPlace(base, data), color, walk);
                        continue;
                    }
                    // A model stands on the bottom of the shape's box (a plane's: its origin), so
                    // it keeps the footprint of the shape it replaces.
                    const float drop = r->shape == engine::PrimitiveShape::Plane ? 0.0f : -0.5f * r->size.y;
                    AddModel(*r, mi, glm::translate(base, {0, drop, 0}), color, walk);
                    continue;
                }
            }
            const glm::vec3 s = r->size;
            auto add = [&](MeshKind kind, const glm::mat4& m) {
                if (Finite(glm::vec3(m[3])) && Finite(glm::vec3(m[0])) && Finite(glm::vec3(m[1])) &&
                    Finite(glm::vec3(m[2])))
                    walk.out.meshes.push_back({m, color, kind, r->castShadows});
            };
            switch (r->shape) {
                case engine::PrimitiveShape::Box:
                    add(MeshKind::Box, glm::scale(base, s));
                    break;
                case engine::PrimitiveShape::Cylinder:
                    add(MeshKind::Cylinder, glm::scale(base, s));
                    break;
                case engine::PrimitiveShape::Sphere:
                    add(MeshKind::Sphere, glm::scale(base, s));
                    break;
                case engine::PrimitiveShape::Cone:
                    add(MeshKind::Cone, glm::scale(base, s));
                    break;
                case engine::PrimitiveShape::Plane:
                    add(MeshKind::Plane, glm::scale(base, {s.x, 1, s.z}));
                    break;
                case engine::PrimitiveShape::Capsule: {
                    // Round caps at any height: a body and two balls, as tall as size.y in all.
                    const float radius = 0.5f * std::max(s.x, s.z);
                    const float body = std::max(s.y, 2 * radius) - 2 * radius;
                    if (body > 1e-4f) add(MeshKind::Cylinder, glm::scale(base, {s.x, body, s.z}));
                    for (float y : {-0.5f * body, 0.5f * body})
                        add(MeshKind::Sphere, glm::scale(glm::translate(base, {0, y, 0}), {s.x, 2 * radius, s.z}));
                    break;
                }
            }
        }
    }

    auto addItem = [&](UiItem item) {
        if (!Finite(item.position) || !Finite(item.scale)) return;
        if (canvas < 0) {
            // A label outside any canvas is still shown, where it stands in the world.
            CanvasGroup g;
            g.anchor = where;
            g.items.push_back(item);
            walk.world.push_back(std::move(g));
            return;
        }
        const auto [screen, slot] = walk.groups[static_cast<size_t>(canvas)];
        (screen ? walk.screen : walk.world)[slot].items.push_back(item);
    };
    // Images under labels on the same object: a label usually sits on its background.
    std::vector<engine::UIImage*>& images = walk.images;
    images.clear();
    o.GetComponents(images);
    for (const engine::UIImage* img : images)
        if (img->enabled()) addItem({img, nullptr, where, t.lossyScale(), o.Id().index});
    std::vector<engine::TextLabel*>& labels = walk.labels;
    labels.clear();
    o.GetComponents(labels);
    for (const engine::TextLabel* lab : labels)
        if (lab->enabled() && !lab->text.empty()) addItem({nullptr, lab, where, t.lossyScale(), o.Id().index});
    std::vector<engine::ParticleEffect*>& effects = walk.effects;
    effects.clear();
    o.GetComponents(effects);
    for (const engine::ParticleEffect* fx : effects)
        if (fx->enabled() && fx->IsPlaying() && Finite(where))
            walk.out.particles.push_back({fx, where, onScreen, KeyOf(*fx)});

    for (size_t i = 0; i < o.childCount(); ++i)
        if (engine::GameObject* child = o.GetChild(i)) Visit(*child, walk, pose, canvas);
    walk.animator = outerAnimator;
    walk.groundSpeed = outerSpeed;
    walk.characterId = outerId;
}

bool SceneCollector::HasSkinnedModel(engine::GameObject& o, Walk& walk) const {
    if (!models_) return false;
    auto skinned = [&](engine::GameObject& g) {
        walk.renderers.clear();
        g.GetComponents(walk.renderers);
        for (const engine::MeshRenderer* r : walk.renderers) {
            if (r->model.empty() || !r->enabled()) continue;
            const int mi = models_->IndexOf(r->model);
            if (mi >= 0 && models_->At(mi).Skinned()) return true;
        }
        return false;
    };
    if (skinned(o)) return true;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (engine::GameObject* child = o.GetChild(i); child && child->activeSelf() && skinned(*child)) return true;
    return false;
}

void SceneCollector::AddModel(const engine::MeshRenderer& r, int modelIndex, const glm::mat4& place,
                              const glm::vec4& color, Walk& walk) {
    if (!Finite(glm::vec3(place[3])) || !Finite(glm::vec3(place[0])) || !Finite(glm::vec3(place[1])) ||
        !Finite(glm::vec3(place[2])))
        return;
    const ModelData& model = models_->At(modelIndex);
    ModelInstance m;
    m.model = place;
    m.color = color;
    m.modelIndex = modelIndex;
    m.castsShadow = r.castShadows && (walk.animator || CastsWorthDrawing(model, place));
    // The player (tagged so, as the main camera is) must never be lost behind a shelf; what
    // he carries is marked too, to be drawn over his shape.
    m.silhouette = walk.animator && walk.animator->gameObject()->CompareTag("Player");
    if (model.Skinned()) {
        SkinState& skin = skins_[KeyOf(r)];
        skin.seen = stamp_;
        const CharacterInputs in =
            walk.animator ? ReadCharacterInputs(*walk.animator, walk.groundSpeed) : CharacterInputs{};
        const uint32_t id = walk.animator ? walk.characterId : r.gameObject()->Id().index;
        const float phase = std::fmod(static_cast<float>(id) * 0.618034f, 1.0f);
        StepCharacter(model, skin.animation, in, dt_, phase, samples_);
        JointMatrices(model, samples_, jointScratch_);
        m.firstJoint = static_cast<int>(walk.out.joints.size());
        walk.out.joints.insert(walk.out.joints.end(), jointScratch_.begin(), jointScratch_.end());
        if (model.name.rfind("customer", 0) == 0) {
            m.tinted = true;
            m.tints = CustomerLook(seed_, id);
        }
    }
    walk.out.models.push_back(m);
}

}  // namespace render
