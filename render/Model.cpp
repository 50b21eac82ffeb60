/*
 * Loads a self-contained .glb model into ModelData and samples its clips into joint matrices.
 * LoadModelFile reads the bytes and LoadModelBytes parses them, then runs Builder's steps in a
 * fixed order, since later steps use the node slots and joints found by earlier ones. MirrorX
 * converts the finished result to the engine's axes. For playback, JointMatrices blends clips with
 * SampleNodes, chains the nodes with NodeGlobals and applies the inverse bind matrices. Both
 * halves rely on every parent standing before its children in the node list.
 */
#include "render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// tinygltf reads only what we hand it: no image decoding, no files of its own.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace render {

namespace {

// 32 shifted by 20 bits is 33,554,432 bytes. The limit also keeps the size within the unsigned int
// that tinygltf takes.
constexpr size_t kMaxModelBytes = size_t(32) << 20;

// Refuses every file tinygltf would open on its own (external buffers and images).
struct NoFiles {
    // The first path asked for; empty means that nothing was refused, which is why an empty path
    // is stored as "?".
    std::string refused;
};
// Answering false makes tinygltf treat the file as absent, while the noted path lets
// LoadModelBytes give a clearer message.
bool RefuseExists(const std::string& path, void* user) {
    auto* nf = static_cast<NoFiles*>(user);
    if (nf && nf->refused.empty()) nf->refused = path.empty() ? "?" : path;
    return false;
}
std::string KeepPath(const std::string& p, void*) { return p; }
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void* user) {
    auto* nf = static_cast<NoFiles*>(user);
    if (nf && nf->refused.empty()) nf->refused = path.empty() ? "?" : path;
    if (err) *err += "outside file refused\n";
    return false;
}
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing refused\n";
    return false;
}

// Where an accessor's elements sit in its buffer, every byte checked to lie inside.
struct View {
    // Points into the tinygltf model's own buffer, so a View must not outlive that model.
    const unsigned char* data = nullptr;
    // Stride is the distance in bytes between the starts of two elements. It exceeds the element
    // size when attributes are interleaved.
    size_t stride = 0, count = 0;
    int componentType = 0;
    bool normalized = false;
};

// Follows the chain accessor, buffer view, buffer. Each index comes from the file and is checked
// before it is used. On failure `why` is set and `out` stays as it was.
bool Locate(const tinygltf::Model& m, int index, int type, View& out, std::string& why) {
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
        why = "an accessor index is out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) {
        why = "sparse accessors are not supported";
        return false;
    }
    if (a.type != type) {
        why = "accessor " + std::to_string(index) + " has the wrong element type";
        return false;
    }
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
        why = "accessor " + std::to_string(index) + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
        return false;
    }
    const tinygltf::Buffer& b = m.buffers[static_cast<size_t>(v.buffer)];
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    // ByteStride gives the packed element size when the view sets no stride, and -1 when the
    // stride does not suit the component type, so the test below catches that too.
    const int stride = a.ByteStride(v);
    if (compSize <= 0 || comps <= 0 || stride <= 0) {
        why = "accessor " + std::to_string(index) + " has a bad component type or stride";
        return false;
    }
    const size_t elem = static_cast<size_t>(compSize) * static_cast<size_t>(comps);
    // The offset is compared first, so the subtraction after it cannot wrap below zero.
    if (v.byteOffset > b.data.size() || v.byteLength > b.data.size() - v.byteOffset) {
        why = "buffer view " + std::to_string(a.bufferView) + " runs past the end of its buffer";
        return false;
    }
    if (a.count > 0) {
        // The last element needs only its own bytes, not a full stride. Three VEC3 floats at
        // stride 32 from offset 0 need 32 * 2 + 12 = 76 bytes, not 96.
        const size_t need = a.byteOffset + static_cast<size_t>(stride) * (a.count - 1) + elem;
        if (a.count > std::numeric_limits<uint32_t>::max() || need > v.byteLength) {
            why = "accessor " + std::to_string(index) + " runs past the end of its buffer view";
            return false;
        }
    }
    out.data = b.data.data() + v.byteOffset + a.byteOffset;
    out.stride = static_cast<size_t>(stride);
    out.count = a.count;
    out.componentType = a.componentType;
    out.normalized = a.normalized;
    return true;
}

// Copies with memcpy because the bytes need not be aligned for the wider type. Normalised integers
// map their full range to 0..1, so a byte of 255 becomes 1. Component types without a case give 0,
// so callers filter the types first.
float ReadComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? static_cast<float>(*p) / 255.0f : static_cast<float>(*p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t u;
            std::memcpy(&u, p, 2);
            return normalized ? static_cast<float>(u) / 65535.0f : static_cast<float>(u);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            return static_cast<float>(u);
        }
        default:
            return 0;
    }
}

