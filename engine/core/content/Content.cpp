/*
 * Turns JSON content into data assets, templates and scenes, finding fields and methods by name in
 * a registry of C++ types. LoadFolder parses the files; LoadJson creates the assets, registers the
 * templates, fills the asset fields, tries each template and hands the scenes to the world.
 * Objects are built in two passes, BuildObject for the tree and ApplyFields for component values,
 * so a reference may name an object listed later. A LoadContext accompanies the loading of fields
 * and objects with the current position, the roots that paths start from and the first error.
 * Scenes and templates keep a raw pointer to their Content, which must outlive them.
 */
#include "engine/core/content/Content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/base/Log.h"
#include "engine/core/TypeNames.h"
#include "engine/core/content/SceneEvent.h"

namespace engine {

namespace fs = std::filesystem;

// ---- registry -------------------------------------------------------------------------

bool FieldRange::Contains(double v) const {
    // Extra values pass even outside the interval: with min 1, max 10 and also {0}, 0 is accepted
    // and 0.5 refused. The match is exact, without tolerance.
    for (double a : also)
        if (v == a) return true;
    // minExclusive affects the lower bound alone; max itself is accepted. NaN fails, since
    // comparisons with it are false.
    return (minExclusive ? v > min : v >= min) && v <= max;
}

// Puts the rule of Contains into words: min 0 exclusive with max 1 gives "above 0 up to 1", and
// min 1, max 10 with also {0} gives "0 or from 1 to 10". An infinite bound counts as none.
std::string FieldRange::Describe() const {
    auto num = [](double d) {
        // to_string prints six decimals: 0.020000 is cut to 0.02, and 10.000000 to "10.", which
        // then loses its point. The point stops the trimming, so the zero of 10 survives. A value
        // too small for six decimals reads as 0.
        std::string t = std::to_string(d);
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.') t.pop_back();
        return t;
    };
    std::string r;
    const bool low = std::isfinite(min), high = std::isfinite(max);
    if (low && high)
        r = (minExclusive ? "above " + num(min) + " up to " : "from " + num(min) + " to ") + num(max);
    else if (low)
        r = (minExclusive ? "> " : ">= ") + num(min);
    else if (high)
        r = "<= " + num(max);
    else
        r = "of any size";
    // Each value goes in front, so several come out in reverse: {0, -1} with ">= 5" reads "-1 or 0
    // or >= 5".
    for (double a : also) r = num(a) + " or " + r;
    return r;
}

// The function-local static is made on the first call, so types can register from static
// initialisers of other source files, whatever order those run in.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// byName_ owns the record; byType_ and order_ hold raw pointers to it. It lives on the heap, so
// these and the returned reference stay valid while the containers grow.
TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = owned.get();
    byType_[raw->type] = raw;
    order_.push_back(raw);
    byName_[raw->name] = std::move(owned);
    return *raw;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Bases are kept as type ids and resolved on each call, so a base may be registered after its
// derived type. An unregistered base is left out without an error.
std::vector<const TypeInfo*> TypeInfo::Bases() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : bases)
        if (const TypeInfo* b = TypeRegistry::Get().Find(t)) out.push_back(b);
    return out;
}

// Own fields come first, then the bases depth-first in their listed order, so a derived field
// hides a base field of the same name. The result also names the type that registered the field,
// which LoadComponentFields needs to convert the object.
TypeInfo::FieldRef TypeInfo::FindField(const std::string& field) const {
    for (const auto& f : fields)
        if (f.name == field) return {this, &f};
    for (const TypeInfo* b : Bases())
        if (FieldRef r = b->FindField(field); r.field) return r;
    return {nullptr, nullptr};
}

// Searches in the same order as FindField. *owner is written on a match alone; after a null result
// it still holds its former value.
const MethodInfo* TypeInfo::FindMethod(const std::string& method, const TypeInfo** owner) const {
    for (const auto& m : methods)
        if (m.name == method) {
            if (owner) *owner = this;
            return &m;
        }
    for (const TypeInfo* b : Bases())
        if (const MethodInfo* m = b->FindMethod(method, owner)) return m;
    return nullptr;
}

// Base fields come before own ones. Nothing is hidden here, unlike in FindField: a name used by
// both base and derived type is listed twice, with different owners.
void TypeInfo::AllFields(std::vector<FieldRef>& out) const {
    for (const TypeInfo* b : Bases()) b->AllFields(out);
    for (const auto& f : fields) out.push_back({this, &f});
}

// Returns the first component that fromObject accepts, in the object's order; further matches are
// not reachable this way.
Component* TypeInfo::FindComponentOn(const GameObject& object) const {
    if (!fromObject) return nullptr;
    for (const auto& c : object.components())
        if (fromObject(c.get())) return c.get();
    return nullptr;
}

