// Models: any bytes read as a .glb file; a model that loads must be drawable and posable as
// the renderer uses it (indices within its vertices, parts within its indices, every clip
// sampled at its start, middle and end).
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzWorld.h"
#include "render/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    render::ModelData model;
    std::string error;
    if (!render::LoadModelBytes(bytes, "fuzz.glb", model, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    for (uint32_t i : model.indices)
        if (i >= model.vertices.size()) std::abort();
    for (const render::ModelPart& p : model.parts)
        if (uint64_t(p.firstIndex) + p.indexCount > model.indices.size()) std::abort();
    std::vector<glm::mat4> matrices;
    std::vector<render::ModelNode> local;
    std::vector<glm::mat4> global;
    render::NodeGlobals(model, model.nodes, global);
    for (int c = 0; c < static_cast<int>(model.clips.size()); ++c) {
        const float d = model.clips[static_cast<size_t>(c)].duration;
        for (float t : {0.0f, d * 0.5f, d}) {
            render::JointMatrices(model, {{c, t, 1.0f}}, matrices);
            render::SampleNodes(model, {{c, t, 1.0f}}, local);
        }
    }
    if (model.Skinned()) render::JointMatrices(model, {}, matrices);
    return 0;
}
