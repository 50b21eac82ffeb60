// The registry of component, asset and record types: what content may name, which fields
// each type has (under their documented names), and which methods scene events may bind.
// The content loader, the state dump and the tests all read it.
//
//   engine::Register<GivingZone>("GivingZone")
//       .Field("spawnTimeBetweenItems", &GivingZone::spawnTimeBetweenItems)
//       .Method("TriggerEntered", &GivingZone::TriggerEntered);
//
// Index:
//   LoadContext ...... where a value is being read from, reference resolution, errors
//   FieldCodec<T> .... how a C++ type is read from content and written to the state dump
//   TypeInfo ......... one registered type; TypeRegistry, Register<T>(), RegisterEnum<T>()
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/Math.h"
#include "engine/core/Asset.h"
#include "engine/core/World.h"

namespace engine {

using Json = nlohmann::json;
class ObjectTemplate;
struct TypeInfo;
struct FieldInfo;

/// Where the loader stands, for resolving references and for error messages.
struct LoadContext {
    World* world = nullptr;
    std::string file;        // content file being read
    std::string objectPath;  // object being read
    std::string component;   // component type being read
    std::string field;       // field (and list index) being read
    /// Objects that "object" references resolve against (scene roots, or a template's root).
    std::vector<GameObject*> roots;
    /// Finds a template by name (set by the loader).
    std::function<const ObjectTemplate*(const std::string&)> findTemplate;
    std::string error;      // first error; loading stops at it
    bool isScene = false;   // building a scene (persist marks allowed)
    bool useAssets = true;  // enable referenced assets (their first use)
    /// Persist marks met while building, turned into keys once the tree is complete.
    struct PersistMember {
        Ref<Component> component;
        const TypeInfo* owner;
        const FieldInfo* field;
        std::string key;
    };
    std::vector<Ref<GameObject>> persistActive;
    std::vector<PersistMember> persistMembers;

    bool Fail(const std::string& what);
    bool ok() const { return error.empty(); }
    GameObject* ResolveObject(const std::string& path) const;
    DataAsset* ResolveAsset(const std::string& name) const;
    /// "file: object: Component.field: " for messages.
    std::string Where() const;
};

/// Reads a field's value from content; Dump gives what the state dump writes for it: a
/// number, bool, string or vector; a list's length; a reference's path or asset name. Null
/// means "not listed".
template <class T, class Enable = void>
struct FieldCodec;  // Load(const Json&, T&, LoadContext&) -> bool; Dump(const T&) -> Json

/// Marks a type registered as a record (a plain struct with fields, nested in content).
template <class T>
struct IsRecord : std::false_type {};

// ---- enums --------------------------------------------------------------------------

/// Names of an enum's values, for content (written as strings; numbers are accepted too).
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
};
template <class E>
void RegisterEnum(std::vector<std::pair<std::string, E>> names) {
    EnumNames<E>::Table() = std::move(names);
}

// ---- types --------------------------------------------------------------------------

/// The numbers a field accepts (each component of a vector, each element of a list),
/// checked at load. Special values the game gives meaning to (-1: "none") are kept apart.
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;
    std::vector<double> also;  // accepted besides [min, max]

    static FieldRange AtLeast(double m) { return Make(m, std::numeric_limits<double>::infinity(), false); }
    static FieldRange Positive() { return Make(0, std::numeric_limits<double>::infinity(), true); }
    static FieldRange Between(double lo, double hi) { return Make(lo, hi, false); }
    FieldRange Or(double special) const {
        FieldRange r = *this;
        r.also.push_back(special);
        return r;
    }
    bool Contains(double v) const;
    static FieldRange Make(double lo, double hi, bool exclusive) {
        FieldRange r;
        r.min = lo;
        r.max = hi;
        r.minExclusive = exclusive;
        return r;
    }
    /// "> 0", ">= 0", "from 0 to 1", "-1 or >= 1", for messages.
    std::string Describe() const;
};

namespace detail {
// Whether every number of a field's value lies in range.
template <class F>
bool InRange(const F& v, const FieldRange& r) {
    if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>) {
        return r.Contains(double(v));
    } else if constexpr (std::is_same_v<F, glm::vec2> || std::is_same_v<F, glm::vec3> || std::is_same_v<F, glm::vec4>) {
        for (int i = 0; i < F::length(); ++i)
            if (!r.Contains(double(v[i]))) return false;
        return true;
    } else if constexpr (std::is_same_v<F, std::vector<int>> || std::is_same_v<F, std::vector<float>>) {
        for (const auto& e : v)
            if (!r.Contains(double(e))) return false;
        return true;
    } else {
        static_assert(sizeof(F) == 0, "a range applies to numbers, vectors and lists of numbers");
        return false;
    }
}
}  // namespace detail