namespace detail {
void NoteTypeName(std::type_index type, const std::string& name) { SetTypeName(type, name); }

// Registration mistakes are errors in the program, so this and NoSuchField throw. Mistakes in
// content go through LoadContext::Fail and come back as a return value.
void NameTakenByAnotherType(const std::string& name) {
    throw std::logic_error("content type name \"" + name + "\" is registered for two different types");
}

void NoSuchField(const std::string& type, const std::string& field) {
    throw std::logic_error(type + " has no field \"" + field + "\" registered");
}

// One shared throwaway record, emptied on every call: whatever was written to it, and seen through
// earlier references, is gone at the next call.
TypeInfo& Discarded() {
    static TypeInfo scratch;
    scratch = TypeInfo{};
    return scratch;
}
}  // namespace detail

// ---- load context -----------------------------------------------------------------------

std::string LoadContext::Where() const {
    // Joins the parts that are set, outermost first: file shop.json, path Store/Door, component
    // Door and field speed give "shop.json: Store/Door: Door.speed". Without a component the field
    // follows the path directly.
    std::string w = file.empty() ? "content" : file;
    if (!objectPath.empty()) w += ": " + objectPath;
    if (!component.empty())
        w += ": " + component + (field.empty() ? "" : "." + field);
    else if (!field.empty())
        w += ": " + field;
    return w;
}

// The first error is kept, as it was raised closest to the cause; callers that fail as a
// consequence cannot overwrite it. The constant false lets loaders write return ctx.Fail(...).
bool LoadContext::Fail(const std::string& what) {
    if (error.empty()) error = Where() + ": " + what;
    return false;
}

// Searches this context's roots and not the whole world, so references inside a template are
// resolved within that template's own tree.
GameObject* LoadContext::ResolveObject(const std::string& path) const { return FindAtPath(roots, path); }

DataAsset* LoadContext::ResolveAsset(const std::string& name) const {
    return world ? world->assets().Find(name) : nullptr;
}

