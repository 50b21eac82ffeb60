// Transform: where an object is, relative to its parent and to the world.
//
// Local position, rotation and scale are stored; world values are derived through the
// parents and cached until something above changes. The hierarchy (parent, ordered
// children) lives here; who owns the objects is the scene's business.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Object.h"

namespace engine {

/// Position (metres), rotation and scale of one scene object within its parent.
class Transform final : public Object {
public:
    explicit Transform(Object* owner) : owner_(owner) {}
    ~Transform() override;

    /// The scene object this transform belongs to.
    Object* Owner() const { return owner_; }

    // Local values, relative to the parent.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        MarkDirty();
    }
    void SetLocalRotation(const glm::quat& r) {
        localRotation_ = glm::normalize(r);
        MarkDirty();
    }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        MarkDirty();
    }
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    // World values.
    const glm::vec3& position() const {
        Refresh();
        return worldPosition_;
    }
    const glm::quat& rotation() const {
        Refresh();
        return worldRotation_;
    }
    /// Changes whenever the world values may have changed (a cache keyed by it is current).
    uint32_t worldVersion() const {
        Refresh();
        return worldVersion_;
    }
    /// A slot of its own among the change stamps, given on first call and kept for life: from
    /// then on ChangeStamp(slot) moves whenever its world values may change. A walk over many
    /// transforms that looks for the changed ones reads the packed stamps, not each transform.
    uint32_t ChangeSlot();
    static uint32_t ChangeStamp(uint32_t slot) { return (*changeStamps_)[slot]; }
    /// Moves its stamp though its values stand (its object changed in another way watchers read).
    void NoteChange() {
        if (changeSlot_ != 0) ++(*changeStamps_)[changeSlot_];
    }
    /// World scale as the product of the scales above (no skew).
    const glm::vec3& lossyScale() const {
        Refresh();
        return worldScale_;
    }
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& r);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
        SetPosition(p);
        SetRotation(r);
    }

    glm::vec3 forward() const { return rotation() * kForward; }
    glm::vec3 right() const { return rotation() * kRight; }
    glm::vec3 up() const { return rotation() * kUp; }

    /// Local point -> world point, and back.
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    /// Directions ignore position and scale.
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const { return glm::inverse(rotation()) * world; }

    /// Turns so that forward points at target (world), keeping up as close to +y as it can.
    void LookAt(const glm::vec3& target);
    /// Rotates by Euler degrees, in local space (applied after the current rotation).
    void Rotate(const glm::vec3& degrees) { SetLocalRotation(localRotation_ * EulerToQuat(degrees)); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    /// Index among the parent's children.
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    /// True if this is t or below t.
    bool IsChildOf(const Transform* t) const;
    /// Moves under a new parent (null = root). With worldPositionStays the world placement
    /// is kept, else the local values are. Refuses to make a cycle, and refuses (with a
    /// warning) for a scene object's transform, whose hierarchy the scene keeps: use
    /// GameObject::SetParent for those. Returns false when it refused.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);

private:
    friend class GameObject;
    friend class World;
    bool Reparent(Transform* newParent, bool worldPositionStays);
    bool sceneManaged_ = false;  // owned by a GameObject: only the scene may reparent it

    void MarkDirty();
    void Refresh() const;

    // Read by most frames (placing, syncing, walking up to a parent): first, together.
    Transform* parent_ = nullptr;
    mutable bool dirty_ = true;
    mutable uint32_t worldVersion_ = 0;
    uint32_t changeSlot_ = 0;  // 0: not watched
    mutable glm::vec3 worldPosition_{0};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
    mutable glm::vec3 worldScale_{1};
    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    std::vector<Transform*> children_;
    Object* owner_;
    // By change slot (slot 0 unused); made with the first slot and never freed, so transforms
    // outliving static destruction may still give theirs back.
    static std::vector<uint32_t>* changeStamps_;
};

}  // namespace engine