// Floats (or, where allowed, normalised or plain unsigned integers) of `comps` each.
bool ReadFloats(const tinygltf::Model& m, int index, int type, bool allowInts, std::vector<float>& out,
                std::string& why) {
    // Flattens the elements into one list: component c of element i lands at i * comps + c,
    // whatever the stride in the file was.
    View v;
    if (!Locate(m, index, type, v, why)) return false;
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT &&
        !(allowInts && (v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                        v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))) {
        why = "accessor " + std::to_string(index) + " has an unsupported component type";
        return false;
    }
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(v.componentType));
    out.resize(v.count * static_cast<size_t>(comps));
    for (size_t i = 0; i < v.count; ++i)
        for (int c = 0; c < comps; ++c) {
            const float f = ReadComponent(v.data + i * v.stride + static_cast<size_t>(c * size), v.componentType,
                                          v.normalized || v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT);
            // NaN and infinity stop here, because one such value would spread through bounds,
            // matrices and key time comparisons.
            if (!std::isfinite(f)) {
                why = "accessor " + std::to_string(index) + " holds a value that is not a number";
                return false;
            }
            out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = f;
        }
    return true;
}

// Serves vertex indices (SCALAR) and joint numbers (VEC4). The normalised flag is ignored, since a
// byte of 255 here means number 255, not 1. Whether a number points at something that exists is
// for the caller to check.
bool ReadIndices(const tinygltf::Model& m, int index, int type, std::vector<uint32_t>& out, std::string& why) {
    View v;
    if (!Locate(m, index, type, v, why)) return false;
    if (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        why = "accessor " + std::to_string(index) + " must hold unsigned integers";
        return false;
    }
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(v.componentType));
    out.resize(v.count * static_cast<size_t>(comps));
    for (size_t i = 0; i < v.count; ++i)
        for (int c = 0; c < comps; ++c)
            out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = static_cast<uint32_t>(
                ReadComponent(v.data + i * v.stride + static_cast<size_t>(c * size), v.componentType, false));
    return true;
}

// The match is exact, including case: "base" is not "Base" and falls through to Own.
MaterialRole RoleOf(const std::string& name) {
    if (name == "Base") return MaterialRole::Base;
    if (name == "Tint_Skin") return MaterialRole::Skin;
    if (name == "Tint_Hair") return MaterialRole::Hair;
    if (name == "Tint_Shirt") return MaterialRole::Shirt;
    if (name == "Tint_Pants") return MaterialRole::Pants;
    if (name == "Shallow" || name == "Mid" || name == "Deep" || name == "Crest") return MaterialRole::Water;
    if (name == "Foam") return MaterialRole::Foam;
    return MaterialRole::Own;
}

// A node gives its placement either as one matrix or as separate parts. Both end up as
// translation, rotation and scale, because the clips replace and blend those three separately.
bool ReadNode(const tinygltf::Node& n, ModelNode& out, std::string& why) {
    out.name = n.name;
    if (n.matrix.size() == 16) {
        // Both glTF and glm store matrices column by column, so the sixteen doubles can be copied
        // as they are.
        glm::dmat4 dm;
        std::memcpy(glm::value_ptr(dm), n.matrix.data(), sizeof(double) * 16);
        const glm::mat4 mm(dm);
        out.translation = glm::vec3(mm[3]);
        // The length of each axis column is the scale along it: a column (0, 2, 0) gives scale 2
        // and, once divided, the unit axis (0, 1, 0).
        out.scale = {glm::length(glm::vec3(mm[0])), glm::length(glm::vec3(mm[1])), glm::length(glm::vec3(mm[2]))};
        // Must come before the division by the scale just below.
        if (out.scale.x < 1e-8f || out.scale.y < 1e-8f || out.scale.z < 1e-8f) {
            why = "node \"" + n.name + "\" has a matrix that flattens it";
            return false;
        }
        out.rotation = glm::quat_cast(
            glm::mat3(glm::vec3(mm[0]) / out.scale.x, glm::vec3(mm[1]) / out.scale.y, glm::vec3(mm[2]) / out.scale.z));
        return true;
    }
    if (n.translation.size() == 3)
        out.translation = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                           static_cast<float>(n.translation[2])};
    // glTF stores x, y, z, w, while this glm constructor takes w first, hence index 3 in front. A
    // part that the file omits keeps ModelNode's own starting value.
    if (n.rotation.size() == 4)
        out.rotation = glm::normalize(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                                static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
        out.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    return true;
}

// Scale acts first, then rotation, then translation, as glTF defines it. Meshes and NodeGlobals
// both use this, so the rest pose and sampled poses are composed alike.
glm::mat4 LocalMatrix(const ModelNode& n) {
    return glm::translate(glm::mat4(1), n.translation) * glm::mat4_cast(n.rotation) * glm::scale(glm::mat4(1), n.scale);
}

// A missing key, a value that is not a number, and a negative or infinite one all give 0, which
// LoadModelBytes reads as "not found here".
float ExtraNumber(const tinygltf::Value& extras, const char* key) {
    if (!extras.IsObject() || !extras.Has(key)) return 0;
    const tinygltf::Value& v = extras.Get(key);
    if (!v.IsNumber()) return 0;
    const double d = v.GetNumberAsDouble();
    return std::isfinite(d) && d > 0 ? static_cast<float>(d) : 0.0f;
}

