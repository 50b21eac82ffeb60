"""Renders contact sheets of the built characters for a look: the exported .glb is imported
back (so what is checked is what ships), each clip sampled at a few frames from a three-quarter
view, the walking clips moved forward at their extras' speed over a striped floor so sliding
feet show against the stripes.

    blender -b --factory-startup -P content/models/src/char_preview.py -- OUT_DIR [--clips Walk,Cut] [name ...]
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still says np.bool, gone from newer numpy.
if not hasattr(np, "bool"):
    np.bool = bool

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.normpath(os.path.join(HERE, ".."))
W, H = 260, 340
FRAMES_PER_CLIP = 6


def setup_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "MATERIAL"
    scene.display.shading.show_shadows = True
    scene.display.shading.show_cavity = False
    scene.display.shading.show_specular_highlight = False
    scene.display.shading.shadow_intensity = 0.35
    scene.render.resolution_x, scene.render.resolution_y = W, H
    scene.render.film_transparent = False
    scene.display_settings.display_device = "sRGB"
    scene.view_settings.view_transform = "Standard"
    world = bpy.data.worlds.new("W")
    scene.world = world
    world.color = (0.55, 0.75, 0.5)
    return scene


def floor():
    light = bpy.data.materials.new("FloorA")
    light.diffuse_color = (0.85, 0.8, 0.65, 1)
    dark = bpy.data.materials.new("FloorB")
    dark.diffuse_color = (0.55, 0.5, 0.4, 1)
    verts, faces = [], []
    for i in range(-8, 40):
        y0, y1 = -i * 0.25, -(i + 1) * 0.25
        k = len(verts)
        verts += [(-1.5, y0, 0), (1.5, y0, 0), (1.5, y1, 0), (-1.5, y1, 0)]
        faces.append((k, k + 1, k + 2, k + 3))
    mesh = bpy.data.meshes.new("Floor")
    mesh.from_pydata(verts, [], faces)
    mesh.materials.append(dark)
    mesh.materials.append(light)
    for i, poly in enumerate(mesh.polygons):
        poly.material_index = i % 2
    obj = bpy.data.objects.new("Floor", mesh)
    bpy.context.scene.collection.objects.link(obj)


def import_character(name):
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=os.path.join(MODELS, name + ".glb"))
    objs = [o for o in bpy.data.objects if o not in before]
    for m in bpy.data.materials:
        if m.use_nodes and "Principled BSDF" in m.node_tree.nodes:
            m.diffuse_color = m.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value
    rig = next(o for o in objs if o.type == "ARMATURE")
    return rig, objs


def camera(target):
    cam = bpy.data.cameras.new("Cam")
    cam.lens = 65
    obj = bpy.data.objects.new("Cam", cam)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.scene.camera = obj
    return obj


def aim(cam, target, yaw_deg, dist=3.6, height=1.6):
    a = math.radians(yaw_deg)
    # Three-quarter view from the character's front left (it faces -Y in Blender).
    cam.location = target + Vector((math.sin(a) * dist, -math.cos(a) * dist, height))
    d = target - cam.location
    cam.rotation_euler = d.to_track_quat("-Z", "Y").to_euler()


def render_to_array(path):
    bpy.context.scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    img = bpy.data.images.load(path)
    arr = np.array(img.pixels[:], dtype=np.float32).reshape(H, W, 4)
    bpy.data.images.remove(img)
    os.remove(path)
    return arr


def save_sheet(rows, path):
    sheet = np.concatenate([np.concatenate(r, axis=1) for r in rows], axis=0)
    h, w = sheet.shape[:2]
    img = bpy.data.images.new("sheet", w, h, alpha=True)
    img.pixels = sheet.ravel()
    img.filepath_raw = path
    img.file_format = "PNG"
    img.save()


def main():
    argv = sys.argv[sys.argv.index("--") + 1 :]
    clips = None
    if "--clips" in argv:
        i = argv.index("--clips")
        clips = argv[i + 1].split(",")
        del argv[i : i + 2]
    out = argv[0]
    names = argv[1:] or ["farmer", "customer_a", "customer_b", "customer_c", "customer_d", "cashier", "stocker"]
    os.makedirs(out, exist_ok=True)
    for name in names:
        scene = setup_scene()
        floor()
        rig, _ = import_character(name)
        speeds = {"Walk": rig.get("walkSpeed", 0.0), "CarryWalk": rig.get("carryWalkSpeed", 0.0), "Push": rig.get("walkSpeed", 0.0)}
        cam = camera(Vector((0, 0, 1)))
        rows = []
        actions = sorted(bpy.data.actions, key=lambda a: a.name)
        for act in actions:
            clip = act.name.split("_")[0]
            if clips and clip not in clips:
                continue
            rig.animation_data.action = act
            for tr in rig.animation_data.nla_tracks:
                tr.mute = True
            f0, f1 = act.frame_range
            row = []
            for k in range(FRAMES_PER_CLIP):
                f = f0 + (f1 - f0) * k / FRAMES_PER_CLIP
                scene.frame_set(int(f), subframe=f - int(f))
                t = (f - f0) / scene.render.fps
                rig.location = Vector((0, -speeds.get(clip, 0.0) * t, 0))
                # Carry and work clips from further round the side, to see the hands in front.
                aim(cam, rig.location + Vector((0, 0, 0.95)), 70 if clip.startswith("Carry") or clip in ("Work", "Push") else 35)
                row.append(render_to_array(os.path.join(out, "_%s_frame.png" % name)))
            rows.append(row)
            print("preview", name, clip)
        save_sheet(list(reversed(rows)), os.path.join(out, name + ".png"))


main()