namespace detail {

std::string KindOf(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

bool WrongKind(LoadContext& ctx, const char* expected, const Json& v) {
    return ctx.Fail(std::string("expected ") + expected + ", got " + KindOf(v));
}

// An object reference leaves component null; a component reference sets both pointers. If the
// component cannot be found, object is already set, so callers must go by the returned bool and
// not by the pointers.
bool ResolveSceneRef(const Json& v, LoadContext& ctx, GameObject*& object, Object*& component) {
    object = nullptr;
    component = nullptr;
    if (!v.is_object()) return WrongKind(ctx, "{\"object\": path} or {\"component\": path, \"type\": name}", v);
    std::string path;
    if (v.contains("object") && v["object"].is_string()) {
        path = v["object"].get<std::string>();
    } else if (v.contains("component") && v["component"].is_string() && v.contains("type") && v["type"].is_string()) {
        path = v["component"].get<std::string>();
    } else {
        return WrongKind(ctx, "{\"object\": path} or {\"component\": path, \"type\": name}", v);
    }
    object = ctx.ResolveObject(path);
    if (!object) return ctx.Fail("no object at \"" + path + "\"");
    if (v.contains("component")) {
        const std::string type = v["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        if (!info) return ctx.Fail("unknown component type \"" + type + "\"");
        component = info->FindComponentOn(*object);
        if (!component) return ctx.Fail("\"" + path + "\" has no " + type);
    }
    return true;
}

// Members whose keys are absent keep their values, so a record may be given in part. Each key
// extends the field path used in messages, from stats to stats.speed, and nested records extend it
// further.
bool LoadRecordFields(const TypeInfo& info, void* self, const Json& v, LoadContext& ctx) {
    if (!v.is_object()) return WrongKind(ctx, ("a " + info.name + " record").c_str(), v);
    const std::string field = ctx.field;
    for (auto it = v.begin(); it != v.end(); ++it) {
        TypeInfo::FieldRef f = info.FindField(it.key());
        ctx.field = field + "." + it.key();
        if (!f.field) return ctx.Fail("unknown field of " + info.name);
        if (!f.field->load(self, it.value(), ctx)) return false;
    }
    // Needed for the caller's next field. A failure may leave the path extended, which does no
    // harm because Fail has already built its message from it.
    ctx.field = field;
    return true;
}

// Replaces the contents of out with one binding per list entry. Target, method and arguments are
// all checked here, so a misspelt method is reported at load and not when the event is raised.
// After a failure, out may hold the entries that came before the bad one.
bool LoadBindings(const Json& v, const std::vector<std::type_index>& signature, std::vector<SceneEventBinding>& out,
                  LoadContext& ctx) {
    if (!v.is_array()) return WrongKind(ctx, "a list of bindings", v);
    out.clear();
    const std::string field = ctx.field;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        const Json& b = v[i];
        if (!b.is_object() || !b.contains("method") || !b["method"].is_string())
            return WrongKind(ctx, "{\"object\"|\"asset\": ..., \"component\": type, \"method\": name}", b);
        // Refusing unknown keys turns a misspelling such as "args" into an error, where it would
        // otherwise be dropped and the binding made without its argument.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (it.key() != "object" && it.key() != "asset" && it.key() != "component" && it.key() != "method" &&
                it.key() != "arg")
                return ctx.Fail("unknown key \"" + it.key() + "\" in a binding");
        const std::string method = b["method"].get<std::string>();
        SceneEventBinding binding;
        const TypeInfo* info = nullptr;
        Object* target = nullptr;
        if (b.contains("asset")) {
            if (!b["asset"].is_string()) return WrongKind(ctx, "an asset name", b["asset"]);
            DataAsset* a = ctx.ResolveAsset(b["asset"].get<std::string>());
            if (!a) return ctx.Fail("no asset named \"" + b["asset"].get<std::string>() + "\"");
            // The JSON gives no type for an asset, so it is taken from the object: typeid yields
            // its most derived class. If that class is not registered, the null check after both
            // branches reports it.
            info = TypeRegistry::Get().Find(std::type_index(typeid(*a)));
            target = a;
            binding.description = a->assetName();
        } else {
            if (!b.contains("object") || !b["object"].is_string())
                return ctx.Fail("a binding needs \"object\" or \"asset\"");
            const std::string path = b["object"].get<std::string>();
            GameObject* o = ctx.ResolveObject(path);
            if (!o) return ctx.Fail("no object at \"" + path + "\"");
            if (!b.contains("component") || !b["component"].is_string())
                return ctx.Fail("a binding to an object needs \"component\"");
            const std::string type = b["component"].get<std::string>();
            info = TypeRegistry::Get().Find(type);
            if (!info) return ctx.Fail("unknown component type \"" + type + "\"");
            target = info->FindComponentOn(*o);
            if (!target) return ctx.Fail("\"" + path + "\" has no " + type);
            binding.description = path + " " + type;
        }
        if (!info) return ctx.Fail("the target's type is not registered");
        const MethodInfo* m = info->FindMethod(method);
        if (!m) return ctx.Fail(info->name + " has no bindable method \"" + method + "\"");
        binding.target = target;
        binding.method = m;
        binding.description += "." + method;
        // For an event that passes one int, a method without parameters fits, and so does one
        // taking an int; one taking a string needs "arg". With "arg" the method must have exactly
        // one parameter and a parser for it, and the event's own signature is not compared.
        if (b.contains("arg")) {
            if (m->params.size() != 1 || !m->parseFixed)
                return ctx.Fail(info->name + "." + method + " takes no single argument to fix");
            if (!m->parseFixed(b["arg"], binding.fixedArg, ctx)) return false;
        } else if (!m->params.empty() && m->params != signature) {
            return ctx.Fail(info->name + "." + method + " does not take this event's arguments");
        }
        out.push_back(std::move(binding));
    }
    ctx.field = field;
    return true;
}

}  // namespace detail

// Looks the template up without building it, so a template can have a field that names itself
// without meeting the recursion check in BuildChecked. The pointer is not owned by the field.
bool FieldCodec<const ObjectTemplate*>::Load(const Json& v, const ObjectTemplate*& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return true;
    }
    if (!v.is_object() || !v.contains("template") || !v["template"].is_string())
        return detail::WrongKind(ctx, "{\"template\": name} or null", v);
    const std::string name = v["template"].get<std::string>();
    out = ctx.findTemplate ? ctx.findTemplate(name) : nullptr;
    if (!out) return ctx.Fail("no template named \"" + name + "\"");
    return true;
}

// Objects and components may be destroyed after their scene was built; this drops the marks whose
// reference has become null.
void PersistMarks::Prune() {
    std::erase_if(members, [](const Member& m) { return !m.component; });
    std::erase_if(actives, [](const Active& a) { return !a.object; });
}

// ---- files ------------------------------------------------------------------------------

bool IsPlainName(const std::string& name) {
    // Keeps a name joined to a folder path inside that folder: separators and ':' are not among
    // the allowed characters, and a leading dot is refused. "../shop" and "a/b" fail, "Level 1.2"
    // passes.
    if (name.empty() || name.size() > 128 || name == "." || name == ".." || name.front() == '.') return false;
    // The cast matters: isalnum is undefined for negative values, which bytes above 127 become
    // where char is signed.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' '))
            return false;
    return true;
}

