// How each kind of C++ field is read from content and shown in the state dump.
// Included by TypeRegistry.h; add a specialisation of FieldCodec for a new kind.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/content/TypeRegistry.h"

namespace engine {

/// Largest magnitude of a vector component in content (positions, sizes, colours): a
/// kilometre-scale world, far below where float maths breaks down.
inline constexpr double kMaxVectorComponent = 1e5;

namespace detail {
std::string KindOf(const Json& v);
bool WrongKind(LoadContext& ctx, const char* expected, const Json& v);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static bool Load(const Json& v, bool& out, LoadContext& ctx) {
        if (!v.is_boolean()) return detail::WrongKind(ctx, "true or false", v);
        out = v.get<bool>();
        return true;
    }
    static Json Dump(const bool& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Load(const Json& v, T& out, LoadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        const std::string range =
            "a whole number from " + std::to_string(Limits::min()) + " to " + std::to_string(Limits::max());
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() > uint64_t(Limits::max())) return ctx.Fail("expected " + range);
            out = static_cast<T>(v.get<uint64_t>());
            return true;
        }
        if (v.is_number_integer()) {
            const int64_t i = v.get<int64_t>();
            if (i < int64_t(Limits::min()) || (i > 0 && uint64_t(i) > uint64_t(Limits::max())))
                return ctx.Fail("expected " + range);
            out = static_cast<T>(i);
            return true;
        }
        if (v.is_number_float()) {
            // Range first: converting a double outside T is undefined.
            const double d = v.get<double>();
            if (!(d >= double(Limits::min()) && d <= double(Limits::max()))) return ctx.Fail("expected " + range);
            if (d == std::trunc(d)) {
                out = static_cast<T>(d);
                return true;
            }
        }
        return detail::WrongKind(ctx, "a whole number", v);
    }
    static Json Dump(const T& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Load(const Json& v, T& out, LoadContext& ctx) {
        if (!v.is_number()) return detail::WrongKind(ctx, "a number", v);
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<T>::max()))
            return ctx.Fail("expected a finite number");
        out = static_cast<T>(d);
        return true;
    }
    static Json Dump(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool Load(const Json& v, std::string& out, LoadContext& ctx) {
        if (!v.is_string()) return detail::WrongKind(ctx, "a string", v);
        out = v.get<std::string>();
        return true;
    }
    static Json Dump(const std::string& v) { return v; }
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Load(const Json& v, V& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != N)
            return detail::WrongKind(ctx, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[r, g, b, a]", v);
        for (int i = 0; i < N; ++i) {
            const Json& e = v[static_cast<size_t>(i)];
            if (!e.is_number()) return detail::WrongKind(ctx, "a list of numbers", v);
            const double d = e.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > kMaxVectorComponent)
                return ctx.Fail("expected numbers within +-" + std::to_string(int64_t(kMaxVectorComponent)));
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    static Json Dump(const V& v) {
        Json j = Json::array();
        for (int i = 0; i < N; ++i) j.push_back(v[i]);
        return j;
    }
};
template <>
struct FieldCodec<glm::vec2> : VecCodec<2> {};
template <>
struct FieldCodec<glm::vec3> : VecCodec<3> {};
template <>
struct FieldCodec<glm::vec4> : VecCodec<4> {};

/// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<glm::quat> {
    static bool Load(const Json& v, glm::quat& out, LoadContext& ctx) {
        glm::vec3 e;
        if (!VecCodec<3>::Load(v, e, ctx)) return false;
        out = EulerToQuat(e);
        return true;
    }
    static Json Dump(const glm::quat& q) { return VecCodec<3>::Dump(QuatToEuler(q)); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Load(const Json& v, E& out, LoadContext& ctx) {
        const auto& table = EnumNames<E>::Table();
        if (v.is_string()) {
            for (const auto& [name, value] : table)
                if (name == v.get<std::string>()) {
                    out = value;
                    return true;
                }
            std::string names;
            for (const auto& [name, value] : table) names += (names.empty() ? "" : ", ") + name;
            return ctx.Fail("unknown value \"" + v.get<std::string>() + "\" (one of: " + names + ")");
        }
        if (v.is_number_integer()) {
            // A number must be one of the named values (when the enum lists its names).
            for (const auto& [name, value] : table)
                if (v.get<int64_t>() == static_cast<int64_t>(value)) {
                    out = value;
                    return true;
                }
            if (table.empty() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 255) {
                out = static_cast<E>(v.get<int>());
                return true;
            }
            return ctx.Fail("unknown value " + v.dump() + " (a name or the number of one)");
        }
        return detail::WrongKind(ctx, "a name", v);
    }
    static Json Dump(const E& v) {
        for (const auto& [name, value] : EnumNames<E>::Table())
            if (value == v) return name;
        return static_cast<int>(v);
    }
};

/// Lists load element by element and show as their length.
template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Load(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) return detail::WrongKind(ctx, "a list", v);
        out.clear();
        out.resize(v.size());
        const std::string field = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            T element{};
            if (!FieldCodec<T>::Load(v[i], element, ctx)) return false;
            out[i] = std::move(element);
        }
        ctx.field = field;
        return true;
    }
    static Json Dump(const std::vector<T>& v) { return v.size(); }
};

