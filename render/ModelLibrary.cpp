/*
 * Reads .glb models from a directory and hands them out by index. Load resolves each name to
 * files, and each model read goes through Add, which keeps the lookup maps and the change count in
 * step with the stored models. A name ending in '*' is expanded to the matching files, which a
 * nested Load reads before the family itself is recorded. Indices stay valid because models are
 * replaced in place and never removed.
 */
#include "render/ModelLibrary.h"

#include <filesystem>
#include <system_error>

#include "engine/services/MeshRenderer.h"

namespace render {

bool ModelLibrary::Load(const std::string& dir, const std::set<std::string>& names, std::string* error) {
    for (const std::string& name : names) {
        if (IndexOf(name) >= 0) continue;
        // Content checks names too; a library used on its own must not open paths either.
        if (!engine::MeshRenderer::IsModelName(name)) {
            if (error) *error = "\"" + name + "\" is not a model name";
            return false;
        }
        if (name.back() == '*') {
            const std::string prefix = name.substr(0, name.size() - 1);
            std::set<std::string> members;
            std::error_code ec;
            // With the error code, a directory that can't be opened gives no entries and ends in
            // the message below. Stems ending in '*' are left out, so the nested Load can't expand
            // again.
            for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
                const std::string stem = e.path().stem().string();
                if (e.path().extension() == ".glb" && stem.rfind(prefix, 0) == 0 &&
                    engine::MeshRenderer::IsModelName(stem) && stem.back() != '*')
                    members.insert(stem);
            }
            if (members.empty()) {
                if (error) *error = (std::filesystem::path(dir) / (name + ".glb")).string() + ": no model file matches";
                return false;
            }
            if (!Load(dir, members, error)) return false;
            // Reached only once all members are loaded, so a failed attempt leaves no half-filled
            // family for a retry to append to.
            std::vector<int>& family = families_[name];
            for (const std::string& m : members) family.push_back(IndexOf(m));
            index_[name] = family.front();
            continue;
        }
        ModelData m;
        if (!LoadModelFile((std::filesystem::path(dir) / (name + ".glb")).string(), m, error)) return false;
        m.name = name;
        Add(std::move(m));
    }
    return true;
}

int ModelLibrary::Add(ModelData model) {
    ++version_;
    const auto it = index_.find(model.name);
    if (it != index_.end()) {
        *models_[static_cast<size_t>(it->second)] = std::move(model);
        return it->second;
    }
    const int i = static_cast<int>(models_.size());
    // Both maps take the name before the model is moved from below.
    index_[model.name] = i;
    families_[model.name] = {i};  // a plain name is a family of one
    models_.push_back(std::make_unique<ModelData>(std::move(model)));
    return i;
}

const std::vector<int>& ModelLibrary::Family(const std::string& name) const {
    static const std::vector<int> none;
    const auto f = families_.find(name);
    return f == families_.end() ? none : f->second;
}

int ModelLibrary::IndexOf(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

}  // namespace render