bool ReadJsonFile(const std::string& path, Json& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::string text;
    char buf[1 << 16];
    // The last block is usually short: read then reports failure, but gcount is above zero and its
    // bytes must still be appended. A file of 100,000 bytes arrives as 65,536 and then 34,464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        // Checked after each block, so no more than one block beyond the limit is ever held in
        // memory.
        if (text.size() > kMaxJsonBytes) {
            if (error) *error = path + ": larger than " + std::to_string(kMaxJsonBytes >> 20) + " MB";
            return false;
        }
    }
    return ParseJsonText(text, path, out, error);
}

bool ParseJsonText(const std::string& text, const std::string& name, Json& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = name + ": " + what;
        return false;
    };
    // Checked here as well, for callers that pass text without going through ReadJsonFile.
    if (text.size() > kMaxJsonBytes) return fail("larger than " + std::to_string(kMaxJsonBytes >> 20) + " MB");
    // The depth is checked while parsing: everything that walks the tree afterwards recurses.
    const auto depthCheck = [](int depth, Json::parse_event_t, Json&) {
        // Throwing ends the parse before a deeper tree exists. length_error is not a Json
        // exception, so it passes the two handlers for those and reaches its own message.
        if (depth > kMaxJsonDepth) throw std::length_error("nested too deep");
        return true;
    };
    try {
        out = Json::parse(text, depthCheck, true, /*ignore_comments*/ true);
    } catch (const Json::parse_error& e) {
        // parse_error derives from Json::exception, so its handler must stand before the general
        // one, which would otherwise take both.
        return fail(std::string("not valid JSON (") + e.what() + ")");
    } catch (const Json::exception& e) {
        // Numbers beyond a double (1e999) and the like.
        return fail(std::string("not usable JSON (") + e.what() + ")");
    } catch (const std::length_error&) {
        return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
}

// ---- building objects ---------------------------------------------------------------------

static const std::set<std::string> kObjectKeys = {"name",          "tag",      "layer",    "active",
                                                  "persistActive", "position", "rotation", "scale",
                                                  "components",    "children", "template", "comment"};
static const std::set<std::string> kComponentKeys = {"type", "enabled", "persist", "comment"};

// An absent key keeps the present value: a template instance given just a position keeps the
// rotation and scale of its template. All values are relative to the parent.
bool Content::ApplyTransform(GameObject* o, const Json& j, LoadContext& ctx) {
    glm::vec3 v;
    glm::quat q;
    ctx.component.clear();
    if (j.contains("position")) {
        ctx.field = "position";
        if (!FieldCodec<glm::vec3>::Load(j["position"], v, ctx)) return false;
        o->transform().SetLocalPosition(v);
    }
    if (j.contains("rotation")) {
        ctx.field = "rotation";
        if (!FieldCodec<glm::quat>::Load(j["rotation"], q, ctx)) return false;
        o->transform().SetLocalRotation(q);
    }
    if (j.contains("scale")) {
        ctx.field = "scale";
        if (!FieldCodec<glm::vec3>::Load(j["scale"], v, ctx)) return false;
        o->transform().SetLocalScale(v);
    }
    ctx.field.clear();
    return true;
}

