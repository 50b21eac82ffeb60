// Model: a glTF 2.0 binary (.glb) read into what the renderer draws — one vertex list with
// its triangles grouped by material, and for a character its skeleton, skin and clips.
// Only self-contained files are accepted: buffers in the file's own binary chunk, no
// images, no references to other files. Every fault is one line naming the file.
//
// Clips are sampled as glTF says (step, linear with slerp for rotations, cubic spline) and
// blended into joint matrices for skinning on the GPU (4 weights a vertex).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace render {

/// A vertex of a model. Static models carry joint 0 with weight 1 (the identity).
struct ModelVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 joints{0};  // joint indices as floats (the shader reads them as such)
    glm::vec4 weights{1, 0, 0, 0};
    glm::vec4 color{1};  // the material's authored colour
    float role = 0;      // its MaterialRole
};

/// How a material's colour is chosen when drawn (by its name). Water ("Shallow", "Mid",
/// "Deep", "Crest") and its "Foam" keep their own colours and move with the swell.
enum class MaterialRole : uint8_t { Own, Base, Skin, Hair, Shirt, Pants, Water, Foam };

/// Triangles of one material: indices [firstIndex, firstIndex + indexCount).
struct ModelPart {
    uint32_t firstIndex = 0, indexCount = 0;
    MaterialRole role = MaterialRole::Own;
    glm::vec4 color{1};  // the authored base colour
    std::string material;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    glm::vec3 translation{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
};

enum class ChannelPath : uint8_t { Translation, Rotation, Scale };
enum class Interpolation : uint8_t { Step, Linear, CubicSpline };

/// One animated property of one node.
struct ModelChannel {
    int node = -1;
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;   // seconds, rising
    std::vector<float> values;  // 3 or 4 floats a key; cubic: in-tangent, value, out-tangent
};

struct ModelClip {
    std::string name;
    float duration = 0;
    std::vector<ModelChannel> channels;
};

/// What a loaded model holds.
struct ModelData {
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<ModelPart> parts;
    glm::vec3 boundsMin{0}, boundsMax{0};  // of the vertices as authored (rest pose)

    // Characters: nodes in an order where parents come first, the skin's joints (node
    // indices) with their inverse bind matrices, and the clips.
    std::vector<ModelNode> nodes;
    std::vector<int> joints;
    std::vector<glm::mat4> inverseBind;
    std::vector<ModelClip> clips;
    float walkSpeed = 0, carryWalkSpeed = 0;  // from node extras; 0 when not given

    bool Skinned() const { return !joints.empty(); }
    const ModelClip* FindClip(const std::string& clipName) const;
    int ClipIndex(const std::string& clipName) const;
};

/// The most joints a skin may have (the shader's array).
inline constexpr int kMaxJoints = 48;

/// Reads a .glb file. False with one line in *error ("<path>: ...") when the file is
/// missing, is not a self-contained glTF binary, or holds no drawable mesh, a bad buffer,
/// a bad skin or a bad clip.
bool LoadModelFile(const std::string& path, ModelData& out, std::string* error);
/// The same from bytes in memory; `label` names them in errors.
bool LoadModelBytes(const std::vector<unsigned char>& bytes, const std::string& label, ModelData& out,
                    std::string* error);

/// One clip's share of a pose.
struct ClipSample {
    int clip = -1;
    float time = 0;    // seconds into the clip (wrapped by the caller or clamped here)
    float weight = 0;  // shares are normalised; nodes a clip does not animate keep rest
};

/// Local transforms of every node for a blend of clips.
void SampleNodes(const ModelData& model, const std::vector<ClipSample>& samples, std::vector<ModelNode>& local);
/// Global (model-space) matrices of every node from local transforms.
void NodeGlobals(const ModelData& model, const std::vector<ModelNode>& local, std::vector<glm::mat4>& global);
/// The skinning matrices (one a joint, then the identity last) for a blend of clips.
void JointMatrices(const ModelData& model, const std::vector<ClipSample>& samples, std::vector<glm::mat4>& out);

}  // namespace render
