// The registered name of each component and asset type (filled by the content registry).
#pragma once

#include <string>
#include <typeindex>

namespace engine {

/// Remembers the name a C++ type is known by in content.
void SetTypeName(std::type_index type, const std::string& name);
/// The name of a type, or "" when it was never registered.
const std::string& TypeNameOf(std::type_index type);

}  // namespace engine