// Creates the object, its components and its children, but leaves the component fields to
// ApplyFields through pending. Those entries point into j, so the JSON must stay alive and in
// place until ApplyFields has run. Returns null on failure, with the reason in ctx.
GameObject* Content::BuildObject(const Json& j, GameObject* parent, LoadContext& ctx, std::vector<Pending>& pending) {
    const std::string parentPath = ctx.objectPath;
    auto fail = [&](const std::string& what) -> GameObject* {
        ctx.Fail(what);
        return nullptr;
    };
    if (!j.is_object()) {
        detail::WrongKind(ctx, "an object", j);
        return nullptr;
    }
    // Done before anything is created, so a misspelt key costs no cleanup. "comment" is accepted
    // and not read.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kObjectKeys.count(it.key())) {
            ctx.field = it.key();
            return fail("unknown key of an object");
        }
    std::string name;
    if (j.contains("name")) {
        if (!j["name"].is_string() || j["name"].get<std::string>().empty())
            return fail("\"name\" must be a non-empty string");
        name = j["name"].get<std::string>();
        // '/' separates the names in a path, so an object with one in its name could not be
        // addressed.
        if (name.find('/') != std::string::npos) return fail("a name cannot hold '/'");
    }
    GameObject* o = nullptr;
    if (j.contains("template")) {
        if (!j["template"].is_string()) return fail("\"template\" must be a template name");
        const std::string tname = j["template"].get<std::string>();
        auto it = templates_.find(tname);
        if (it == templates_.end()) return fail("no template named \"" + tname + "\"");
        std::string err;
        // The template is built completely, its fields included, in a context of its own. This
        // instance's overrides wait in the outer pending list and are applied afterwards, so they
        // win.
        o = it->second->BuildChecked(world_, parent, &err, ctx.useAssets);
        if (!o) return fail(err);
        // By now the template has resolved its internal references, so the new name does not
        // disturb them. Paths in the surrounding tree are resolved later and must use the new
        // name.
        if (!name.empty()) o->SetName(name);
        if (j.contains("children")) return fail("a template instance cannot add children");
    } else {
        if (name.empty()) return fail("an object needs a \"name\"");
        o = world_.CreateObjectQuiet(name, parent);
    }
    ctx.objectPath = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
    // A root is recorded before the rest of its keys are read: ApplyFields resolves paths from
    // this list, and BuildChecked destroys what is in it when a later step fails.
    if (!parent && std::find(ctx.roots.begin(), ctx.roots.end(), o) == ctx.roots.end()) ctx.roots.push_back(o);

    if (j.contains("tag")) {
        if (!j["tag"].is_string()) {
            ctx.field = "tag";
            detail::WrongKind(ctx, "a string", j["tag"]);
            return nullptr;
        }
        o->SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        // 3.0 is refused as well, because it is parsed as a float. An unsigned value too large for
        // int64_t turns negative in the conversion and fails the lower bound.
        if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31) {
            ctx.field = "layer";
            return fail("\"layer\" must be a whole number 0-31");
        }
        o->SetLayer(j["layer"].get<int>());
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) {
            ctx.field = "active";
            detail::WrongKind(ctx, "true or false", j["active"]);
            return nullptr;
        }
        // Written directly, so nothing reacts while the tree is still asleep; the later wake goes
        // by this flag.
        o->activeSelf_ = j["active"].get<bool>();
    }
    if (j.contains("persistActive")) {
        if (!j["persistActive"].is_boolean()) return fail("\"persistActive\" must be true or false");
        if (j["persistActive"].get<bool>()) {
            // BuildChecked does not set isScene, so a template's own tree cannot carry this key. A
            // scene's record of a template instance can, as it is read with the scene's context.
            if (!ctx.isScene) return fail("only scene objects can persist their active state");
            ctx.persistActive.emplace_back(o);
        }
    }
    if (!ApplyTransform(o, j, ctx)) return nullptr;

    if (j.contains("components")) {
        const Json& comps = j["components"];
        if (!comps.is_array()) {
            ctx.field = "components";
            detail::WrongKind(ctx, "a list", comps);
            return nullptr;
        }
        for (size_t i = 0; i < comps.size(); ++i) {
            const Json& cj = comps[i];
            ctx.component.clear();
            ctx.field = "components[" + std::to_string(i) + "]";
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                return fail("a component needs a \"type\"");
            const std::string type = cj["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            if (!info) return fail("unknown component type \"" + type + "\"");
            if (info->kind != TypeInfo::Kind::Component || !info->makeComponent)
                return fail("\"" + type + "\" is not a component type");
            ctx.field.clear();
            Component* c = nullptr;
            if (j.contains("template")) {
                // Overrides go to the root's existing component of that type.
                c = info->FindComponentOn(*o);
                if (!c) {
                    ctx.component = type;
                    return fail("the template's root has no " + type + " to override");
                }
            } else {
                c = o->AttachQuiet(info->makeComponent());
            }
            // The path is stored along with the entry because ctx.objectPath will have moved on by
            // the time the fields are read.
            pending.push_back({c, &cj, ctx.objectPath});
        }
    }
    if (j.contains("children")) {
        const Json& kids = j["children"];
        if (!kids.is_array()) {
            ctx.field = "children";
            detail::WrongKind(ctx, "a list", kids);
            return nullptr;
        }
        for (const Json& k : kids)
            if (!BuildObject(k, o, ctx, pending)) return nullptr;
    }
    // Back to the parent's path, or the next sibling would be reported as a child of this object.
    ctx.objectPath = parentPath;
    ctx.component.clear();
    ctx.field.clear();
    return o;
}

