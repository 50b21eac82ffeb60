// Content: the game's data read from a folder of JSON files (comments allowed).
//
//   assets/*.json      {"assets": [{"name": "PlayerMoney", "type": "IntValue", ...}, ...]}
//   templates/*.json   {"templates": [<object>, ...]}     object trees built at run time
//   scenes/index.json  {"scenes": ["Main", ...]}          the build list, in order
//   scenes/<Name>.json {"objects": [<object>, ...]}       a scene's root objects
//
// An <object> is {"name", "tag", "layer", "active", "persistActive", "position",
// "rotation" (Euler degrees), "scale", "components": [{"type": T, "enabled", "persist":
// [field, ...], <field>: <value>, ...}], "children": [<object>, ...]}, or an instance of a
// template: {"template": "Tomato", "name"?, "position"?, ..., "components"?: field
// overrides of the root's components by type}.
//
// Everything is checked when the folder loads; the first problem is reported as one line
// naming the file, the object path, the component and the field.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

/// What content asked to persist: members of components and active states of objects.
/// Filled as scenes and templates are built; the persistence service reads it.
class PersistMarks {
public:
    explicit PersistMarks(World&) {}
    /// Where the save keeps a mark's last value: a slot of the epoch it was found in.
    struct Watch {
        uint32_t epoch = 0;
        int32_t slot = -1;
        const void* value = nullptr;  // a member's field in its component
        bool isBool = false;          // with value: how to read it (its field's kind)
    };
    struct Member {
        Ref<Component> component;
        const TypeInfo* owner;
        const FieldInfo* field;
        std::string key;  // "<object path>|<component type>|<field>"
        Watch watch{};
    };
    struct Active {
        Ref<GameObject> object;
        std::string key;  // "<object path>|active"
        Watch watch{};
    };
    std::vector<Member> members;
    std::vector<Active> actives;
    /// Drops marks whose targets are gone.
    void Prune();
};

/// A template read from content.
class JsonTemplate final : public ObjectTemplate {
public:
    JsonTemplate(std::string name, std::string file, Json tree, class Content* content)
        : name_(std::move(name)), file_(std::move(file)), tree_(std::move(tree)), content_(content) {}
    const std::string& TemplateName() const override { return name_; }
    GameObject* Build(World& world, GameObject* parent) const override;
    /// Builds with error reporting (used to check the template when content loads).
    GameObject* BuildChecked(World& world, GameObject* parent, std::string* error, bool useAssets = true) const;

private:
    std::string name_, file_;
    Json tree_;
    class Content* content_;
};

/// The loaded content of a run: assets (put into the world's asset store), templates and
/// the scene list. A world service: world.Service<Content>().
class Content {
public:
    explicit Content(World& world) : world_(world) {}

    /// Reads a content folder. On failure returns false with one line in *error.
    bool LoadFolder(const std::string& dir, std::string* error);
    /// Reads content from JSON held in memory (tests); same rules as LoadFolder.
    /// `scenes` maps scene names to their JSON; `order` is the build list.
    bool LoadJson(const std::vector<std::pair<std::string, Json>>& assetFiles,
                  const std::vector<std::pair<std::string, Json>>& templateFiles,
                  const std::vector<std::pair<std::string, Json>>& sceneFiles, const std::vector<std::string>& order,
                  std::string* error);

    const ObjectTemplate* FindTemplate(const std::string& name) const;
    /// The folder that files named by content (sounds, models) are found in.
    const std::string& Folder() const { return folder_; }
    /// Sets it for content read with LoadJson (LoadFolder sets it itself).
    void SetFolder(const std::string& dir) { folder_ = dir; }
    /// Model names the loaded content refers to (templates and scenes built so far), so a
    /// window run can load them all at start.
    const std::set<std::string>& ModelNames() const { return modelNames_; }
    void NoteModelName(const std::string& name) { modelNames_.insert(name); }

    /// Builds objects (quietly) from a list of object JSON under parent into ctx.roots.
    bool BuildObjects(const Json& list, GameObject* parent, LoadContext& ctx, std::vector<GameObject*>* built);

private:
    friend class JsonTemplate;
    struct Pending {
        Ref<Component> component;
        const Json* json;
        std::string objectPath;
    };
    GameObject* BuildObject(const Json& j, GameObject* parent, LoadContext& ctx, std::vector<Pending>& pending);
    bool ApplyFields(std::vector<Pending>& pending, LoadContext& ctx);
    bool LoadComponentFields(Component* c, const TypeInfo& info, const Json& j, LoadContext& ctx);
    bool ApplyTransform(GameObject* o, const Json& j, LoadContext& ctx);
    bool CheckTemplates(std::string* error);

    World& world_;
    std::string folder_;
    std::set<std::string> modelNames_;
    std::set<std::string> building_;  // templates being built, to catch one that holds itself
    std::map<std::string, std::unique_ptr<JsonTemplate>> templates_;
};

/// A name that content may give a scene or an asset file: never a path, so files are only
/// looked up inside the content folder.
bool IsPlainName(const std::string& name);

/// Limits of a JSON file: deeper nesting or a larger file is refused, not parsed.
inline constexpr int kMaxJsonDepth = 128;
inline constexpr size_t kMaxJsonBytes = size_t(64) << 20;

/// Reads a JSON file (comments allowed); false with a message on failure.
bool ReadJsonFile(const std::string& path, Json& out, std::string* error);
/// The same for text held in memory; name stands for the file in messages.
bool ParseJsonText(const std::string& text, const std::string& name, Json& out, std::string* error);

}  // namespace engine