/// A data asset by name: {"asset": "PlayerMoney"}; null for none.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static bool Load(const Json& v, T*& out, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        if (!v.is_object() || !v.contains("asset") || !v["asset"].is_string())
            return detail::WrongKind(ctx, "{\"asset\": name} or null", v);
        DataAsset* a = ctx.ResolveAsset(v["asset"].get<std::string>());
        if (!a) return ctx.Fail("no asset named \"" + v["asset"].get<std::string>() + "\"");
        out = dynamic_cast<T*>(a);
        if (!out)
            return ctx.Fail("asset \"" + a->assetName() + "\" is a " + a->TypeName() +
                            ", not the kind this field holds");
        if (ctx.world && ctx.useAssets) ctx.world->assets().Use(a);
        return true;
    }
    static Json Dump(T* const& v) { return v ? Json(v->assetName()) : Json(); }
};

/// A template by name: {"template": "Tomato"}.
template <>
struct FieldCodec<const ObjectTemplate*> {
    static bool Load(const Json& v, const ObjectTemplate*& out, LoadContext& ctx);
    static Json Dump(const ObjectTemplate* const& v) { return v ? Json(v->TemplateName()) : Json(); }
};

namespace detail {
/// Resolves {"object": path} or {"component": path, "type": name} to an object and, for
/// the second form, one of its components of that type.
bool ResolveSceneRef(const Json& v, LoadContext& ctx, GameObject*& object, Object*& component);
}  // namespace detail

/// A scene object, transform or component (or interface) by path:
/// {"object": "Store/Player"} or {"component": "Store/Player", "type": "ItemCarrier"}.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Load(const Json& v, Ref<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        GameObject* object = nullptr;
        Object* component = nullptr;
        if (!detail::ResolveSceneRef(v, ctx, object, component)) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            out = object;
        } else if constexpr (std::is_same_v<T, Transform>) {
            out = &object->transform();
        } else {
            T* t = component ? dynamic_cast<T*>(component) : object->GetComponent<T>();
            if (!t) return ctx.Fail("\"" + object->Path() + "\" has no component of the kind this field holds");
            out = t;
        }
        return true;
    }
    static Json Dump(const Ref<T>& r) {
        T* t = r.Get();
        if (!t) return Json();
        if constexpr (std::is_same_v<T, GameObject>)
            return t->Path();
        else if constexpr (std::is_same_v<T, Transform>)
            return static_cast<GameObject*>(t->Owner())->Path();
        else if (auto* c = dynamic_cast<Component*>(t))
            return c->gameObject()->Path();
        return Json();
    }
};

/// Raw pointers to scene objects, transforms and components: the arguments scene events
/// pass (a trigger's transform, an announced object). They cannot be fixed in content, since
/// a binding would then hold a pointer to something that may be destroyed; the dump shows
/// the object's path.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_base_of_v<DataAsset, T>>> {
    static bool Load(const Json&, T*&, LoadContext& ctx) {
        return ctx.Fail("a scene object comes from the event that is raised; a binding cannot fix one");
    }
    static Json Dump(T* const& v) {
        if (!v) return Json();
        if constexpr (std::is_same_v<T, GameObject>)
            return v->Path();
        else if constexpr (std::is_same_v<T, Transform>) {
            auto* o = dynamic_cast<GameObject*>(v->Owner());
            return o ? Json(o->Path()) : Json();
        } else if constexpr (std::is_base_of_v<Component, T>) {
            return v->gameObject() ? Json(v->gameObject()->Path()) : Json();
        }
        return Json();
    }
};

/// A record: a plain struct registered with Register<T>, written as a JSON object.
template <class T>
struct FieldCodec<T, std::enable_if_t<IsRecord<T>::value>> {
    static bool Load(const Json& v, T& out, LoadContext& ctx);
    static Json Dump(const T&) { return Json(); }
};

namespace detail {
bool LoadRecordFields(const TypeInfo& info, void* self, const Json& v, LoadContext& ctx);
}

template <class T>
bool FieldCodec<T, std::enable_if_t<IsRecord<T>::value>>::Load(const Json& v, T& out, LoadContext& ctx) {
    const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(T)));
    if (!info) return ctx.Fail("record type is not registered");
    return detail::LoadRecordFields(*info, &out, v, ctx);
}

}  // namespace engine

/// Declares a struct as a content record (use at global scope, after the struct).
#define ENGINE_RECORD(T) \
    template <>          \
    struct engine::IsRecord<T> : std::true_type {}