// Serves new components and overrides of a template's component alike. Absent keys leave their
// members alone, so an override changes just the fields it names.
bool Content::LoadComponentFields(Component* c, const TypeInfo& info, const Json& j, LoadContext& ctx) {
    ctx.component = info.name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        ctx.field = key;
        if (key == "type" || key == "comment") continue;
        if (key == "enabled") {
            if (!it.value().is_boolean()) return detail::WrongKind(ctx, "true or false", it.value());
            c->enabled_ = it.value().get<bool>();
            continue;
        }
        if (key == "persist") continue;  // handled after the fields
        TypeInfo::FieldRef f = info.FindField(key);
        if (!f.field) return ctx.Fail("unknown field");
        // The loader expects a pointer to the type that registered the field. For an inherited
        // field, the owner's fromObject gives the base part, whose address can differ from c under
        // multiple inheritance.
        if (!f.field->load(f.owner->fromObject(c), it.value(), ctx)) return false;
    }
    if (j.contains("persist")) {
        ctx.field = "persist";
        const Json& p = j["persist"];
        if (!p.is_array()) return detail::WrongKind(ctx, "a list of field names", p);
        if (!ctx.isScene) return ctx.Fail("only scene objects can persist members");
        for (const Json& name : p) {
            if (!name.is_string()) return detail::WrongKind(ctx, "a field name", name);
            TypeInfo::FieldRef f = info.FindField(name.get<std::string>());
            if (!f.field) return ctx.Fail("unknown field \"" + name.get<std::string>() + "\" to persist");
            if (f.field->persist == FieldInfo::Persist::No)
                return ctx.Fail("field \"" + name.get<std::string>() +
                                "\" is not a whole number or a boolean and cannot persist");
            ctx.persistMembers.push_back({Ref<Component>(c), f.owner, f.field, ""});
        }
    }
    ctx.field.clear();
    ctx.component.clear();
    return true;
}

// Works through the entries in the order BuildObject made them, parents before children. Fields
// are looked up on the component's actual class and not on the type named in the JSON, so an
// override that found its component through a base type can still set fields of the derived class.
bool Content::ApplyFields(std::vector<Pending>& pending, LoadContext& ctx) {
    for (auto& p : pending) {
        Component* c = p.component.Get();
        if (!c) continue;
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(*c)));
        ctx.objectPath = p.objectPath;
        if (!LoadComponentFields(c, *info, *p.json, ctx)) return false;
    }
    ctx.objectPath.clear();
    return true;
}

// One pending list spans all entries, and it is applied after the loop, so the first object may
// refer to the last.
bool Content::BuildObjects(const Json& list, GameObject* parent, LoadContext& ctx, std::vector<GameObject*>* built) {
    if (!list.is_array()) return detail::WrongKind(ctx, "a list of objects", list);
    std::vector<Pending> pending;
    for (const Json& j : list) {
        GameObject* o = BuildObject(j, parent, ctx, pending);
        if (!o) return false;
        if (built) built->push_back(o);
    }
    return ApplyFields(pending, ctx);
}

// ---- templates -------------------------------------------------------------------------

GameObject* JsonTemplate::BuildChecked(World& world, GameObject* parent, std::string* error, bool useAssets) const {
    // The fresh context makes errors name the template's file and paths start at its root. The
    // returned tree is still asleep; waking it is left to the caller.
    LoadContext ctx;
    ctx.world = &world;
    ctx.useAssets = useAssets;
    ctx.file = file_;
    ctx.findTemplate = [this](const std::string& n) { return content_->FindTemplate(n); };
    std::vector<Content::Pending> pending;
    // building_ holds the templates under construction. If A contains B and B contains A, it grows
    // to {A}, then {A, B}, and the third call finds A and fails where it would otherwise recurse
    // without end. This return comes before the insert, so the entry of the outer build stays.
    if (content_->building_.count(name_)) {
        if (error) *error = file_ + ": template \"" + name_ + "\" contains itself";
        return nullptr;
    }
    content_->building_.insert(name_);
    GameObject* root = content_->BuildObject(tree_, parent, ctx, pending);
    if (root) {
        // BuildObject records a root when it has no parent, but a template may be built under one.
        // Without this line its internal paths would then find nothing.
        ctx.roots = {root};
        if (!content_->ApplyFields(pending, ctx)) root = nullptr;
    }
    // Must happen on failure too: a name left behind would make every later build of this template
    // fail as recursive.
    content_->building_.erase(name_);
    if (!root) {
        if (error) *error = ctx.error;
        // A half-built tree must not linger.
        for (GameObject* r : ctx.roots) world.DestroyNowQuiet(r);
        return nullptr;
    }
    return root;
}

// The ObjectTemplate interface has no way to return an error text, so the reason goes to the log
// and the caller gets null.
GameObject* JsonTemplate::Build(World& world, GameObject* parent) const {
    std::string error;
    GameObject* root = BuildChecked(world, parent, &error);
    if (!root) Log::Get().Error(error);
    return root;
}

const ObjectTemplate* Content::FindTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

// ---- scenes -------------------------------------------------------------------------------

