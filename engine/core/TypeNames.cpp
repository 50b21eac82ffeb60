/*
 * Keeps one table from C++ types to their content names, made on first use; registering a type
 * again replaces its name.
 */
#include "engine/core/TypeNames.h"

#include <map>

namespace engine {

static std::map<std::type_index, std::string>& Names() {
    static std::map<std::type_index, std::string> names;
    return names;
}

void SetTypeName(std::type_index type, const std::string& name) { Names()[type] = name; }

const std::string& TypeNameOf(std::type_index type) {
    static const std::string empty;
    auto it = Names().find(type);
    return it == Names().end() ? empty : it->second;
}

}  // namespace engine
