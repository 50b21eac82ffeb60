// Event<Args...>: a code-bound list of handlers, called synchronously in the order added.
//
// Handlers are member functions of an object (removed by the same object and function)
// or free callables (removed by the token Add returned). Adding during a raise takes
// effect from the next raise; removing during a raise takes effect at once, so a handler
// removed by an earlier one in the same raise is not called.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Token = uint64_t;

    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Handler h;
        h.object = object;
        StoreMethod(h, method);
        h.thunk = &CallMethod<T>;
        h.token = nextToken_++;
        handlers_.push_back(std::move(h));
    }

    /// Removes the first live handler bound to this object and method, if any.
    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Handler key;
        StoreMethod(key, method);
        for (auto& h : handlers_) {
            if (h.alive && h.object == object && h.methodSize == key.methodSize &&
                std::memcmp(h.method, key.method, key.methodSize) == 0) {
                Kill(h);
                return;
            }
        }
    }

    Token Add(std::function<void(Args...)> fn) {
        Handler h;
        h.call = std::move(fn);
        h.token = nextToken_++;
        handlers_.push_back(std::move(h));
        return handlers_.back().token;
    }

    void Remove(Token token) {
        for (auto& h : handlers_)
            if (h.alive && h.token == token) {
                Kill(h);
                return;
            }
    }

    void Invoke(Args... args) {
        ++raising_;
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i) {
            const Handler& h = handlers_[i];
            if (!h.alive) continue;
            if (h.thunk) {
                // The thunk reads the object and method before the call moves anything.
                h.thunk(h.object, h.method, args...);
                continue;
            }
            // Copy: the handler may add to the list and move the vector.
            auto call = h.call;
            call(args...);
        }
        if (--raising_ == 0 && dead_ > 0) Compact();
    }

    bool HasHandlers() const { return Count() > 0; }
    size_t Count() const { return handlers_.size() - dead_; }
    void Clear() {
        for (auto& h : handlers_)
            if (h.alive) Kill(h);
    }

private:
    // A member handler is called through a thunk, not a std::function: object and method
    // pointer do not fit std::function's inline storage, so each raise would allocate.
    using Thunk = void (*)(const void* object, const unsigned char* method, Args...);

    struct Handler {
        const void* object = nullptr;
        alignas(8) unsigned char method[32] = {};
        size_t methodSize = 0;
        Thunk thunk = nullptr;              // member handlers
        std::function<void(Args...)> call;  // free callables
        Token token = 0;
        bool alive = true;
    };

    template <class M>
    static void StoreMethod(Handler& h, M method) {
        static_assert(sizeof(M) <= sizeof(h.method));
        std::memcpy(h.method, &method, sizeof(M));
        h.methodSize = sizeof(M);
    }

    template <class T>
    static void CallMethod(const void* object, const unsigned char* stored, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, stored, sizeof method);
        (static_cast<T*>(const_cast<void*>(object))->*method)(args...);
    }

    void Kill(Handler& h) {
        h.alive = false;
        h.call = nullptr;
        ++dead_;
        if (raising_ == 0) Compact();
    }

    void Compact() {
        std::erase_if(handlers_, [](const Handler& h) { return !h.alive; });
        dead_ = 0;
    }

    std::vector<Handler> handlers_;
    Token nextToken_ = 1;
    int raising_ = 0;
    size_t dead_ = 0;
};

}  // namespace engine