namespace {

// Keeps the parsed JSON, so a scene can be loaded again without reading its file. Its contents are
// checked in Build, so a mistake inside a scene shows when that scene is loaded, not in LoadJson.
class JsonScene final : public SceneSource {
public:
    JsonScene(std::string name, std::string file, Json tree, Content* content)
        : name_(std::move(name)), file_(std::move(file)), tree_(std::move(tree)), content_(content) {}
    const std::string& SceneName() const override { return name_; }
    bool Build(World& world, std::string* error) const override {
        LoadContext ctx;
        ctx.world = &world;
        ctx.file = file_;
        ctx.isScene = true;
        ctx.findTemplate = [this](const std::string& n) { return content_->FindTemplate(n); };
        if (!tree_.is_object() || !tree_.contains("objects")) {
            if (error) *error = file_ + ": a scene needs \"objects\"";
            return false;
        }
        for (auto it = tree_.begin(); it != tree_.end(); ++it)
            if (it.key() != "objects" && it.key() != "comment") {
                if (error) *error = file_ + ": unknown key \"" + it.key() + "\" of a scene";
                return false;
            }
        if (!content_->BuildObjects(tree_["objects"], nullptr, ctx, nullptr)) {
            if (error) *error = ctx.error;
            return false;
        }
        // The world has one set of marks, for the scene built last. It is replaced after the
        // objects were built successfully, so a failed build leaves the former marks alone.
        auto& marks = world.Service<PersistMarks>();
        marks.members.clear();
        marks.actives.clear();
        // The keys combine path and member: an object at Store/Door gives "Store/Door|active", and
        // a field count of its Door component "Store/Door|Door|count". Renaming or moving an
        // object in the content therefore changes its keys.
        for (auto& o : ctx.persistActive)
            if (GameObject* g = o.Get()) marks.actives.push_back({g, g->Path() + "|active"});
        for (auto& m : ctx.persistMembers)
            if (Component* c = m.component.Get())
                marks.members.push_back(
                    {c, m.owner, m.field, c->gameObject()->Path() + "|" + c->TypeName() + "|" + m.field->name});
        return true;
    }

private:
    std::string name_, file_;
    Json tree_;
    Content* content_;
};

}  // namespace

// ---- loading ------------------------------------------------------------------------------

static bool ReadFolderFiles(const fs::path& dir, std::vector<std::pair<std::string, Json>>& out, std::string* error,
                            const std::string& skip = "") {
    // A missing folder counts as empty, so content without assets or templates still loads.
    // Subfolders are not searched.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return true;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json" && e.path().filename() != skip)
            files.push_back(e.path());
    // directory_iterator promises no order. Sorting fixes the order in which assets are created
    // and which of several errors is reported first.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        Json j;
        if (!ReadJsonFile(f.string(), j, error)) return false;
        out.emplace_back(f.string(), std::move(j));
    }
    return true;
}

// Parses every file before calling LoadJson, so an unreadable or malformed one ends the load
// before any asset or template is added. A scene file that index.json does not list is not read.
bool Content::LoadFolder(const std::string& dir, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (error) *error = dir + ": no such content folder";
        return false;
    }
    folder_ = dir;
    std::vector<std::pair<std::string, Json>> assets, templates, scenes;
    if (!ReadFolderFiles(fs::path(dir) / "assets", assets, error)) return false;
    if (!ReadFolderFiles(fs::path(dir) / "templates", templates, error)) return false;
    const fs::path indexPath = fs::path(dir) / "scenes" / "index.json";
    Json index;
    if (!ReadJsonFile(indexPath.string(), index, error)) return false;
    if (!index.is_object() || !index.contains("scenes") || !index["scenes"].is_array()) {
        if (error) *error = indexPath.string() + ": expected {\"scenes\": [names]}";
        return false;
    }
    std::vector<std::string> order;
    for (const Json& n : index["scenes"]) {
        if (!n.is_string()) {
            if (error) *error = indexPath.string() + ": scene names must be strings";
            return false;
        }
        // Has to come before the name is made into a file path below.
        if (!IsPlainName(n.get<std::string>())) {
            if (error)
                *error = indexPath.string() + ": scene \"" + n.get<std::string>() +
                         "\" is not a plain name (letters, digits, '_', '-', '.', ' '; no path)";
            return false;
        }
        order.push_back(n.get<std::string>());
        const fs::path scenePath = fs::path(dir) / "scenes" / (n.get<std::string>() + ".json");
        Json s;
        if (!ReadJsonFile(scenePath.string(), s, error)) return false;
        scenes.emplace_back(scenePath.string(), std::move(s));
    }
    return LoadJson(assets, templates, scenes, order, error);
}

