/*
 * Ties scene objects to a navigation mesh and to the crowd that walks on it. Rebuild turns the
 * marked boxes into a mesh, makes a crowd on it and adds the known agents again. Each Tick then
 * hands outside moves and speeds to the crowd, steps it when due, and writes places and headings
 * back to the transforms. An agent keeps just an id into the crowd, so its calls look the crowd up
 * anew and give a neutral answer while there is none. written_ lets Tick tell its own writes from
 * someone else's.
 */
#include "engine/core/nav/NavAgent.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

// ---- agent ---------------------------------------------------------------------------

void NavMeshAgent::OnEnable() { world().Service<NavService>().Add(this); }
void NavMeshAgent::OnDisable() {
    if (auto* n = world().FindService<NavService>()) n->Remove(this);
}

// Null without a service, and also while the service has no crowd (before a successful Rebuild, or
// in a scene without ground). Callers must not keep the pointer, since Rebuild destroys the crowd
// and makes another.
static NavCrowd* CrowdOf(const NavMeshAgent* a) {
    auto* n = a->world().FindService<NavService>();
    return n ? n->crowd() : nullptr;
}

bool NavMeshAgent::SetDestination(const glm::vec3& d) {
    NavCrowd* c = CrowdOf(this);
    return c && c->SetDestination(id_, d);
}
glm::vec3 NavMeshAgent::destination() const {
    NavCrowd* c = CrowdOf(this);
    return c ? c->Destination(id_) : transform().position();
}
bool NavMeshAgent::isStopped() const {
    NavCrowd* c = CrowdOf(this);
    return c && c->IsStopped(id_);
}
void NavMeshAgent::SetIsStopped(bool stopped) {
    if (NavCrowd* c = CrowdOf(this)) c->SetStopped(id_, stopped);
}
bool NavMeshAgent::pathPending() const {
    NavCrowd* c = CrowdOf(this);
    return c && c->PathPending(id_);
}
float NavMeshAgent::remainingDistance() const {
    NavCrowd* c = CrowdOf(this);
    return c ? c->RemainingDistance(id_) : 0.0f;
}
glm::vec3 NavMeshAgent::velocity() const {
    NavCrowd* c = CrowdOf(this);
    return c ? c->Velocity(id_) : glm::vec3(0);
}
// The field is set even without a crowd; Add passes it on when the agent gets its place.
void NavMeshAgent::SetSpeed(float s) {
    speed = s;
    if (NavCrowd* c = CrowdOf(this)) c->SetSpeed(id_, s);
}
bool NavMeshAgent::Warp(const glm::vec3& p) {
    NavCrowd* c = CrowdOf(this);
    if (!c || !c->Warp(id_, p)) return false;
    // Takes the crowd's position, which is p moved onto the mesh, and records it before moving the
    // transform. Otherwise the next Tick would take this write for a move by hand and warp again.
    written_ = c->Position(id_);
    hasWritten_ = true;
    transform().SetPosition(written_);
    return true;
}
bool NavMeshAgent::isOnNavMesh() const {
    NavCrowd* c = CrowdOf(this);
    return c && c->Contains(id_);
}

// ---- service -------------------------------------------------------------------------

NavService::NavService(World& world) : world_(world) { world_.AddSystem(this, SystemOrder::Navigation); }

NavService::~NavService() {
    world_.RemoveSystem(this);
    // The crowd goes first because its destructor still writes to the mesh. Left to the members'
    // own order, mesh_ would be destroyed before crowd_.
    crowd_.reset();
    mesh_.reset();
}

void NavService::BeforeWake(World&) {
    const std::string err = Rebuild();
    if (!err.empty()) Log::Get().Warning("navigation: " + err);
}

static NavBox BoxOf(const Transform& t, const glm::vec3& size, const glm::vec3& center) {
    NavBox b;
    b.centre = t.TransformPoint(center);
    // abs keeps a mirrored object's extents positive: size 4 at scale -2 gives |-8| * 0.5 = 4.
    b.halfExtents = glm::abs(size * t.lossyScale()) * 0.5f;
    b.rotation = t.rotation();
    return b;
}

std::string NavService::Rebuild() {
    NavBuildInput input;
    input.settings = settings;
    world_.ForEachObject([&](GameObject& o) {
        if (o.IsDestroying()) return;
        if (auto* s = o.GetComponent<NavSurface>()) input.walkable.push_back(BoxOf(o.transform(), s->size, s->center));
        if (auto* s = o.GetComponent<NavObstacle>())
            input.obstacles.push_back(BoxOf(o.transform(), s->size, s->center));
    });
    // The old crowd must be gone before its mesh is replaced or dropped below.
    crowd_.reset();
    unsteppedDt_ = 0;  // a new crowd starts from its agents' places
    framesUnstepped_ = 0;
    // Slots of a new crowd count their generations from 0 again, so an old id could match another
    // agent's slot, and Add would then take this agent as already placed.
    for (NavMeshAgent* a : agents_) a->id_ = {};
    if (input.walkable.empty()) {
        mesh_.reset();
        return "";  // a scene without ground has no navigation, which is fine
    }
    auto mesh = std::make_unique<NavMesh>();
    std::string err = mesh->Build(input);
    if (!err.empty()) {
        mesh_.reset();
        return err;
    }
    mesh_ = std::move(mesh);
    // Agents may be a little wider than the agent the mesh was eroded for.
    crowd_ = std::make_unique<NavCrowd>(*mesh_, maxAgents, std::max(settings.agentRadius, 1.0f));
    // If the crowd fails, the mesh stays, so SamplePosition and MoveAlongSurface still answer
    // while agents stand idle.
    if (!crowd_->IsValid()) {
        err = crowd_->Error();
        crowd_.reset();
        return err;
    }
    const std::vector<NavMeshAgent*> waiting = agents_;
    for (NavMeshAgent* a : waiting) Add(a);
    return "";
}

