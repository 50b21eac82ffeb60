/*
 * Keeps each data asset in a map that owns it by name and in a vector of raw pointers that
 * remembers the order of adding. Add fills both, and Use runs OnEnable on first use.
 */
#include "engine/core/Asset.h"

#include <typeinfo>

#include "engine/core/TypeNames.h"

namespace engine {

const std::string& DataAsset::TypeName() const { return TypeNameOf(typeid(*this)); }

DataAsset* AssetStore::Add(std::string name, std::unique_ptr<DataAsset> asset) {
    if (!asset || byName_.count(name)) return nullptr;
    asset->assetName_ = name;
    asset->world_ = &world_;
    DataAsset* raw = asset.get();
    byName_.emplace(std::move(name), std::move(asset));
    order_.push_back(raw);
    return raw;
}

DataAsset* AssetStore::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

DataAsset* AssetStore::Use(DataAsset* asset) {
    if (asset && !asset->enabled_) {
        // The flag goes up before the hook, so an OnEnable that uses its own asset does not run
        // again.
        asset->enabled_ = true;
        asset->OnEnable();
    }
    return asset;
}

void AssetStore::Clear() {
    order_.clear();
    byName_.clear();
}

}  // namespace engine