// The order of the steps matters: all assets exist before any asset field is read, all templates
// are registered before a field or another template names them, and asset fields are filled before
// the trial builds.
bool Content::LoadJson(const std::vector<std::pair<std::string, Json>>& assetFiles,
                       const std::vector<std::pair<std::string, Json>>& templateFiles,
                       const std::vector<std::pair<std::string, Json>>& sceneFiles,
                       const std::vector<std::string>& order, std::string* error) {
    auto failWith = [&](const std::string& msg) {
        if (error) *error = msg;
        return false;
    };

    // Assets: create them all, then read their fields (they may point at each other).
    struct PendingAsset {
        DataAsset* asset;
        const TypeInfo* info;
        const Json* json;
        std::string file;
    };
    std::vector<PendingAsset> pendingAssets;
    for (const auto& [file, j] : assetFiles) {
        if (!j.is_object() || !j.contains("assets") || !j["assets"].is_array())
            return failWith(file + ": expected {\"assets\": [...]}");
        for (const Json& a : j["assets"]) {
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
                !a["type"].is_string())
                return failWith(file + ": every asset needs a \"name\" and a \"type\"");
            const std::string name = a["name"].get<std::string>(), type = a["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            if (!info) return failWith(file + ": " + name + ": unknown asset type \"" + type + "\"");
            if (info->kind != TypeInfo::Kind::Asset || !info->makeAsset)
                return failWith(file + ": " + name + ": \"" + type + "\" is not an asset type");
            DataAsset* made = world_.assets().Add(name, info->makeAsset());
            if (!made) return failWith(file + ": " + name + ": another asset already has this name");
            // The entry points into assetFiles, which must stay unchanged until the fields are
            // read further down.
            pendingAssets.push_back({made, info, &a, file});
        }
    }
    for (const auto& [file, j] : templateFiles) {
        if (!j.is_object() || !j.contains("templates") || !j["templates"].is_array())
            return failWith(file + ": expected {\"templates\": [...]}");
        for (const Json& t : j["templates"]) {
            if (!t.is_object() || !t.contains("name") || !t["name"].is_string())
                return failWith(file + ": every template needs a \"name\"");
            const std::string name = t["name"].get<std::string>();
            if (templates_.count(name))
                return failWith(file + ": " + name + ": another template already has this name");
            // Registered but not built yet, so templates may use each other whatever file or order
            // they come in.
            templates_[name] = std::make_unique<JsonTemplate>(name, file, t, this);
        }
    }
    for (const auto& pa : pendingAssets) {
        LoadContext ctx;
        ctx.world = &world_;
        ctx.file = pa.file;
        // The asset's name takes the place of an object path, so a message reads like
        // "assets.json: Tomato: Product.price".
        ctx.objectPath = pa.asset->assetName();
        ctx.component = pa.info->name;
        ctx.findTemplate = [this](const std::string& n) { return FindTemplate(n); };
        for (auto it = pa.json->begin(); it != pa.json->end(); ++it) {
            if (it.key() == "name" || it.key() == "type" || it.key() == "comment") continue;
            ctx.field = it.key();
            TypeInfo::FieldRef f = pa.info->FindField(it.key());
            if (!f.field) return failWith(ctx.Where() + ": unknown field");
            // Assets that point at assets must not enable them: that happens on first use.
            ctx.useAssets = false;
            if (!f.field->load(f.owner->fromObject(pa.asset), it.value(), ctx)) return failWith(ctx.error);
        }
    }
    if (!CheckTemplates(error)) return false;

    // Collected first and handed over in one go, so after an error the world keeps the scene list
    // it had. The position in order becomes the scene's index, with the first name at 0.
    std::vector<std::unique_ptr<SceneSource>> scenes;
    for (const std::string& name : order) {
        // stem drops the last extension alone, so the name "Level.1" matches the file
        // Level.1.json.
        auto it = std::find_if(sceneFiles.begin(), sceneFiles.end(),
                               [&](const auto& f) { return fs::path(f.first).stem().string() == name; });
        if (it == sceneFiles.end()) return failWith("scenes/index.json: no scene file for \"" + name + "\"");
        scenes.push_back(std::make_unique<JsonScene>(name, it->first, it->second, this));
    }
    world_.SetScenes(std::move(scenes));
    return true;
}

bool Content::CheckTemplates(std::string* error) {
    // Build each template once (quietly, then gone), so broken templates fail at load.
    for (const auto& [name, t] : templates_) {
        std::string err;
        // The false is passed on to nested templates as well, so the trial follows the same rule
        // as the asset fields in LoadJson. The tree gets no parent and is destroyed without ever
        // being woken.
        GameObject* root = t->BuildChecked(world_, nullptr, &err, /*useAssets*/ false);
        if (!root) {
            if (error) *error = err;
            return false;
        }
        world_.DestroyNowQuiet(root);
    }
    return true;
}

}  // namespace engine