// Lists the agent even when there is no crowd yet, so that a later Rebuild can place it. Calling
// it twice does no harm: the search prevents a second entry and Contains a second slot.
void NavService::Add(NavMeshAgent* a) {
    if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
    if (!crowd_) return;
    if (crowd_->Contains(a->id_)) return;
    AgentParams p;
    p.speed = a->speed;
    p.acceleration = a->acceleration;
    p.radius = a->radius;
    p.height = a->height;
    std::string err;
    a->id_ = crowd_->AddAgent(a->transform().position(), p, &err);
    // A refused agent stays in agents_ with an invalid id: Tick passes over it, and the next
    // Rebuild tries it again.
    if (!a->id_.IsValid()) {
        Log::Get().Warning("navigation: " + a->gameObject()->Path() + ": " + err);
        return;
    }
    a->written_ = crowd_->Position(a->id_);
    a->hasWritten_ = true;
    a->transform().SetPosition(a->written_);
}

void NavService::Remove(NavMeshAgent* a) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
    // The crowd ignores an id it does not know, so an agent that never got a place can be removed
    // too.
    if (crowd_) crowd_->RemoveAgent(a->id_);
    a->id_ = {};
    a->hasWritten_ = false;
}

// With fullRateAgents at 64, 64 agents give 1, 65 to 192 give 2, and 193 or more give 3. Zero or
// less turns the thinning off, so the crowd steps every frame.
int NavService::FramesPerStep(int agents) const {
    if (fullRateAgents <= 0 || agents <= fullRateAgents) return 1;
    return agents <= 3 * fullRateAgents ? 2 : 3;
}

void NavService::Tick(float dt) {
    if (!crowd_) return;
    // Someone moved an agent's object by hand: the agent follows (a teleport).
    for (NavMeshAgent* a : agents_) {
        if (!crowd_->Contains(a->id_)) continue;
        const glm::vec3 p = a->transform().position();
        // Differences up to a thousandth of a unit pass as rounding, not as a move by hand.
        if (a->hasWritten_ && glm::length(p - a->written_) > 1e-3f) crowd_->Warp(a->id_, p);
        // Copied every frame so that code may write the speed field directly. Acceleration, radius
        // and height are read in Add alone, so changing them later has no effect until the agent
        // is added again.
        crowd_->SetSpeed(a->id_, a->speed);
    }
    // Skipped frames save up their time for the next step. With 100 agents and frames of 0.016 s,
    // the first frame only counts and the second steps the crowd by 0.032 s.
    unsteppedDt_ += dt;
    const bool step = ++framesUnstepped_ >= FramesPerStep(crowd_->AgentCount());
    if (step) {
        crowd_->Update(unsteppedDt_);
        unsteppedDt_ = 0;
        framesUnstepped_ = 0;
    }
    for (NavMeshAgent* a : agents_) {
        if (!crowd_->Contains(a->id_)) continue;
        Transform& t = a->transform();
        const glm::vec3 v = crowd_->Velocity(a->id_);
        // Height is left out, so an agent keeps the last step's height in between and turns about
        // the vertical without tilting.
        const glm::vec3 flat(v.x, 0, v.z);
        // Between steps an agent walks on at its velocity; each step puts it where the crowd has it.
        const glm::vec3 p = step ? crowd_->Position(a->id_) : a->written_ + flat * dt;
        a->written_ = p;
        a->hasWritten_ = true;
        if (t.position() != p) t.SetPosition(p);  // standing agents leave their subtree alone
        // Slower than this the heading stays, as a nearly zero velocity gives no steady direction
        // to face.
        if (glm::length(flat) > 0.05f) {
            const glm::quat want = LookRotation(flat);
            // At 120 degrees per second and 60 frames per second, that is at most 2 degrees a
            // frame.
            t.SetRotation(RotateTowards(t.rotation(), want, a->angularSpeed * dt));
        }
    }
}

bool NavService::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3* hit) const {
    return mesh_ && mesh_->SamplePosition(point, maxDistance, hit);
}

// Without a mesh nothing holds the point back: the result is simply `to`.
glm::vec3 NavService::MoveAlongSurface(const glm::vec3& from, const glm::vec3& to) const {
    return mesh_ ? mesh_->MoveAlongSurface(from, to) : to;
}

void RegisterNavTypes() {
    Register<NavSurface>("NavSurface")
        .Field("size", &NavSurface::size, FieldRange::AtLeast(0))
        .Field("center", &NavSurface::center);
    Register<NavObstacle>("NavObstacle")
        .Field("size", &NavObstacle::size, FieldRange::AtLeast(0))
        .Field("center", &NavObstacle::center);
    // Radius and height must be above zero because the crowd refuses an agent without them; a
    // speed or acceleration of zero is accepted.
    Register<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed, FieldRange::AtLeast(0))
        .Field("angularSpeed", &NavMeshAgent::angularSpeed, FieldRange::AtLeast(0))
        .Field("acceleration", &NavMeshAgent::acceleration, FieldRange::AtLeast(0))
        .Field("radius", &NavMeshAgent::radius, FieldRange::Positive())
        .Field("height", &NavMeshAgent::height, FieldRange::Positive());
}

}  // namespace engine
