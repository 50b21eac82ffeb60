/*
 * Describes the service components, enums and assets to the type registry under the names content
 * uses, and gathers the services' own figures for the state dump. A type has to be registered
 * before AddModelField or AddDumpOnly runs for it, because both look its record up by name and
 * append to it. DumpServices works separately, reading whatever services the given world has.
 */
#include "engine/services/ServiceTypes.h"

#include "engine/core/content/Content.h"
#include "engine/services/Analytics.h"
#include "engine/services/Animator.h"
#include "engine/services/Audio.h"
#include "engine/services/Camera.h"
#include "engine/services/Canvas.h"
#include "engine/services/Haptics.h"
#include "engine/services/Material.h"
#include "engine/services/MeshRenderer.h"
#include "engine/services/Notices.h"
#include "engine/services/ParticleEffect.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

namespace engine {

namespace {

/// A value the state dump shows that content cannot set (runtime state behind accessors).
template <class T>
void AddDumpOnly(const std::string& typeName, const std::string& field, std::function<Json(const T&)> value) {
    // Find gives a const record, so the const is cast away to append to it. T must be the very
    // type registered under typeName, since the dump function casts an untyped pointer to it.
    auto* info = const_cast<TypeInfo*>(TypeRegistry::Get().Find(typeName));
    // An unknown type is skipped, and a field that already exists is kept, so repeating a call
    // adds no duplicate.
    if (!info || info->FindField(field).field) return;
    FieldInfo f;
    f.name = field;
    // Content that names this field gets an error that says why, rather than having its value
    // silently dropped.
    f.load = [](void*, const Json&, LoadContext& ctx) {
        return ctx.Fail("is shown in the state dump only; content cannot set it");
    };
    // The getter is captured by value because the registry keeps this function after AddDumpOnly
    // has returned.
    f.dump = [value](const void* self) { return value(*static_cast<const T*>(self)); };
    info->fields.push_back(std::move(f));
}

// A renderer's model: a checked name, noted for the window's start-up load. Presentation
// only, so the state dump does not show it.
void AddModelField() {
    // MeshRenderer must already be registered: the record is used below without a null check.
    auto* info = const_cast<TypeInfo*>(TypeRegistry::Get().Find("MeshRenderer"));
    FieldInfo f;
    f.name = "model";
    f.load = [](void* self, const Json& v, LoadContext& ctx) {
        if (!v.is_string()) return ctx.Fail("expected a model name (a string)");
        const std::string name = v.get<std::string>();
        // IsModelName refuses an empty name, but here empty is valid and selects the primitive
        // shape, so it is let through first.
        if (!name.empty() && !MeshRenderer::IsModelName(name))
            return ctx.Fail("\"" + name + "\" is not a model name (letters, digits, '_' and '-' only)");
        static_cast<MeshRenderer*>(self)->model = name;
        // The name is stored either way; it is noted only when the load has a world and that world
        // already has a Content service.
        if (!name.empty() && ctx.world)
            if (auto* content = ctx.world->FindService<Content>()) content->NoteModelName(name);
        return true;
    };
    f.dump = [](const void*) { return Json(); };
    info->fields.push_back(std::move(f));
}

// Lets the compiler deduce the codec from the argument, so a getter need not spell out the vector
// type.
template <class V>
Json Vec(const V& v) {
    return FieldCodec<V>::Dump(v);
}

}  // namespace

// Fills the registry on the first call and does nothing on later ones. The flag is a plain bool
// set before the work starts, so calls must not overlap on several threads.
void RegisterServiceTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAudioTypes();

    // These strings are the spellings content uses, so renaming one breaks content that has the
    // old spelling.
    RegisterEnum<PrimitiveShape>({{"Box", PrimitiveShape::Box},
                                  {"Cylinder", PrimitiveShape::Cylinder},
                                  {"Sphere", PrimitiveShape::Sphere},
                                  {"Cone", PrimitiveShape::Cone},
                                  {"Capsule", PrimitiveShape::Capsule},
                                  {"Plane", PrimitiveShape::Plane}});
    RegisterEnum<CanvasMode>({{"WorldSpace", CanvasMode::WorldSpace}, {"ScreenSpace", CanvasMode::ScreenSpace}});
    // Scene events may pass a preset (a haptics relay's manual impulse); the long names
    // of phone haptics libraries are accepted too.
    RegisterEnum<HapticPreset>({{"None", HapticPreset::None},
                                {"Selection", HapticPreset::Selection},
                                {"Success", HapticPreset::Success},
                                {"Warning", HapticPreset::Warning},
                                {"Failure", HapticPreset::Failure},
                                {"Light", HapticPreset::LightImpact},
                                {"Medium", HapticPreset::MediumImpact},
                                {"Heavy", HapticPreset::HeavyImpact},
                                {"Rigid", HapticPreset::RigidImpact},
                                {"Soft", HapticPreset::SoftImpact},
                                {"LightImpact", HapticPreset::LightImpact},
                                {"MediumImpact", HapticPreset::MediumImpact},
                                {"HeavyImpact", HapticPreset::HeavyImpact},
                                {"RigidImpact", HapticPreset::RigidImpact},
                                {"SoftImpact", HapticPreset::SoftImpact}});

    // The element type comes first, then the asset that holds a list of it.
    Register<MaterialColor>("MaterialColor").Field("name", &MaterialColor::name).Field("color", &MaterialColor::color);
    Register<Material>("Material").Field("colors", &Material::colors);