/// One field of a registered type.
struct FieldInfo {
    std::string name;
    /// Set when the field declared one; checked at load and when a saved value comes back.
    std::optional<FieldRange> range;
    std::function<bool(void* self, const Json& value, LoadContext&)> load;
    std::function<Json(const void* self)> dump;  // null Json: not shown in the state dump
    /// Plain int or bool fields can be persisted by content.
    enum class Persist { No, Int, Bool } persist = Persist::No;
    /// For those: the member's address in an object (the save watches it every frame).
    std::function<const void*(const void* self)> address;
    /// For a persisted member whose sound values depend on the rest of its component (a price
    /// up to its tile's full price): the values a save may bring back, and the one used in
    /// place of any other (unset: the nearest in range). Without it a saved value is held to
    /// `range`. See Persistence.
    struct SavedBound {
        std::function<FieldRange(const void* self)> range;
        std::function<long long(const void* self)> instead;
    };
    std::optional<SavedBound> saved;
};

/// One method that scene events may bind.
struct MethodInfo {
    std::string name;
    std::vector<std::type_index> params;  // decayed parameter types
    /// Reads a fixed argument from content for a one-parameter method.
    std::function<bool(const Json&, std::shared_ptr<void>&, LoadContext&)> parseFixed;
    /// Calls the method on target with pointers to its arguments.
    std::function<void(Object* target, void* const* args)> invoke;
};

/// A registered type.
struct TypeInfo {
    enum class Kind { Component, Asset, Record } kind = Kind::Component;
    std::string name;
    std::type_index type = typeid(void);
    /// Registered base classes, whose fields and methods it has (looked up when used, so a
    /// base may register after the types built on it).
    std::vector<std::type_index> bases;
    std::vector<const TypeInfo*> Bases() const;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Component>()> makeComponent;
    std::function<std::unique_ptr<DataAsset>()> makeAsset;
    /// Casts an Object of this type to the address its fields were registered against
    /// (null when the object is not of this type).
    std::function<void*(Object*)> fromObject;

    /// A field (own or of a base) and the type that declared it.
    struct FieldRef {
        const TypeInfo* owner;
        const FieldInfo* field;
    };
    FieldRef FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method, const TypeInfo** owner = nullptr) const;
    /// Fields in declaration order, bases first.
    void AllFields(std::vector<FieldRef>& out) const;
    /// The first component of this type on object, or null.
    Component* FindComponentOn(const GameObject& object) const;
};

/// Every registered type by name and by C++ type.
class TypeRegistry {
public:
    static TypeRegistry& Get();
    TypeInfo& Add(TypeInfo info);
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    const std::vector<const TypeInfo*>& All() const { return order_; }

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::vector<const TypeInfo*> order_;
};

namespace detail {
/// Throws std::logic_error: a registration names a field the type does not have.
[[noreturn]] void NoSuchField(const std::string& type, const std::string& field);
}  // namespace detail

/// Fluent registration of one type's fields and methods.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.load = [member](void* self, const Json& v, LoadContext& ctx) {
            return FieldCodec<F>::Load(v, static_cast<T*>(self)->*member, ctx);
        };
        AddField(std::move(f), member);
        return *this;
    }

    /// A number field (or vector, or list of numbers) that accepts only values in range.
    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member, FieldRange range) {
        FieldInfo f;
        f.name = name;
        f.range = range;
        f.load = [member, range](void* self, const Json& v, LoadContext& ctx) {
            F& out = static_cast<T*>(self)->*member;
            if (!FieldCodec<F>::Load(v, out, ctx)) return false;
            if (!detail::InRange(out, range))
                return ctx.Fail("expected a value " + range.Describe() + ", got " + v.dump());
            return true;
        };
        AddField(std::move(f), member);
        return *this;
    }

    /// What a save may bring back for the persisted int `name` (registered before), given the
    /// component as content built it, and what replaces anything else (see FieldInfo::saved).
    template <class RangeOf, class Instead>
    TypeBuilder& Saved(const std::string& name, RangeOf rangeOf, Instead instead) {
        for (FieldInfo& f : info_.fields) {
            if (f.name != name) continue;
            f.saved = FieldInfo::SavedBound{
                [rangeOf](const void* self) { return rangeOf(*static_cast<const T*>(self)); },
                [instead](const void* self) { return static_cast<long long>(instead(*static_cast<const T*>(self))); }};
            return *this;
        }
        if (!info_.name.empty()) detail::NoSuchField(info_.name, name);
        return *this;
    }
    /// The same, a value outside replaced by the nearest in range.
    template <class RangeOf>
    TypeBuilder& Saved(const std::string& name, RangeOf rangeOf) {
        for (FieldInfo& f : info_.fields) {
            if (f.name != name) continue;
            f.saved = FieldInfo::SavedBound{
                [rangeOf](const void* self) { return rangeOf(*static_cast<const T*>(self)); }, nullptr};
            return *this;
        }
        if (!info_.name.empty()) detail::NoSuchField(info_.name, name);
        return *this;
    }

