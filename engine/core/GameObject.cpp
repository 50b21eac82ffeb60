/*
 * Implements the scene tree on top of Transform, whose parent and child links are turned back into
 * objects through Owner(). Changes of active state or parent are made here first and then handed
 * to the world, which refreshes the subtree. Paths are built upwards from an object and resolved
 * downwards one segment at a time. Components are attached quietly, or attached and woken when the
 * object is active.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), transform_(this), name_(std::move(name)) {
    transform_.sceneManaged_ = true;
}

GameObject::~GameObject() = default;

bool GameObject::NotDestroyed(const Component* c) { return !c->destroyed_; }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshSubtree(this);
}

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p ? static_cast<GameObject*>(p->Owner()) : nullptr;
}

GameObject* GameObject::GetChild(size_t i) const {
    const auto& kids = transform_.children();
    if (i >= kids.size()) return nullptr;
    // Every transform in a scene belongs to a GameObject.
    return static_cast<GameObject*>(kids[i]->Owner());
}

bool GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    GameObject* old = parent();
    // Past this line old and new parent differ, so at most one of them is null.
    if (newParent == old) return true;
    if (newParent && &newParent->world() != world_) return false;
    // A refused reparent returns before the root list or any flag has been touched.
    if (!transform_.Reparent(newParent ? &newParent->transform_ : nullptr, worldPositionStays)) return false;
    // The world's root list follows the parent link: gaining a first parent takes the object out,
    // and losing its parent appends it at the end.
    if (!old) world_->RemoveRoot(this);
    if (!newParent) world_->roots_.push_back(this);
    // Set before the refresh, so an object moved under one still being built is already marked
    // when the world visits it.
    if (newParent && newParent->building_) building_ = true;
    world_->NoteHoldersIn(this);
    world_->RefreshSubtree(this);
    return true;
}

std::string GameObject::Path() const {
    std::string seg = name_;
    const GameObject* p = parent();
    // Count earlier siblings with the same name.
    size_t repeat = 0;
    if (p) {
        for (size_t i = 0; i < p->childCount(); ++i) {
            const GameObject* s = p->GetChild(i);
            if (s == this) break;
            if (s->name_ == name_) ++repeat;
        }
    } else {
        for (const GameObject* s : world_->roots()) {
            if (s == this) break;
            if (s->name_ == name_) ++repeat;
        }
    }
    // The first of several equal names stays bare: three siblings called Box give Box, Box[1] and
    // Box[2].
    if (repeat) {
        seg.push_back('[');
        seg.append(std::to_string(repeat));
        seg.push_back(']');
    }
    if (!p) return seg;
    std::string path = p->Path();
    path.push_back('/');
    path.append(seg);
    return path;
}

// Finds the child named by one path segment, honouring a "[n]" repeat suffix.
static GameObject* FindChildSegment(const std::vector<GameObject*>& candidates, const std::string& seg) {
    std::string name = seg;
    size_t repeat = 0;
    if (!seg.empty() && seg.back() == ']') {
        const size_t open = seg.rfind('[');
        if (open != std::string::npos) {
            // For "Box[2]" open is 3 and the size 6, so one character is taken from index 4: "2".
            // A suffix that is empty or not all digits stays part of the name.
            const std::string num = seg.substr(open + 1, seg.size() - open - 2);
            if (!num.empty() && num.find_first_not_of("0123456789") == std::string::npos) {
                name = seg.substr(0, open);
                repeat = std::stoul(num);
            }
        }
    }
    for (GameObject* c : candidates)
        if (c->name() == name && !c->IsDestroying()) {
            // Each match counts repeat down, so "Box[2]" passes over two live children named Box
            // and returns the third.
            if (repeat == 0) return c;
            --repeat;
        }
    return nullptr;
}

GameObject* GameObject::Find(const std::string& relativePath) const {
    const GameObject* cur = this;
    size_t start = 0;
    while (cur && start <= relativePath.size()) {
        size_t slash = relativePath.find('/', start);
        // The last segment runs to the end of the string. "Canvas/Label" gives Canvas with start
        // moving to 7, then Label with slash at 12, which ends the loop.
        if (slash == std::string::npos) slash = relativePath.size();
        const std::string seg = relativePath.substr(start, slash - start);
        std::vector<GameObject*> kids;
        for (size_t i = 0; i < cur->childCount(); ++i) kids.push_back(cur->GetChild(i));
        cur = FindChildSegment(kids, seg);
        start = slash + 1;
        if (slash == relativePath.size()) break;
    }
    return const_cast<GameObject*>(cur);
}

GameObject* FindAtPath(const std::vector<GameObject*>& roots, const std::string& path) {
    const size_t slash = path.find('/');
    // Without a slash, substr gets npos as its length and the whole path is the root's name.
    GameObject* root = FindChildSegment(roots, path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->Find(path.substr(slash + 1));
}

void GameObject::AttachQuietBase(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    world_->NoteHolder(c.get());
    components_.push_back(std::move(c));
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    AttachQuietBase(std::move(c));
    if (!activeInHierarchy_) return;
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have switched the object or component off or destroyed it, so the conditions are
    // read again after it.
    if (raw->enabled_ && activeInHierarchy_ && !raw->destroyed_) world_->GoLive(raw);
}

}  // namespace engine