    // SetMaterial has three overloads, so the cast is needed to pick one; the by-name version is
    // chosen, which takes a plain string. A size of 0 is within range, a negative one is not.
    Register<MeshRenderer>("MeshRenderer")
        .Field("shape", &MeshRenderer::shape)
        .Field("size", &MeshRenderer::size, FieldRange::AtLeast(0))
        .Field("color", &MeshRenderer::color, FieldRange::Between(0, 1))
        .Field("material", &MeshRenderer::material)
        .Field("visible", &MeshRenderer::visible)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Method("SetVisible", &MeshRenderer::SetVisible)
        .Method("SetMaterial", static_cast<bool (MeshRenderer::*)(const std::string&)>(&MeshRenderer::SetMaterial));
    // Has to follow the registration above, whose record it extends.
    AddModelField();
    // Shows the resolved colour, which can differ from the color field: with color white and an
    // instance "_BaseColor" of red, this gives red while color stays white.
    AddDumpOnly<MeshRenderer>("MeshRenderer", "baseColor", [](const MeshRenderer& r) { return Vec(r.BaseColor()); });

    // A duration of 0 is allowed: on a scene object, a play that does not loop then raises
    // playCount, yet isPlaying is false at once.
    Register<ParticleEffect>("ParticleEffect")
        .Field("duration", &ParticleEffect::duration, FieldRange::AtLeast(0))
        .Field("loop", &ParticleEffect::loop)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("color", &ParticleEffect::color)
        .Method("Play", &ParticleEffect::Play)
        .Method("Stop", &ParticleEffect::Stop);
    // Worked out from the game clock when the dump is made, so it turns false once the duration
    // has passed even if Stop was never called.
    AddDumpOnly<ParticleEffect>("ParticleEffect", "isPlaying",
                                [](const ParticleEffect& p) { return Json(p.IsPlaying()); });
    AddDumpOnly<ParticleEffect>("ParticleEffect", "playCount",
                                [](const ParticleEffect& p) { return Json(p.PlayCount()); });

    Register<Animator>("Animator")
        .Field("state", &Animator::state)
        .Method("Play", &Animator::Play)
        .Method("SetTrigger", &Animator::SetTrigger);
    AddDumpOnly<Animator>("Animator", "parameters", [](const Animator& a) { return Json(a.DescribeParameters()); });

    // Zero is excluded for fontSize, unlike the sizes of meshes and images, which may be 0.
    Register<TextLabel>("TextLabel")
        .Field("text", &TextLabel::text)
        .Field("color", &TextLabel::color)
        .Field("fontSize", &TextLabel::fontSize, FieldRange::Positive())
        .Method("SetText", &TextLabel::SetText);

    Register<UIImage>("UIImage")
        .Field("sprite", &UIImage::sprite)
        .Field("fillAmount", &UIImage::fillAmount, FieldRange::Between(0, 1))
        .Field("color", &UIImage::color)
        .Field("size", &UIImage::size, FieldRange::AtLeast(0))
        .Method("SetFillAmount", &UIImage::SetFillAmount)
        .Method("SetSprite", &UIImage::SetSprite);

    Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("anchor", &Canvas::anchor)
        .Field("position", &Canvas::position)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("scaleWithScreen", &Canvas::scaleWithScreen);

    // The limits keep the angle off 0 and 180 degrees, where the tangent of half the angle is zero
    // or unbounded and a perspective view breaks down.
    Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, FieldRange::Between(1, 179))
        .Field("nearClipPlane", &Camera::nearClipPlane, FieldRange::Positive())
        .Field("farClipPlane", &Camera::farClipPlane, FieldRange::Positive())
        .Field("backgroundColor", &Camera::backgroundColor);

    // For fieldOfView, 0 is accepted beside the range of 1 to 179 because it means the camera's
    // own angle is kept; 0.5 falls in neither. The other zeros are valid too: a viewWidth of 0
    // turns fitting off.
    Register<PlayCamera>("PlayCamera")
        .Field("follow", &PlayCamera::follow)
        .Field("offset", &PlayCamera::offset)
        .Field("blendTime", &PlayCamera::blendTime, FieldRange::AtLeast(0))
        .Field("fieldOfView", &PlayCamera::fieldOfView, FieldRange::Between(1, 179).Or(0))
        .Field("viewWidth", &PlayCamera::viewWidth, FieldRange::AtLeast(0))
        .Field("camera", &PlayCamera::camera);
    AddDumpOnly<PlayCamera>("PlayCamera", "isBlending", [](const PlayCamera& c) { return Json(c.IsBlending()); });
}

// Builds one object with four entries that are present whether or not the matching service is
// running, so a reader of the dump need not test for missing keys.
Json DumpServices(const World& world) {
    Json out = Json::object();
    // Looked up, not created: a dump must not start services (analytics would initialise).
    const Haptics* haptics = world.FindService<Haptics>();
    // With no service running, a temporary one bound to this world supplies the counts, and it is
    // gone when the statement ends.
    out["haptics"] = haptics ? haptics->Counts() : Haptics(world).Counts();
    const Audio* audio = world.FindService<Audio>();
    // CountsIn needs only the world, so no Audio object has to be made for the fallback.
    out["sounds"] = audio ? audio->Counts() : Audio::CountsIn(world);
    const Analytics* analytics = world.FindService<Analytics>();
    // An empty array stands in for an absent service, so the entry is still a list; notices below
    // do the same.
    out["analytics"] = analytics ? Json(analytics->Reports()) : Json::array();
    const Notices* notices = world.FindService<Notices>();
    out["notices"] = notices ? notices->Texts() : Json::array();
    return out;
}

}  // namespace engine