// Fills `out` step by step in the order Nodes, Skin, Meshes, Clips. A step that returns false has
// put the reason in `why`, and `out` may then be half filled. Both references must outlive the
// builder.
struct Builder {
    const tinygltf::Model& m;
    ModelData& out;
    std::string why;
    std::vector<int> order;   // glTF node index of each of out.nodes
    std::vector<int> slotOf;  // glTF node index -> out.nodes index

    // Reorders the nodes so that parents come first. With three nodes where node 0 is a child of
    // node 2, the roots 1 and 2 are visited in turn, giving order {1, 2, 0} and slotOf {2, 0, 1}.
    bool Nodes() {
        const size_t n = m.nodes.size();
        std::vector<int> parent(n, -1);
        for (size_t i = 0; i < n; ++i)
            for (int c : m.nodes[i].children) {
                // Allowing one parent at most makes the children lists a forest plus, possibly,
                // closed loops. A child listed twice by the same node is refused here too.
                if (c < 0 || static_cast<size_t>(c) >= n || parent[static_cast<size_t>(c)] != -1 ||
                    static_cast<size_t>(c) == i) {
                    why = "the node tree is broken (a child out of range or with two parents)";
                    return false;
                }
                parent[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        slotOf.assign(n, -1);
        // A std::function, because the lambda has to call itself for the children.
        std::function<bool(int, int)> visit = [&](int node, int parentSlot) {
            if (slotOf[static_cast<size_t>(node)] != -1) return false;
            ModelNode mn;
            if (!ReadNode(m.nodes[static_cast<size_t>(node)], mn, why)) return false;
            mn.parent = parentSlot;
            // The current size is the slot this node takes when it is pushed two lines below.
            slotOf[static_cast<size_t>(node)] = static_cast<int>(out.nodes.size());
            order.push_back(node);
            out.nodes.push_back(mn);
            const int slot = slotOf[static_cast<size_t>(node)];
            for (int c : m.nodes[static_cast<size_t>(node)].children)
                if (!visit(c, slot)) return false;
            return true;
        };
        for (size_t i = 0; i < n; ++i)
            if (parent[i] == -1 && !visit(static_cast<int>(i), -1)) {
                if (why.empty()) why = "the node tree is broken (a loop)";
                return false;
            }
        // In a loop every node has a parent, so none of them is a root and the visit never gets
        // there. If nodes 0 and 1 are each other's children, both are missing from out.nodes and
        // the counts differ.
        if (out.nodes.size() != n) {
            why = "the node tree is broken (a loop)";
            return false;
        }
        return true;
    }

    // Needs slotOf, so Nodes must have run. A file without a skin is fine and leaves the joint
    // list empty.
    bool Skin() {
        if (m.skins.empty()) return true;
        if (m.skins.size() > 1) {
            why = "bad skin: more than one skin";
            return false;
        }
        const tinygltf::Skin& s = m.skins[0];
        if (s.joints.empty() || s.joints.size() > static_cast<size_t>(kMaxJoints)) {
            why = "bad skin: " + std::to_string(s.joints.size()) + " joints (1 to " + std::to_string(kMaxJoints) +
                  " are supported)";
            return false;
        }
        for (int j : s.joints) {
            if (j < 0 || static_cast<size_t>(j) >= m.nodes.size()) {
                why = "bad skin: a joint names no node";
                return false;
            }
            // The joints keep the order of the skin's list, because the joint numbers in the
            // vertices are positions in that list, not node indices.
            const int slot = slotOf[static_cast<size_t>(j)];
            if (std::find(out.joints.begin(), out.joints.end(), slot) != out.joints.end()) {
                why = "bad skin: a joint is listed twice";
                return false;
            }
            out.joints.push_back(slot);
        }
        // Identity is the value glTF prescribes when a skin gives no inverse bind matrices.
        out.inverseBind.assign(out.joints.size(), glm::mat4(1));
        if (s.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!ReadFloats(m, s.inverseBindMatrices, TINYGLTF_TYPE_MAT4, false, f, why)) {
                why = "bad skin: " + why;
                return false;
            }
            if (f.size() != out.joints.size() * 16) {
                why = "bad skin: inverse bind matrices do not match its joints";
                return false;
            }
            // 64 bytes are the sixteen floats of one matrix, column by column in both layouts.
            for (size_t j = 0; j < out.joints.size(); ++j)
                std::memcpy(glm::value_ptr(out.inverseBind[j]), &f[j * 16], 64);
        }
        return true;
    }

    // The joint a rigid mesh under the skeleton follows (the identity slot when none).
    int JointAbove(int slot) const {
        // The search starts at the slot itself, so a mesh sitting on a joint follows that joint.
        // With joints {4, 7}, a mesh in slot 9 below 7 gets 1. Without a joint on the way up it
        // gets 2, the index of the identity that JointMatrices appends.
        for (int s = slot; s >= 0; s = out.nodes[static_cast<size_t>(s)].parent) {
            const auto it = std::find(out.joints.begin(), out.joints.end(), s);
            if (it != out.joints.end()) return static_cast<int>(it - out.joints.begin());
        }
        return static_cast<int>(out.joints.size());
    }

    // Appends one primitive's vertices and indices to the shared lists and records the index range
    // as a ModelPart. All attributes are read and their counts compared first, so the vertex code
    // below can index them directly.
    bool Primitive(const tinygltf::Primitive& p, const glm::mat4& place, bool skinned, int rigidJoint) {
        // tinygltf uses -1 for a mode that is not set, and glTF's default is triangles.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
            why = "only triangle meshes are supported";
            return false;
        }
        const auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) {
            why = "a mesh has no positions";
            return false;
        }
        std::vector<float> positions, normals, weights;
        std::vector<uint32_t> joints, indices;
        if (!ReadFloats(m, pos->second, TINYGLTF_TYPE_VEC3, false, positions, why)) return false;
        const size_t count = positions.size() / 3;
        if (const auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
            if (!ReadFloats(m, it->second, TINYGLTF_TYPE_VEC3, false, normals, why)) return false;
            if (normals.size() != positions.size()) {
                why = "a mesh's normals do not match its positions";
                return false;
            }
        }
        // Only skinned meshes need these attributes; for a rigid mesh they are not even read.
        if (skinned) {
            const auto j = p.attributes.find("JOINTS_0");
            const auto w = p.attributes.find("WEIGHTS_0");
            if (j == p.attributes.end() || w == p.attributes.end()) {
                why = "bad skin: a skinned mesh without joints and weights";
                return false;
            }
            if (!ReadIndices(m, j->second, TINYGLTF_TYPE_VEC4, joints, why) ||
                !ReadFloats(m, w->second, TINYGLTF_TYPE_VEC4, true, weights, why)) {
                why = "bad skin: " + why;
                return false;
            }
            if (joints.size() != count * 4 || weights.size() != count * 4) {
                why = "bad skin: joints or weights do not match the positions";
                return false;
            }
        }
        if (p.indices >= 0) {
            if (!ReadIndices(m, p.indices, TINYGLTF_TYPE_SCALAR, indices, why)) return false;
        } else {
            // Without an index list the vertices are used in file order, three to a triangle.
            indices.resize(count);
            for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint32_t>(i);
        }
        if (indices.size() % 3 != 0) {
            why = "a mesh's index count is not a multiple of three";
            return false;
        }
        // Has to happen before any vertex is built, as positions and normals are looked up by
        // these numbers without a further check.
        for (uint32_t i : indices)
            if (i >= count) {
                why = "a mesh's index points past its vertices";
                return false;
            }