private:
    template <class F>
    void AddField(FieldInfo f, F T::*member) {
        f.dump = [member](const void* self) { return FieldCodec<F>::Dump(static_cast<const T*>(self)->*member); };
        if constexpr (std::is_same_v<F, int> || std::is_same_v<F, bool>) {
            f.persist = std::is_same_v<F, int> ? FieldInfo::Persist::Int : FieldInfo::Persist::Bool;
            f.address = [member](const void* self) -> const void* { return &(static_cast<const T*>(self)->*member); };
        }
        info_.fields.push_back(std::move(f));
    }

public:
    /// A base type registered earlier: its fields and methods belong to T too.
    template <class B>
    TypeBuilder& Base();

    template <class R, class... P>
    TypeBuilder& Method(const std::string& name, R (T::*fn)(P...)) {
        MethodInfo m;
        m.name = name;
        m.params = {std::type_index(typeid(std::decay_t<P>))...};
        if constexpr (sizeof...(P) == 1) {
            m.parseFixed = [](const Json& v, std::shared_ptr<void>& out, LoadContext& ctx) {
                using A = std::decay_t<std::tuple_element_t<0, std::tuple<P...>>>;
                auto value = std::make_shared<A>();
                if (!FieldCodec<A>::Load(v, *value, ctx)) return false;
                out = value;
                return true;
            };
        }
        m.invoke = [fn](Object* target, void* const* args) {
            if (T* self = dynamic_cast<T*>(target)) CallWith(self, fn, args, std::index_sequence_for<P...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    template <class R, class... P, size_t... I>
    static void CallWith(T* self, R (T::*fn)(P...), void* const* args, std::index_sequence<I...>) {
        (void)args;
        (self->*fn)(*static_cast<std::decay_t<P>*>(args[I])...);
    }
    TypeInfo& info_;
};

namespace detail {
template <class T>
TypeInfo MakeInfo(const std::string& name) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.kind = TypeInfo::Kind::Component;
        detail::NoteHooks<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.makeComponent = [] { return std::make_unique<T>(); };
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    } else if constexpr (std::is_base_of_v<DataAsset, T>) {
        info.kind = TypeInfo::Kind::Asset;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.makeAsset = [] { return std::make_unique<T>(); };
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    } else {
        info.kind = TypeInfo::Kind::Record;
    }
    return info;
}
void NoteTypeName(std::type_index type, const std::string& name);
/// Throws std::logic_error: `name` is taken by another C++ type.
[[noreturn]] void NameTakenByAnotherType(const std::string& name);
/// A throwaway record for a repeated registration to write into.
TypeInfo& Discarded();

}  // namespace detail

/// Registers T under a content name (a component, a data asset, or a plain record).
/// Registering T again under its name changes nothing (registration may run more than
/// once); a name already taken by another type is a mistake in the code and throws
/// std::logic_error at start-up, before any content is read.
template <class T>
TypeBuilder<T> Register(const std::string& name) {
    TypeRegistry& r = TypeRegistry::Get();
    if (const TypeInfo* existing = r.Find(name)) {
        if (existing->type != std::type_index(typeid(T))) detail::NameTakenByAnotherType(name);
        return TypeBuilder<T>(detail::Discarded());
    }
    detail::NoteTypeName(typeid(T), name);
    return TypeBuilder<T>(r.Add(detail::MakeInfo<T>(name)));
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base of T");
    info_.bases.push_back(std::type_index(typeid(B)));
    return *this;
}

}  // namespace engine

#include "engine/core/content/FieldCodecs.h"
