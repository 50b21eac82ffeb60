// Small glTF binaries built in the test: a two-joint character with clips of each
// interpolation, and a static prop. Tests break them (a field at a time) to check errors.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testutil {

struct Glb {
    nlohmann::json gltf;
    std::vector<unsigned char> bin;

    // Appends data as a buffer view with one accessor; returns the accessor's index.
    int Add(const void* data, size_t bytes, int componentType, const char* type, size_t count) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        const size_t view = gltf["bufferViews"].size() - 1;
        gltf["accessors"].push_back(
            {{"bufferView", view}, {"componentType", componentType}, {"type", type}, {"count", count}});
        return static_cast<int>(gltf["accessors"].size() - 1);
    }
    int Floats(const std::vector<float>& v, const char* type, size_t perElement) {
        return Add(v.data(), v.size() * 4, 5126, type, v.size() / perElement);
    }

    std::vector<unsigned char> Bytes() const {
        nlohmann::json j = gltf;
        std::vector<unsigned char> body = bin;
        while (body.size() % 4) body.push_back(0);
        j["buffers"] = nlohmann::json::array({{{"byteLength", body.size()}}});
        if (gltf.contains("buffers"))
            for (size_t i = 1; i < gltf["buffers"].size(); ++i) j["buffers"].push_back(gltf["buffers"][i]);
        std::string text = j.dump();
        while (text.size() % 4) text.push_back(' ');
        std::string out = "glTF";
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        u32(2);
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + body.size()));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);  // JSON
        out += text;
        u32(static_cast<uint32_t>(body.size()));
        u32(0x004E4942);  // BIN
        out.append(reinterpret_cast<const char*>(body.data()), body.size());
        return std::vector<unsigned char>(out.begin(), out.end());
    }
    void Write(const std::string& path) const {
        const std::vector<unsigned char> b = Bytes();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

inline nlohmann::json Material(const char* name, float r, float g, float b) {
    return {{"name", name}, {"pbrMetallicRoughness", {{"baseColorFactor", {r, g, b, 1.0f}}}}};
}

/// A 1 x 1 m quad standing on y = 0 facing +z, half `Base`, half an authored colour.
inline Glb StaticProp(float r = 0.95f, float g = 0.85f, float b = 0.10f) {
    Glb m;
    m.gltf["asset"] = {{"version", "2.0"}};
    m.gltf["materials"] = {Material("Base", 1, 1, 1), Material("Paint", r, g, b)};
    const std::vector<float> pos = {-0.5f, 0,    0, 0.5f, 0,    0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0,
                                    -0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 1,    0, -0.5f, 1,    0};
    const std::vector<float> nrm = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const int p = m.Floats(pos, "VEC3", 3);
    const int n = m.Floats(nrm, "VEC3", 3);
    // Counter-clockwise seen from +z (glTF's right-handed numbers).
    const std::vector<uint16_t> lo = {0, 1, 2, 0, 2, 3}, hi = {4, 5, 6, 4, 6, 7};
    const int il = m.Add(lo.data(), lo.size() * 2, 5123, "SCALAR", lo.size());
    const int ih = m.Add(hi.data(), hi.size() * 2, 5123, "SCALAR", hi.size());
    m.gltf["meshes"] = {{{"primitives",
                          {{{"attributes", {{"POSITION", p}, {"NORMAL", n}}}, {"indices", il}, {"material", 0}},
                           {{"attributes", {{"POSITION", p}, {"NORMAL", n}}}, {"indices", ih}, {"material", 1}}}}}};
    m.gltf["nodes"] = {{{"name", "Prop"}, {"mesh", 0}}};
    m.gltf["scenes"] = {{{"nodes", {0}}}};
    return m;
}

/// A rig of two joints (Hips at y 1, Head 0.5 above it) with a triangle on each and clips:
///   Idle       Head turns 90 degrees about y over 1 s (linear: slerp)
///   Walk       Hips up 0.1 m at 0.5 s and back at 1 s (step)
///   CarryWalk  Hips turn 90 degrees about x over 1 s (linear)
///   Cut        Head from 0.5 to 0.7 m above the hips over 1 s (cubic, flat tangents)
/// walkSpeed 1.5 and carryWalkSpeed 1.2 on the rig node.
inline Glb Character() {
    Glb m;
    m.gltf["asset"] = {{"version", "2.0"}};
    m.gltf["materials"] = {Material("Base", 1, 1, 1), Material("Tint_Skin", 0.9f, 0.7f, 0.6f),
                           Material("Wood", 0.6f, 0.3f, 0.1f)};
    auto tri = [&](float y, uint8_t joint, int material) {
        const std::vector<float> pos = {-0.2f, y, 0, 0.2f, y, 0, 0, y + 0.2f, 0};
        const std::vector<float> nrm = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        const std::vector<uint8_t> joints = {joint, 0, 0, 0, joint, 0, 0, 0, joint, 0, 0, 0};
        const std::vector<float> weights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const int p = m.Floats(pos, "VEC3", 3), n = m.Floats(nrm, "VEC3", 3);
        const int j = m.Add(joints.data(), joints.size(), 5121, "VEC4", 3);
        const int w = m.Floats(weights, "VEC4", 4);
        return nlohmann::json{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}},
                              {"material", material}};
    };
    m.gltf["meshes"] = {{{"primitives", {tri(1.0f, 0, 0), tri(1.5f, 1, 1), tri(0.5f, 0, 2)}}}};
    const std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1,    0, 1,
                                    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1};
    m.gltf["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", m.Floats(ibm, "MAT4", 16)}}};
    m.gltf["nodes"] = {
        {{"name", "Rig"}, {"children", {1, 3}}, {"extras", {{"walkSpeed", 1.5}, {"carryWalkSpeed", 1.2}}}},
        {{"name", "Hips"}, {"translation", {0, 1, 0}}, {"children", {2}}},
        {{"name", "Head"}, {"translation", {0, 0.5, 0}}},
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}}};
    m.gltf["scenes"] = {{{"nodes", {0}}}};

    const float s = 0.70710678f;
    auto clip = [&](const char* name, int node, const char* path, const char* interp, const std::vector<float>& times,
                    const std::vector<float>& values, const char* type, size_t per) {
        const int in = m.Floats(times, "SCALAR", 1), out = m.Floats(values, type, per);
        m.gltf["animations"].push_back(
            {{"name", name},
             {"samplers", {{{"input", in}, {"output", out}, {"interpolation", interp}}}},
             {"channels", {{{"sampler", 0}, {"target", {{"node", node}, {"path", path}}}}}}});
    };
    clip("Idle", 2, "rotation", "LINEAR", {0, 1}, {0, 0, 0, 1, 0, s, 0, s}, "VEC4", 4);
    clip("Walk", 1, "translation", "STEP", {0, 0.5f, 1}, {0, 1, 0, 0, 1.1f, 0, 0, 1, 0}, "VEC3", 3);
    clip("CarryWalk", 1, "rotation", "LINEAR", {0, 1}, {0, 0, 0, 1, s, 0, 0, s}, "VEC4", 4);
    clip("Cut", 2, "translation", "CUBICSPLINE", {0, 1}, {0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0.7f, 0, 0, 0, 0},
         "VEC3", 3);
    return m;
}

}  // namespace testutil