        // A primitive without a material keeps the colour and role that ModelPart starts with.
        ModelPart part;
        if (p.material >= 0) {
            if (static_cast<size_t>(p.material) >= m.materials.size()) {
                why = "a mesh names a material that does not exist";
                return false;
            }
            const tinygltf::Material& mat = m.materials[static_cast<size_t>(p.material)];
            part.material = mat.name;
            part.role = RoleOf(mat.name);
            const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4)
                part.color = glm::clamp(glm::vec4(static_cast<float>(f[0]), static_cast<float>(f[1]),
                                                  static_cast<float>(f[2]), static_cast<float>(f[3])),
                                        glm::vec4(0), glm::vec4(1));
        }
        // The inverse transpose keeps normals upright on their surface under uneven scale. With
        // scale (2, 1, 1), a slope along (1, -1, 0) becomes (2, -1, 0) and its normal (1, 1, 0)
        // becomes (0.5, 1, 0), still at a right angle.
        const glm::mat3 normalPlace = glm::transpose(glm::inverse(glm::mat3(place)));
        // Indices in the file count from this primitive's first vertex, so they are shifted by the
        // number of vertices already stored.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        // Without normals every triangle gets its own corners and face normal (flat shading).
        const bool faceted = normals.empty();
        auto vertex = [&](uint32_t i, const glm::vec3& faceNormal) {
            ModelVertex v;
            v.position = glm::vec3(place * glm::vec4(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], 1));
            v.normal =
                faceted
                    ? faceNormal
                    : glm::normalize(normalPlace * glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]));
            // A zero normal divides by zero in normalize and turns into NaN in every component, so
            // looking at x is enough. Straight up takes its place.
            if (!std::isfinite(v.normal.x)) v.normal = {0, 1, 0};
            if (skinned) {
                float sum = 0;
                for (int c = 0; c < 4; ++c) {
                    const uint32_t joint = joints[i * 4 + static_cast<uint32_t>(c)];
                    // Negative weights count as zero, so they can neither pull a vertex the wrong
                    // way nor shrink the sum.
                    const float w = std::max(weights[i * 4 + static_cast<uint32_t>(c)], 0.0f);
                    // A joint number is checked only where its weight counts. An unused influence
                    // may carry any number and is stored as joint 0.
                    if (w > 0 && joint >= out.joints.size()) {
                        why = "bad skin: a vertex names a joint the skin does not have";
                        return false;
                    }
                    v.joints[c] = w > 0 ? static_cast<float>(joint) : 0.0f;
                    v.weights[c] = w;
                    sum += w;
                }
                // Guards the division below, which would otherwise have nothing to scale up.
                if (sum <= 1e-6f) {
                    why = "bad skin: a vertex has no weight";
                    return false;
                }
                // Makes the weights add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). This
                // is also why plain integer weights are accepted.
                v.weights /= sum;
            } else {
                // A rigid vertex names a single matrix in its first slot; its weights keep the
                // value ModelVertex starts with.
                v.joints = glm::vec4(static_cast<float>(rigidJoint), 0, 0, 0);
            }
            v.color = part.color;
            v.role = static_cast<float>(part.role);
            out.vertices.push_back(v);
            return true;
        };
        part.firstIndex = static_cast<uint32_t>(out.indices.size());
        if (faceted) {
            for (size_t t = 0; t < indices.size(); t += 3) {
                const auto p3 = [&](uint32_t i) {
                    return glm::vec3(place *
                                     glm::vec4(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], 1));
                };
                // Uses the placed corners, so the normal already includes the node's rotation and
                // scale and needs no normalPlace.
                glm::vec3 n = glm::cross(p3(indices[t + 1]) - p3(indices[t]), p3(indices[t + 2]) - p3(indices[t]));
                // A triangle with practically no area has no direction of its own, so it gets
                // straight up instead of NaN.
                n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
                for (size_t c = 0; c < 3; ++c) {
                    // Pushed before the vertex is added, because the present size is the index
                    // that vertex will get.
                    out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
                    if (!vertex(indices[t + c], n)) return false;
                }
            }
        } else {
            // Every vertex is stored once and shared through the indices. The normal passed here
            // is ignored, since `faceted` is false on this path.
            for (uint32_t i = 0; i < count; ++i)
                if (!vertex(i, {0, 1, 0})) return false;
            for (uint32_t i : indices) out.indices.push_back(base + i);
        }
        part.indexCount = static_cast<uint32_t>(out.indices.size()) - part.firstIndex;
        // An empty primitive leaves no part, so a recorded part has at least one triangle.
        if (part.indexCount > 0) out.parts.push_back(part);
        return true;
    }

    // Places the meshes in the rest pose. A mesh named by several nodes is stored again for each
    // of them, since the placement is baked into the vertices.
    bool Meshes() {
        std::vector<glm::mat4> global(out.nodes.size());
        for (size_t i = 0; i < out.nodes.size(); ++i) {
            const glm::mat4 local = LocalMatrix(out.nodes[i]);
            // One pass forward is enough, because the parent's matrix was computed earlier in the
            // same loop.
            global[i] = out.nodes[i].parent < 0 ? local : global[static_cast<size_t>(out.nodes[i].parent)] * local;
        }
        for (size_t slot = 0; slot < out.nodes.size(); ++slot) {
            const tinygltf::Node& n = m.nodes[static_cast<size_t>(order[slot])];
            if (n.mesh < 0) continue;
            if (static_cast<size_t>(n.mesh) >= m.meshes.size()) {
                why = "node \"" + n.name + "\" names a mesh that does not exist";
                return false;
            }
            // Skin has refused files with more than one skin, so 0 is the only valid index; a
            // negative one means a rigid mesh.
            if (n.skin > 0 || (n.skin == 0 && m.skins.empty())) {
                why = "bad skin: node \"" + n.name + "\" names a skin that does not exist";
                return false;
            }
            const bool skinned = n.skin == 0;
            // A skinned mesh is placed by its joints; a rigid one by its node (and follows
            // the joint above it, if any).
            const glm::mat4 place = skinned ? glm::mat4(1) : global[slot];
            // Without a skin the index is 0, which is where JointMatrices puts its identity when
            // there are no joints.
            const int rigid = out.Skinned() ? JointAbove(static_cast<int>(slot)) : 0;
            for (const tinygltf::Primitive& p : m.meshes[static_cast<size_t>(n.mesh)].primitives)
                if (!Primitive(p, place, skinned, rigid)) return false;
        }
        // Also guarantees that there is a first vertex for the bounds below, and again in MirrorX.
        if (out.indices.empty()) {
            why = "no mesh to draw";
            return false;
        }
        out.boundsMin = out.boundsMax = out.vertices.front().position;
        for (const ModelVertex& v : out.vertices) {
            out.boundsMin = glm::min(out.boundsMin, v.position);
            out.boundsMax = glm::max(out.boundsMax, v.position);
        }
        return true;
    }

    // Turns each animation into a ModelClip whose channels point at slots in out.nodes, so Nodes
    // must have run. One bad channel fails the whole model.
    bool Clips() {
        for (const tinygltf::Animation& a : m.animations) {
            ModelClip clip;
            clip.name = a.name;
            for (const tinygltf::AnimationChannel& c : a.channels) {
                const std::string bad = "bad clip \"" + a.name + "\": ";
                if (c.target_path == "weights") continue;  // morph targets: not drawn
                ModelChannel ch;
                if (c.target_path == "translation")
                    ch.path = ChannelPath::Translation;
                else if (c.target_path == "rotation")
                    ch.path = ChannelPath::Rotation;
                else if (c.target_path == "scale")
                    ch.path = ChannelPath::Scale;
                else {
                    why = bad + "unknown target \"" + c.target_path + "\"";
                    return false;
                }
                if (c.target_node < 0 || static_cast<size_t>(c.target_node) >= m.nodes.size() || c.sampler < 0 ||
                    static_cast<size_t>(c.sampler) >= a.samplers.size()) {
                    why = bad + "a channel names no node or sampler";
                    return false;
                }
                ch.node = slotOf[static_cast<size_t>(c.target_node)];
                const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(c.sampler)];
                // An empty name counts as LINEAR, the default in glTF.
                if (s.interpolation == "STEP")
                    ch.interpolation = Interpolation::Step;
                else if (s.interpolation == "CUBICSPLINE")
                    ch.interpolation = Interpolation::CubicSpline;
                else if (s.interpolation.empty() || s.interpolation == "LINEAR")
                    ch.interpolation = Interpolation::Linear;
                else {
                    why = bad + "unknown interpolation \"" + s.interpolation + "\"";
                    return false;
                }
                const int type = ch.path == ChannelPath::Rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
                // Key values must be stored as floats; integer ones are refused by the false
                // argument.
                if (!ReadFloats(m, s.input, TINYGLTF_TYPE_SCALAR, false, ch.times, why) ||
                    !ReadFloats(m, s.output, type, false, ch.values, why)) {
                    why = bad + why;
                    return false;
                }
                const size_t comps = ch.path == ChannelPath::Rotation ? 4 : 3;
                // A cubic key holds an in-tangent, a value and an out-tangent. Five cubic rotation
                // keys therefore need 4 * 3 * 5 = 60 floats.
                const size_t perKey = comps * (ch.interpolation == Interpolation::CubicSpline ? 3 : 1);
                if (ch.times.empty() || ch.values.size() != ch.times.size() * perKey) {
                    why = bad + "key times and values do not match";
                    return false;
                }
                // Equal neighbouring times pass and make a jump. Falling times are refused,
                // because SampleChannel finds its keys by binary search.
                for (size_t k = 0; k < ch.times.size(); ++k)
                    if (ch.times[k] < 0 || (k > 0 && ch.times[k] < ch.times[k - 1])) {
                        why = bad + "key times must rise from 0";
                        return false;
                    }
                // The clip lasts until the latest key of any of its channels; shorter channels
                // hold their last value.
                clip.duration = std::max(clip.duration, ch.times.back());
                clip.channels.push_back(std::move(ch));
            }
            out.clips.push_back(std::move(clip));
        }
        return true;
    }
};

