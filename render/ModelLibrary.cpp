#include "render/ModelLibrary.h"

#include <filesystem>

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
    index_[model.name] = i;
    models_.push_back(std::make_unique<ModelData>(std::move(model)));
    return i;
}

int ModelLibrary::IndexOf(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

}  // namespace render
