// Data assets: named records that live for the whole run (value assets, event channels,
// item kinds, tuning). They survive scene loads and get OnEnable once, when first used.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class World;

/// Base of every data asset.
class DataAsset : public Object {
public:
    const std::string& assetName() const { return assetName_; }
    /// The registered type name, or "" when unregistered.
    const std::string& TypeName() const;
    bool IsEnabled() const { return enabled_; }
    World& world() const { return *world_; }

    /// Called once, when the asset is first used by a loaded scene or by code.
    virtual void OnEnable() {}

private:
    friend class AssetStore;
    std::string assetName_;
    World* world_ = nullptr;
    bool enabled_ = false;
};

/// Owns the run's data assets by name, in the order they were added.
class AssetStore {
public:
    explicit AssetStore(World& world) : world_(world) {}
    /// Adds an asset under a unique name; returns null (and keeps the old one) on a clash.
    DataAsset* Add(std::string name, std::unique_ptr<DataAsset> asset);
    template <class T, class... Args>
    T* Create(std::string name, Args&&... args) {
        return static_cast<T*>(Add(std::move(name), std::make_unique<T>(std::forward<Args>(args)...)));
    }
    DataAsset* Find(const std::string& name) const;
    template <class T>
    T* Find(const std::string& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    /// Enables the asset if this is its first use, and returns it.
    DataAsset* Use(DataAsset* asset);
    template <class T>
    T* Use(T* asset) {
        Use(static_cast<DataAsset*>(asset));
        return asset;
    }
    const std::vector<DataAsset*>& All() const { return order_; }
    void Clear();

private:
    World& world_;
    std::map<std::string, std::unique_ptr<DataAsset>> byName_;
    std::vector<DataAsset*> order_;
};

}  // namespace engine
