// IUnlocker: a character that pays money into unlock tiles and upgrade zones.
#pragma once

namespace engine {
class Transform;
}

namespace farm::_01_Scripts::Interfaces {

/// Role of a paying character (the player).
class IUnlocker {
public:
    virtual ~IUnlocker() = default;

    /// The payer's money is not zero.
    virtual bool HasMoney() = 0;
    /// Takes money through the money value's setter, so its change event fires.
    virtual void TakeMoney(int amount) = 0;
    /// Whether paying may go on now; callers retry 0.5 s later while false.
    virtual bool CanUnlock() = 0;
    /// Where flying money starts.
    virtual engine::Transform* GetMyTransform() = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
