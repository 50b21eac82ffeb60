// The JSON form of one int value, the twin of FloatBasic, kept for editor tooling.
#pragma once

#include <string>
#include <utility>

#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// A named int record.
struct IntBasic {
    std::string Name;
    int Value = 0;

    IntBasic() = default;
    IntBasic(std::string name, int value) : Name(std::move(name)), Value(value) {}

    /// Lets editor tooling check that it can reach game code.
    void FollowThisMethid();
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts

// Nested in content as a plain record.
ENGINE_RECORD(farm::_01_Scripts::GameDataSystemScripts::IntBasic);
