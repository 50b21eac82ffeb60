// ModelLibrary: the models a run draws, read once from content/models/<name>.glb and kept
// by name. A window run loads every model its content names at start (a missing or broken
// one is a start-up error); headless runs never make one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/Model.h"

namespace render {

class ModelLibrary {
public:
    /// Loads the named models from dir that are not loaded yet; false with one line in *error
    /// at the first that is missing or broken (those before it stay loaded).
    bool Load(const std::string& dir, const std::set<std::string>& names, std::string* error);
    /// Adds a model read elsewhere (tests); replaces one of the same name.
    int Add(ModelData model);

    /// -1 when no model of that name is loaded. A family ("customer_*") gives its first.
    int IndexOf(const std::string& name) const;
    /// A family's models in name order (one model for a plain name; empty when unknown).
    const std::vector<int>& Family(const std::string& name) const;
    const ModelData& At(int index) const { return *models_[static_cast<size_t>(index)]; }
    size_t Count() const { return models_.size(); }
    /// Bumped by every change, so GPU copies know when to update.
    unsigned Version() const { return version_; }

private:
    std::vector<std::unique_ptr<ModelData>> models_;
    std::map<std::string, int, std::less<>> index_;
    std::map<std::string, std::vector<int>, std::less<>> families_;
    unsigned version_ = 0;
};

}  // namespace render
