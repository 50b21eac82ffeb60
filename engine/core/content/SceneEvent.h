// SceneEvent<Args...>: a list of handlers bound in content (target, component, method,
// optional fixed argument), resolved when the scene loads, plus handlers added in code.
// Invoking calls the bindings in order, then the code handlers; a binding whose target
// has been destroyed is skipped.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/Event.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

/// One resolved content binding.
struct SceneEventBinding {
    Ref<Object> target;
    const MethodInfo* method = nullptr;
    std::shared_ptr<void> fixedArg;  // set when the binding gives its own argument
    std::string description;         // "Store/Shelf PlacingZone.TriggerEntered", for the inspector
};

template <class... Args>
class SceneEvent {
public:
    std::vector<SceneEventBinding> bindings;
    /// Handlers added in code, called after the bindings.
    Event<Args...> listeners;

    void Invoke(Args... args) {
        void* argv[sizeof...(Args) + 1] = {const_cast<void*>(static_cast<const void*>(std::addressof(args)))...};
        // Copy: a handler may rebind the list.
        const std::vector<SceneEventBinding> snapshot = bindings;
        for (const auto& b : snapshot) {
            Object* target = b.target.Get();
            if (!target) continue;
            if (b.fixedArg) {
                void* fixed[1] = {b.fixedArg.get()};
                b.method->invoke(target, fixed);
            } else if (b.method->params.empty()) {
                b.method->invoke(target, nullptr);
            } else {
                b.method->invoke(target, argv);
            }
        }
        listeners.Invoke(args...);
    }
    size_t Count() const { return bindings.size() + listeners.Count(); }
    static std::vector<std::type_index> Signature() { return {std::type_index(typeid(std::decay_t<Args>))...}; }
};

namespace detail {
/// Reads a list of bindings; checks each method exists and fits the event's signature.
bool LoadBindings(const Json& v, const std::vector<std::type_index>& signature, std::vector<SceneEventBinding>& out,
                  LoadContext& ctx);
}  // namespace detail

template <class... Args>
struct FieldCodec<SceneEvent<Args...>> {
    static bool Load(const Json& v, SceneEvent<Args...>& out, LoadContext& ctx) {
        return detail::LoadBindings(v, SceneEvent<Args...>::Signature(), out.bindings, ctx);
    }
    static Json Dump(const SceneEvent<Args...>& e) { return e.bindings.size(); }
};

}  // namespace engine