// glTF is right-handed (+x to a model's left when it faces +z); the engine's numbers are
// x-right, y-up, z-forward. Mirroring x turns one into the other: a model's left arm stays
// on its left, and triangles swap winding to stay counter-clockwise seen from outside.
void MirrorX(ModelData& d) {
    for (ModelVertex& v : d.vertices) {
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
    }
    // Mirroring reverses the winding of each triangle, and swapping two corners restores it.
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) std::swap(d.indices[t + 1], d.indices[t + 2]);
    for (ModelNode& n : d.nodes) {
        n.translation.x = -n.translation.x;
        // A mirror across x keeps turns about x and reverses those about y and z, so x and w stay:
        // 90 degrees about y becomes -90. Scale is the same on both sides and needs no change.
        n.rotation.y = -n.rotation.y;
        n.rotation.z = -n.rotation.z;
    }
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
    // The flip is its own inverse, so wrapping each matrix in it keeps products consistent: (F A
    // F)(F B F) = F A B F. Joint matrices built from mirrored parts thus equal the mirrored
    // originals.
    for (glm::mat4& m : d.inverseBind) m = flip * m * flip;
    for (ModelClip& c : d.clips)
        for (ModelChannel& ch : c.channels) {
            // Key values get the same sign changes as the nodes. The steps of 3 and 4 also pass
            // over cubic tangents, which must be mirrored with their values.
            if (ch.path == ChannelPath::Translation)
                for (size_t i = 0; i < ch.values.size(); i += 3) ch.values[i] = -ch.values[i];
            else if (ch.path == ChannelPath::Rotation)
                for (size_t i = 0; i < ch.values.size(); i += 4) {
                    ch.values[i + 1] = -ch.values[i + 1];
                    ch.values[i + 2] = -ch.values[i + 2];
                }
        }
    // Computed afresh because negating x swaps the two ends: a range of -1 to 3 becomes -3 to 1.
    d.boundsMin = d.boundsMax = d.vertices.front().position;
    for (const ModelVertex& v : d.vertices) {
        d.boundsMin = glm::min(d.boundsMin, v.position);
        d.boundsMax = glm::max(d.boundsMax, v.position);
    }
}

}  // namespace

