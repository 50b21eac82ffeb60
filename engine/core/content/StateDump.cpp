/*
 * Turns live scene objects into JSON by walking the world and reading each named component's
 * fields through the dump functions held in the type registry.
 */
#include "engine/core/content/StateDump.h"

#include <typeinfo>

namespace engine {

Json DumpFields(Object& object) {
    const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(object)));
    if (!info) return Json();
    std::vector<TypeInfo::FieldRef> fields;
    info->AllFields(fields);
    Json out = Json::object();
    for (const auto& f : fields) {
        if (!f.field->dump) continue;
        // An inherited field must be read at the address of the base that declared it, so the
        // declaring type does the cast.
        Json v = f.field->dump(f.owner->fromObject(&object));
        if (!v.is_null()) out[f.field->name] = std::move(v);
    }
    return out;
}

Json DumpObjects(const World& world) {
    Json list = Json::array();
    world.ForEachObject([&](GameObject& o) {
        Json e;
        e["path"] = o.Path();
        e["active"] = o.activeSelf();
        e["activeInHierarchy"] = o.activeInHierarchy();
        const glm::vec3 p = o.transform().position();
        e["position"] = {p.x, p.y, p.z};
        Json comps = Json::object();
        for (const auto& c : o.components()) {
            const std::string& type = c->TypeName();
            if (type.empty()) continue;
            std::string key = type;
            // A second component of one type becomes "Type[1]", a third "Type[2]", so none
            // overwrites another.
            for (int n = 1; comps.contains(key); ++n) key = type + "[" + std::to_string(n) + "]";
            Json fields = DumpFields(*c);
            // Listed only when disabled; a null from DumpFields becomes an object on this
            // assignment.
            if (!c->enabled()) fields["enabled"] = false;
            comps[key] = std::move(fields);
        }
        e["components"] = std::move(comps);
        list.push_back(std::move(e));
    });
    return list;
}

}  // namespace engine
