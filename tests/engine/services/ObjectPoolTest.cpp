/*
 * Checks the pool that hands out objects built from templates and takes them back for reuse. Take
 * wakes a free instance of the same template or has the template build one; Return deactivates the
 * instance and keeps it at the root. The counters show which path was taken. The later tests cover
 * double returns, instances destroyed outside the pool, and objects the pool did not make.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/ObjectPool.h"

using namespace engine;

namespace {

// Counts the life cycle calls, which tells a reused instance (one awake, several enables) from a
// new one.
struct Note : Component {
    int enables = 0, disables = 0, awakes = 0;
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

// A template made in code: one object with a Note.
class NoteTemplate final : public ObjectTemplate {
public:
    explicit NoteTemplate(std::string name) : name_(std::move(name)) {}
    const std::string& TemplateName() const override { return name_; }
    // Builds without waking: Awake and OnEnable run only when the pool brings the object to life.
    GameObject* Build(World& world, GameObject* parent) const override {
        GameObject* o = world.CreateObjectQuiet(name_, parent);
        o->AttachQuiet(std::make_unique<Note>());
        return o;
    }

private:
    std::string name_;
};

}  // namespace

TEST(ObjectPool, ReusesReturnedInstancesPerTemplate) {
    World w;
    ObjectPool& pool = w.Service<ObjectPool>();
    NoteTemplate money("Money"), coin("Coin");
    GameObject* pile = w.CreateObject("Pile");
    pile->transform().SetPosition({10, 0, 0});
    pile->transform().SetEulerAngles({0, 90, 0});

    GameObject* a = pool.Take(money, {1, 2, 3});
    GameObject* b = pool.Take(money, {0, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.CreatedCount(), 2u);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));

    // Leaves a rotation and a parent behind on purpose, to show that the next Take does not
    // inherit them.
    a->transform().SetEulerAngles({0, 45, 0});
    a->SetParent(pile);
    pool.Return(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), nullptr) << "kept at the root, out of the way of its last parent";
    EXPECT_EQ(a->GetComponent<Note>()->disables, 1);
    EXPECT_EQ(pool.FreeCount(money), 1u);

    // Another template does not get it.
    GameObject* c = pool.Take(coin, {0, 0, 0});
    EXPECT_NE(c, a);

    GameObject* again = pool.Take(money, {4, 5, 6}, pile);
    EXPECT_EQ(again, a);
    EXPECT_EQ(pool.ReusedCount(), 1u);
    // Two built from money and one from coin; the reuse adds none.
    EXPECT_EQ(pool.CreatedCount(), 3u);
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->parent(), pile);
    // The position is in world space although pile is moved and turned by 90 degrees. Converting
    // through that parent costs some rounding, hence the tolerance.
    EXPECT_NEAR(glm::distance(again->transform().position(), glm::vec3(4, 5, 6)), 0.0f, 1e-5f);
    EXPECT_NEAR(AngleBetween(again->transform().rotation(), glm::quat(1, 0, 0, 0)), 0.0f, 1e-3f)
        << "taken with the identity rotation";
    const Note* note = again->GetComponent<Note>();
    EXPECT_EQ(note->awakes, 1);
    // Enabled once by the first Take and once by the reuse, while Awake ran only the first time.
    EXPECT_EQ(note->enables, 2);
    EXPECT_EQ(pool.FreeCount(), 0u);
}

TEST(ObjectPool, AnInstanceReturnedTwiceIsHandedOutOnce) {
    World w;
    ObjectPool& pool = w.Service<ObjectPool>();
    NoteTemplate money("Money");
    GameObject* a = pool.Take(money, {0, 0, 0});
    pool.Return(a);
    pool.Return(a);
    EXPECT_EQ(pool.FreeCount(money), 1u);
    // The second Return is ignored completely and not even counted. Otherwise the two Takes below
    // could both get the same object.
    EXPECT_EQ(pool.ReturnedCount(), 1u);
    GameObject* first = pool.Take(money, {0, 0, 0});
    GameObject* second = pool.Take(money, {0, 0, 0});
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
}

TEST(ObjectPool, SurvivesInstancesDestroyedElsewhere) {
    World w;
    ObjectPool& pool = w.Service<ObjectPool>();
    NoteTemplate money("Money");

    // Destroyed while it waits in the pool.
    GameObject* freeOne = pool.Take(money, {0, 0, 0});
    pool.Return(freeOne);
    w.Destroy(freeOne);
    // Destroy takes full effect only within a frame, so one has to run before the pool is checked.
    w.Frame(World::kHeadlessFrame);
    EXPECT_EQ(pool.FreeCount(money), 0u);
    GameObject* fresh = pool.Take(money, {0, 0, 0});
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeInHierarchy());
    // The destroyed instance was not handed out again; a second one had to be built.
    EXPECT_EQ(pool.CreatedCount(), 2u);

    // Destroyed while taken (its holder went away with it), then returned by a late caller.
    GameObject* holder = w.CreateObject("Holder");
    fresh->SetParent(holder);
    // Destroying the holder takes its child along, so the pool's instance goes without being
    // named.
    w.Destroy(holder);
    pool.Return(fresh);  // still in this frame: being destroyed, ignored
    w.Frame(World::kHeadlessFrame);
    EXPECT_EQ(pool.FreeCount(), 0u);

    // A whole scene going away.
    std::vector<GameObject*> taken;
    for (int i = 0; i < 5; ++i) taken.push_back(pool.Take(money, {0, 0, 0}));
    for (GameObject* o : taken) pool.Return(o);
    // Here there is no frame in between: the free list has to be empty as soon as the call
    // returns.
    w.DestroyAllNow();
    EXPECT_EQ(pool.FreeCount(), 0u);
    EXPECT_NE(pool.Take(money, {0, 0, 0}), nullptr);
}

TEST(ObjectPool, AForeignObjectIsOnlyDeactivated) {
    World w;
    ObjectPool& pool = w.Service<ObjectPool>();
    GameObject* stranger = w.CreateObject("Stranger");
    // The pool did not build this object, so it switches it off but does not keep it, and logs a
    // warning with its name.
    pool.Return(stranger);
    EXPECT_FALSE(stranger->activeSelf());
    EXPECT_EQ(pool.FreeCount(), 0u);
    ASSERT_EQ(Log::Get().Entries().size(), 1u);
    EXPECT_NE(Log::Get().Entries()[0].message.find("Stranger"), std::string::npos);
}