// The pointer leads into `clips` and lasts only until that vector changes; an unknown name gives
// nullptr.
const ModelClip* ModelData::FindClip(const std::string& clipName) const {
    const int i = ClipIndex(clipName);
    return i < 0 ? nullptr : &clips[static_cast<size_t>(i)];
}

// When two clips share a name, the first one is found.
int ModelData::ClipIndex(const std::string& clipName) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clipName) return static_cast<int>(i);
    return -1;
}

bool LoadModelFile(const std::string& path, ModelData& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    // With an error code the filesystem calls report trouble through it instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("no such model file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxModelBytes) return fail("larger than " + std::to_string(kMaxModelBytes >> 20) + " MB");
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail("cannot be read");
    return LoadModelBytes(bytes, path, out, error);
}

// The label goes in front of error messages, and its stem becomes the model's name:
// "models/tree.glb" gives "tree".
bool LoadModelBytes(const std::vector<unsigned char>& bytes, const std::string& label, ModelData& out,
                    std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = label + ": " + what;
        return false;
    };
    // Clears whatever an earlier load left. After a later failure `out` may hold part of the new
    // model, so use it only when the result is true.
    out = ModelData{};
    out.name = std::filesystem::path(label).stem().string();
    // 20 bytes are the 12-byte header of a .glb plus the 8-byte header of its first chunk.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a glTF binary (.glb) file");
    if (bytes.size() > kMaxModelBytes) return fail("too large");

    tinygltf::TinyGLTF loader;
    NoFiles guard;
    // tinygltf gets a plain pointer to `guard`, which therefore has to live until loading is done.
    loader.SetFsCallbacks({RefuseExists, KeepPath, RefuseRead, RefuseWrite, &guard});
    tinygltf::Model m;
    std::string err, warn;
    const bool ok =
        loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
    // Looked at before `ok`, so the message names the outside file and not just tinygltf's general
    // failure.
    if (!guard.refused.empty())
        return fail("refers to an outside file (\"" + guard.refused + "\"); only self-contained .glb files are used");
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // tinygltf may report several lines; they are joined into one for the error text.
        std::replace(err.begin(), err.end(), '\n', ' ');
        return fail("bad glTF binary: " + (err.empty() ? std::string("unreadable") : err));
    }
    for (const tinygltf::Buffer& b : m.buffers)
        if (!b.uri.empty())
            return fail("a buffer lives outside the file's binary chunk; only self-contained .glb files are used");
    if (!m.images.empty() || !m.textures.empty()) return fail("holds images or textures, which are not used");

    Builder b{m, out, {}, {}, {}};
    // The || stops at the first failing step, so `why` belongs to that step, and it keeps the
    // order the steps depend on.
    if (!b.Nodes() || !b.Skin() || !b.Meshes() || !b.Clips()) return fail(b.why);
    // Runs exactly once and only after all steps, as a second pass would undo the first.
    MirrorX(out);
    // The first node with a positive value wins, and the two speeds may come from different nodes.
    for (const tinygltf::Node& n : m.nodes) {
        if (out.walkSpeed <= 0) out.walkSpeed = ExtraNumber(n.extras, "walkSpeed");
        if (out.carryWalkSpeed <= 0) out.carryWalkSpeed = ExtraNumber(n.extras, "carryWalkSpeed");
    }
    return true;
}

