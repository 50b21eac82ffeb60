// IGatherable: something the player gathers by standing near it (a collectable tree).
#pragma once

#include <functional>

namespace engine {
class Transform;
}
namespace farm::_01_Scripts::Gameplay {
class ItemType;
}

namespace farm::_01_Scripts::Interfaces {

class IRawItemTaker;

/// Role of a gatherable source.
class IGatherable {
public:
    virtual ~IGatherable() = default;

    /// Starts gathering into itemTaker; callback runs when the gathering motion is over.
    virtual void Gather(IRawItemTaker* itemTaker, std::function<void()> callback) = 0;
    /// The kind it yields; the gathering checker picks the gatherer by it.
    virtual Gameplay::ItemType* GetMyType() = 0;
    /// Whether it can be gathered now.
    virtual bool IsGatherable() const = 0;
    /// Used to pick the nearest candidate.
    virtual engine::Transform* GetMyTransform() = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
