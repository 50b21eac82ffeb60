// Shared helpers for the tween suites.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/base/Transform.h"
#include "engine/tween/TweenScheduler.h"

namespace tweentest {

using namespace engine;

inline std::vector<float> V(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline std::vector<float> V(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
// q and -q are the same rotation; pick one sign so they compare equal.
inline std::vector<float> V(glm::quat q) {
    q = glm::normalize(q);
    if (q.w < 0 || (q.w == 0 && q.x < 0)) q = -q;
    return {q.w, q.x, q.y, q.z};
}

inline void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float eps,
                       const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], eps) << what << " [" << i << "]";
}

inline bool LoggedWarning(const std::string& part) {
    for (const LogEntry& e : Log::Get().Entries())
        if (e.level == LogEntry::Level::Warning && e.message.find(part) != std::string::npos) return true;
    return false;
}

inline float Yaw(const Transform& t) { return QuatToEuler(t.rotation()).y; }

/// A scheduler with a seeded generator and a root transform to move.
class TweenFixture : public ::testing::Test {
protected:
    /// Runs whole updates of `step` seconds until `seconds` have passed.
    void Run(float seconds, float step = 0.125f, TweenUpdate which = TweenUpdate::Frame) {
        for (float done = 0; done < seconds - 1e-6f; done += step) tweens.Update(step, which);
    }

    Random random{42};
    TweenScheduler tweens{&random};
    Transform t{nullptr};
};

}  // namespace tweentest