// ---- sampling -----------------------------------------------------------------------

namespace {

// Writes three floats for translation and scale or four (x, y, z, w) for rotation, so `v` needs
// room for four. Relies on Clips having ensured at least one key and matching counts.
void SampleChannel(const ModelChannel& c, float t, float* v) {
    const size_t comps = c.path == ChannelPath::Rotation ? 4 : 3;
    const bool cubic = c.interpolation == Interpolation::CubicSpline;
    const size_t perKey = comps * (cubic ? 3 : 1);
    const size_t valueAt = cubic ? comps : 0;  // cubic keys: in-tangent, value, out-tangent
    auto key = [&](size_t k) { return &c.values[k * perKey + valueAt]; };
    const size_t n = c.times.size();
    // Before the first key and after the last one the channel holds the end value. This also
    // leaves t strictly inside the range for the search below.
    if (n == 1 || t <= c.times.front()) {
        std::copy_n(key(0), comps, v);
        return;
    }
    if (t >= c.times.back()) {
        std::copy_n(key(n - 1), comps, v);
        return;
    }
    // upper_bound finds the first key later than t. With times {0, 1, 2} and t = 1, k1 is 2 and k0
    // is 1. Where two keys share a time, the later one counts from that moment.
    const size_t k1 = static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
    const size_t k0 = k1 - 1;
    const float span = c.times[k1] - c.times[k0];
    const float u = span > 0 ? (t - c.times[k0]) / span : 0.0f;
    if (c.interpolation == Interpolation::Step) {
        std::copy_n(key(k0), comps, v);
        return;
    }
    if (cubic) {
        // The Hermite curve of glTF. Tangents are per second, so they are multiplied by the span.
        // At u = 0 it gives p0, at u = 1 p1, and at u = 0.5 half of each plus an eighth of span *
        // (out0 - in1).
        const float u2 = u * u, u3 = u2 * u;
        const float* p0 = key(k0);
        const float* p1 = key(k1);
        const float* out0 = &c.values[k0 * perKey + 2 * comps];
        const float* in1 = &c.values[k1 * perKey];
        for (size_t i = 0; i < comps; ++i)
            v[i] = (2 * u3 - 3 * u2 + 1) * p0[i] + (u3 - 2 * u2 + u) * span * out0[i] + (-2 * u3 + 3 * u2) * p1[i] +
                   (u3 - u2) * span * in1[i];
    } else if (c.path == ChannelPath::Rotation) {
        const float* a = key(k0);
        const float* b = key(k1);
        // slerp turns at an even rate and takes the shorter way round; the constructor wants w
        // first.
        const glm::quat q = glm::slerp(glm::quat(a[3], a[0], a[1], a[2]), glm::quat(b[3], b[0], b[1], b[2]), u);
        v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
    } else {
        const float* a = key(k0);
        const float* b = key(k1);
        for (size_t i = 0; i < comps; ++i) v[i] = a[i] + (b[i] - a[i]) * u;
    }
    // The cubic curve mixes the four components separately, which does not keep unit length.
    if (c.path == ChannelPath::Rotation) {
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        if (len > 1e-8f)
            for (size_t i = 0; i < 4; ++i) v[i] /= len;
    }
}

}  // namespace

