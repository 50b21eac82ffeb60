"""Builds the character models into content/models/*.glb.

    blender -b --factory-startup -P content/models/src/build_characters.py [-- name ...]

Every character: the shared rig, one skinned mesh from round primitives, the clips, and the
rig's walkSpeed / carryWalkSpeed extras (the ground speeds at which the feet do not slide).
"""

import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import char_clips as clips  # noqa: E402
import char_looks as looks  # noqa: E402
from char_glb import continuous_rotations  # noqa: E402
from char_parts import material  # noqa: E402
from char_rig import build_armature, keyframe_clip  # noqa: E402

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# A brisk bouncy walk for customers and workers, the farmer's is a jog (the player is fast).
WALK = dict(frames=16, speed=2.6, duty=0.45, lift=0.11, bob=0.018, lean=4, arm_swing=32, twist=8)
CARRY_WALK = dict(frames=16, speed=1.9, duty=0.5, lift=0.08, bob=0.012, lean=-2, arm_swing=0, twist=4)
RUN = dict(frames=14, speed=4.2, duty=0.34, lift=0.17, bob=0.025, lean=9, arm_swing=48, twist=10)
CARRY_RUN = dict(frames=14, speed=3.8, duty=0.36, lift=0.14, bob=0.018, lean=2, arm_swing=0, twist=5)


def mats(prefix, skin, hair, shirt, pants):
    """The person's main materials; customers use the Tint_ names the renderer recolours."""
    names = ("Tint_Skin", "Tint_Hair", "Tint_Shirt", "Tint_Pants") if prefix else ("Skin", "Hair", "Shirt", "Pants")
    m = {k: material(n, c) for k, n, c in zip(("skin", "hair", "shirt", "pants"), names, (skin, hair, shirt, pants))}
    m["eye"] = material("Eye", looks.EYE, rough=0.3)
    m["blush"] = material("Blush", looks.BLUSH)
    m["shoe"] = material("Shoe", looks.SHOE)
    return m


SKIN = (1.0, 0.78, 0.6)


def farmer():
    m = mats(False, SKIN, (0.45, 0.25, 0.1), (0.9, 0.2, 0.15), (0.2, 0.45, 0.9))
    m["shoe"] = material("Boot", (0.4, 0.22, 0.08))
    look = looks.Look(m, build=1.05, hair="tufts", extras=[looks.overalls, looks.straw_hat])
    return look, RUN, CARRY_RUN, ("Cut", "Push")


def cashier():
    m = mats(False, (0.95, 0.7, 0.52), (0.2, 0.12, 0.08), (0.98, 0.58, 0.12), (0.18, 0.22, 0.4))
    m["accent"] = material("Visor", (0.98, 0.4, 0.1))
    look = looks.Look(m, hair="bun", extras=[looks.apron, looks.visor])
    return look, WALK, CARRY_WALK, ("Work",)


def stocker():
    m = mats(False, (0.8, 0.55, 0.38), (0.12, 0.08, 0.05), (0.85, 0.9, 0.95), (0.25, 0.35, 0.6))
    m["vest"] = material("Vest", (0.25, 0.78, 0.4))
    look = looks.Look(m, build=1.05, hair="tufts", extras=[looks.vest, looks.cap])
    return look, WALK, CARRY_WALK, ("Cut",)


def customer(shirt, pants, hair_c, skin, build, belly, hair, legs="pants", sleeves="short"):
    def make():
        m = mats(True, skin, hair_c, shirt, pants)
        extras = [looks.skirt] if legs == "skirt" else []
        look = looks.Look(m, build=build, belly=belly, hair=hair, legs=legs, sleeves=sleeves, extras=extras)
        return look, WALK, CARRY_WALK, ()

    return make


CHARACTERS = {
    "farmer": farmer,
    "customer_a": customer((0.92, 0.45, 0.7), (0.25, 0.4, 0.75), (0.35, 0.2, 0.1), SKIN, 1.0, 1.0, "quiff"),
    "customer_b": customer((0.2, 0.75, 0.75), (0.3, 0.28, 0.35), (0.95, 0.75, 0.3), (0.98, 0.82, 0.68), 0.9, 0.95, "long", sleeves="long"),
    "customer_c": customer((0.98, 0.8, 0.2), (0.45, 0.3, 0.2), (0.15, 0.1, 0.08), (0.62, 0.42, 0.28), 1.08, 1.35, "curly", legs="shorts"),
    "customer_d": customer((0.6, 0.4, 0.9), (0.85, 0.3, 0.4), (0.55, 0.2, 0.12), (0.9, 0.66, 0.5), 0.95, 1.0, "pigtails", legs="skirt"),
    "cashier": cashier,
    "stocker": stocker,
}


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = clips.FPS


def build(name):
    clear()
    look, walk, carry, extra_clips = CHARACTERS[name]()
    rig = build_armature()
    body = looks.person(name, look)
    body.finish(rig)
    g_walk, g_carry = clips.Gait(**walk), clips.Gait(**carry)
    keyframe_clip(rig, "Idle", 48, clips.idle_pose())
    keyframe_clip(rig, "Walk", g_walk.frames, clips.walk_pose(g_walk))
    keyframe_clip(rig, "CarryIdle", 48, clips.idle_pose(carry=True))
    keyframe_clip(rig, "CarryWalk", g_carry.frames, clips.walk_pose(g_carry, carry=True))
    if "Cut" in extra_clips:
        keyframe_clip(rig, "Cut", 14, clips.cut_pose("L"))
    if "Push" in extra_clips:
        keyframe_clip(rig, "Push", g_walk.frames, clips.walk_pose(g_walk, push=True))
    if "Work" in extra_clips:
        keyframe_clip(rig, "Work", 36, clips.work_pose())
    rig["walkSpeed"] = round(g_walk.speed, 4)
    rig["carryWalkSpeed"] = round(g_carry.speed, 4)
    path = os.path.join(OUT, name + ".glb")
    export(path)
    continuous_rotations(path)
    print("built", path, os.path.getsize(path), "bytes")


def export(path):
    args = dict(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=False,
        export_extras=True,
        export_animations=True,
        export_frame_range=False,
        export_force_sampling=True,
        export_nla_strips=True,
        export_skins=True,
        export_def_bones=True,
        export_all_influences=False,
        export_morph=False,
        export_texcoords=False,
        export_colors=False,
        export_cameras=False,
        export_lights=False,
        export_image_format="NONE",
        export_materials="EXPORT",
        export_optimize_animation_size=False,
    )
    bpy.ops.export_scene.gltf(**args)


def main():
    argv = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
    names = argv or list(CHARACTERS)
    for n in names:
        if n not in CHARACTERS:
            raise SystemExit("unknown character %r (known: %s)" % (n, ", ".join(CHARACTERS)))
    for n in names:
        build(n)


main()
