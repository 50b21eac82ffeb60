// What the fuzz targets share: the shipped content read once, and a world set up the way
// the program sets itself up, without a save (targets that need one open their own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/content/Content.h"

namespace fuzz {

/// The shipped content as parsed JSON, read once per process.
struct ShippedContent {
    std::vector<std::pair<std::string, engine::Json>> assets, templates, scenes;
    std::vector<std::string> order;
};
const ShippedContent& Shipped();

/// The shipped content folder.
const char* ContentFolder();

/// A world with the services a scene load needs and the game's types registered.
void PrepareWorld(engine::World& world);

/// The fuzzer's bytes as text.
inline std::string Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace fuzz
