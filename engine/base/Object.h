// Object identity and weak handles.
//
// Every scene object, component and transform is an Object: it gets a generational id
// when constructed and gives it up when destroyed. A Ref<T> remembers the id, so it reads
// null as soon as its target is gone, even if the memory has been reused since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

/// Identifies one Object for its whole life; never reused for another object.
struct ObjectId {
    uint32_t index = 0;  // 0 is the null id
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object;

/// Process-wide table of live objects. Main thread only.
class ObjectTable {
public:
    static ObjectTable& Get();
    ObjectId Register(Object* object);
    void Unregister(ObjectId id);
    /// The object behind id, or null when it has been destroyed.
    Object* Resolve(ObjectId id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    size_t LiveCount() const { return live_; }
    /// Starts fetching what Resolve(id) reads, for walks that resolve many ids in a row.
    void Prefetch(ObjectId id) const {
        if (id.index < slots_.size()) __builtin_prefetch(&slots_[id.index]);
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_{Slot{}};
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

/// Base of everything a Ref can point at. Not copyable: identity is the point.
class Object {
public:
    Object() : id_(ObjectTable::Get().Register(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::Get().Unregister(id_); }
    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

/// Weak handle to an Object (or to an interface an Object implements).
/// Reads null once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    T* Get() const { return ObjectTable::Get().Resolve(id_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    /// True for a handle that was set to an object that has since been destroyed.
    bool IsDangling() const { return id_.index != 0 && !ObjectTable::Get().Resolve(id_); }
    ObjectId Id() const { return id_; }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        id_ = {};
        if (!target) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            id_ = static_cast<const Object*>(target)->Id();
        } else {
            // Interfaces reach their Object through the dynamic type.
            auto* obj = dynamic_cast<const Object*>(target);
            if (obj)
                id_ = obj->Id();
            else
                ptr_ = nullptr;
        }
    }

private:
    ObjectId id_{};
    T* ptr_ = nullptr;
};

}  // namespace engine