// Blends any number of clips by weight. `local` starts as the rest pose, and that is the result
// when no sample has a valid clip and a positive weight.
void SampleNodes(const ModelData& model, const std::vector<ClipSample>& samples, std::vector<ModelNode>& local) {
    local = model.nodes;
    float total = 0;
    // Applies the same conditions as the blending loop, so the shares there add up to 1: weights 2
    // and 1 become 2/3 and 1/3.
    for (const ClipSample& s : samples)
        if (s.clip >= 0 && static_cast<size_t>(s.clip) < model.clips.size() && s.weight > 0) total += s.weight;
    if (total <= 1e-6f) return;

    // Weighted sums of each clip's full pose (nodes a clip leaves alone stay at rest).
    const size_t n = model.nodes.size();
    std::vector<glm::vec3> t(n, glm::vec3(0)), sc(n, glm::vec3(0));
    // All four components start at zero because this is a running sum, not a rotation; the
    // identity would add itself to the blend.
    std::vector<glm::quat> r(n, glm::quat(0, 0, 0, 0));
    std::vector<ModelNode> pose;
    for (const ClipSample& s : samples) {
        if (s.clip < 0 || static_cast<size_t>(s.clip) >= model.clips.size() || s.weight <= 0) continue;
        const float w = s.weight / total;
        const ModelClip& clip = model.clips[static_cast<size_t>(s.clip)];
        // Starts again from rest for each clip, so that one clip's channels do not leak into the
        // next.
        pose = model.nodes;
        // Time past the end holds the last frame. Looping has to be done by the caller before it
        // gets here.
        const float time = std::clamp(s.time, 0.0f, clip.duration);
        for (const ModelChannel& c : clip.channels) {
            float v[4];
            SampleChannel(c, time, v);
            ModelNode& node = pose[static_cast<size_t>(c.node)];
            if (c.path == ChannelPath::Translation)
                node.translation = {v[0], v[1], v[2]};
            else if (c.path == ChannelPath::Scale)
                node.scale = {v[0], v[1], v[2]};
            else
                node.rotation = glm::quat(v[3], v[0], v[1], v[2]);
        }
        for (size_t i = 0; i < n; ++i) {
            t[i] += w * pose[i].translation;
            sc[i] += w * pose[i].scale;
            glm::quat q = pose[i].rotation;
            // q and -q are the same rotation, but opposite signs would cancel in the sum. The
            // first clip meets a zero sum and goes in unchanged.
            if (glm::dot(q, r[i]) < 0) q = -q;  // blend along the short way
            r[i] = r[i] + q * w;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        local[i].translation = t[i];
        local[i].scale = sc[i];
        // Brings the sum back to unit length. If the rotations cancelled out there is no direction
        // left, and the node keeps its rest rotation.
        const float len = glm::length(r[i]);
        local[i].rotation = len > 1e-8f ? r[i] / len : model.nodes[i].rotation;
    }
}

// `local` must have the model's nodes in the same order, since parents are looked up in the model.
// One pass does it because parents come first.
void NodeGlobals(const ModelData& model, const std::vector<ModelNode>& local, std::vector<glm::mat4>& global) {
    global.resize(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        const glm::mat4 m = LocalMatrix(local[i]);
        const int p = model.nodes[i].parent;
        global[i] = p < 0 ? m : global[static_cast<size_t>(p)] * m;
    }
}

void JointMatrices(const ModelData& model, const std::vector<ClipSample>& samples, std::vector<glm::mat4>& out) {
    // Kept between calls to reuse their memory, with a separate pair for each thread so that
    // threads do not overwrite each other's pose.
    thread_local std::vector<ModelNode> local;
    thread_local std::vector<glm::mat4> global;
    SampleNodes(model, samples, local);
    NodeGlobals(model, local, global);
    // One more than there are joints; the extra slot is for rigid meshes with no joint above them.
    out.resize(model.joints.size() + 1);
    // The inverse bind matrix takes a vertex from the model's space into the joint's, and the
    // joint's posed matrix takes it back out. Where the pose equals the bind pose the two cancel
    // and the vertex stays put.
    for (size_t j = 0; j < model.joints.size(); ++j)
        out[j] = global[static_cast<size_t>(model.joints[j])] * model.inverseBind[j];
    // Sits at index joints.size(), the value JointAbove returns when it finds no joint.
    out.back() = glm::mat4(1);
}

}  // namespace render
