/*
 * Keeps local values as the truth and works out world values on demand. Setters store a local
 * value and call MarkDirty, which flags the subtree; the next world read calls Refresh, which
 * brings the parents up to date first and then this transform. World setters convert through the
 * parent and end in the local ones. Change stamps sit in one shared array, indexed by slots that
 * destroyed transforms give back for reuse.
 */
#include "engine/base/Transform.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

std::vector<uint32_t>* Transform::changeStamps_ = nullptr;

// Change slots given back, for the next transform that asks.
static std::vector<uint32_t>& FreeChangeSlots() {
    // Never freed, so a transform destroyed during static destruction can still return its slot.
    static auto* free = new std::vector<uint32_t>;
    return *free;
}

uint32_t Transform::ChangeSlot() {
    if (changeSlot_ != 0) return changeSlot_;
    if (!changeStamps_) changeStamps_ = new std::vector<uint32_t>(1, 0);
    std::vector<uint32_t>& free = FreeChangeSlots();
    if (!free.empty()) {
        changeSlot_ = free.back();
        free.pop_back();
        ++(*changeStamps_)[changeSlot_];  // unlike whatever its last holder had
    } else {
        changeSlot_ = static_cast<uint32_t>(changeStamps_->size());
        changeStamps_->push_back(0);
    }
    return changeSlot_;
}

Transform::~Transform() {
    if (changeSlot_ != 0) FreeChangeSlots().push_back(changeSlot_);
    // The scene destroys children first; anything left is detached, not left dangling.
    for (Transform* c : children_) c->parent_ = nullptr;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
}

void Transform::MarkDirty() {
    // A dirty transform always has dirty descendants, so we can stop at one.
    if (dirty_) return;
    dirty_ = true;
    // Moves once per step from clean to dirty: further sets before the next Refresh leave the
    // stamp where it is.
    if (changeSlot_ != 0) ++(*changeStamps_)[changeSlot_];
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::Refresh() const {
    if (!dirty_) return;
    if (parent_) {
        // The parent must be clean before this one is: a clean transform under a dirty parent
        // would break the rule MarkDirty stops on, and later changes above would not reach it.
        parent_->Refresh();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
        // Scale, then rotate, then move: local (0, 0, 1) under a parent at (10, 0, 0) with yaw 90
        // and scale 2 becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    dirty_ = false;
    ++worldVersion_;
}

// An axis scaled to 0 has no inverse; it yields 0 rather than infinity or NaN, which would spread
// to everything below.
static glm::vec3 SafeDivide(const glm::vec3& v, const glm::vec3& s) {
    auto d = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

void Transform::SetPosition(const glm::vec3& p) {
    if (parent_)
        SetLocalPosition(parent_->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const glm::quat& r) {
    if (parent_)
        SetLocalRotation(glm::inverse(parent_->rotation()) * r);
    else
        SetLocalRotation(r);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    Refresh();
    return worldPosition_ + worldRotation_ * (worldScale_ * local);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    Refresh();
    // Undoes TransformPoint in reverse order: position, rotation, scale.
    return SafeDivide(glm::inverse(worldRotation_) * (world - worldPosition_), worldScale_);
}

void Transform::LookAt(const glm::vec3& target) {
    const glm::vec3 d = target - position();
    // With the target at this position there is no direction, so the rotation is kept;
    // LookRotation would reset it to identity.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d));
}

size_t Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts the list without this transform: moving a to 1 in a, b, c gives b, a, c.
    // Larger values put it last.
    sib.insert(sib.begin() + static_cast<long>(std::min(index, sib.size())), this);
}

bool Transform::IsChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (sceneManaged_) {
        Log::Get().Warning("Transform::SetParent on a scene object: use GameObject::SetParent");
        return false;
    }
    return Reparent(newParent, worldPositionStays);
}

bool Transform::Reparent(Transform* newParent, bool worldPositionStays) {
    // Already there: a success that keeps the sibling order.
    if (newParent == parent_) return true;
    // IsChildOf counts the transform itself, so this also refuses making it its own parent.
    if (newParent && newParent->IsChildOf(this)) return false;
    // World values must be read while the old parent is still linked; afterwards Refresh would use
    // the new one.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    dirty_ = false;  // force MarkDirty to walk the subtree
    MarkDirty();
    if (worldPositionStays) {
        if (parent_) {
            // Solves parent * local = world for the local value; likewise a world scale of 6 under
            // a parent scale of 2 gives 3.
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            localScale_ = SafeDivide(ws, parent_->lossyScale());
            localPosition_ = parent_->InverseTransformPoint(wp);
        } else {
            localRotation_ = wr;
            localScale_ = ws;
            localPosition_ = wp;
        }
        // The local values were written directly, so the flag is cleared again to let MarkDirty
        // move the stamp for them.
        dirty_ = false;
        MarkDirty();
    }
    return true;
}

}  // namespace engine
