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
        // A handler may rebind the list: the calls are those of the list as it was. Most
        // events have a few bindings, copied on the stack so that a raise allocates nothing.
        constexpr size_t kOnStack = 8;
        const size_t n = bindings.size();
        if (n <= kOnStack) {
            Call calls[kOnStack];
            for (size_t i = 0; i < n; ++i) calls[i] = Call::Of(bindings[i]);
            for (size_t i = 0; i < n; ++i) calls[i].Run(argv);
        } else {
            std::vector<Call> calls;
            calls.reserve(n);
            for (const auto& b : bindings) calls.push_back(Call::Of(b));
            for (const Call& c : calls) c.Run(argv);
        }
        listeners.Invoke(args...);
    }
    size_t Count() const { return bindings.size() + listeners.Count(); }
    static std::vector<std::type_index> Signature() { return {std::type_index(typeid(std::decay_t<Args>))...}; }

private:
    // What a binding's call needs, kept alive past a rebinding (the fixed argument is shared).
    struct Call {
        Ref<Object> target;
        const MethodInfo* method = nullptr;
        std::shared_ptr<void> fixedArg;

        static Call Of(const SceneEventBinding& b) { return {b.target, b.method, b.fixedArg}; }
        void Run(void** argv) const {
            Object* t = target.Get();
            if (!t) return;
            if (fixedArg) {
                void* fixed[1] = {fixedArg.get()};
                method->invoke(t, fixed);
            } else if (method->params.empty()) {
                method->invoke(t, nullptr);
            } else {
                method->invoke(t, argv);
            }
        }
    };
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
