"""Renders preview pictures of built models, for looking at them (not part of the build).

    blender -b --factory-startup -P content/models/src/prop_preview.py -- OUT.png [name ...]

Each model is imported from content/models/<name>.glb and drawn from above and to the
south-west, the side the game camera sees; the tiles go into one contact sheet with names.
Colours are shown as the game shows them (the content's values are display colours).
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still uses the alias newer numpy dropped.
if "bool" not in np.__dict__:
    np.bool = bool

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.environ.get("PROP_MODELS") or os.path.normpath(os.path.join(HERE, ".."))
TILE = 256
COLS = 8


def srgb_to_linear(c):
    return ((c + 0.055) / 1.055) ** 2.4 if c > 0.04045 else c / 12.92


def clear():
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o)
    for m in list(bpy.data.meshes):
        bpy.data.meshes.remove(m)
    for m in list(bpy.data.materials):
        bpy.data.materials.remove(m)


def setup_scene():
    """EEVEE with a sun and a sky-coloured ambient, roughly the game's light."""
    sc = bpy.context.scene
    sc.render.engine = 'BLENDER_EEVEE'
    sc.eevee.taa_render_samples = 12
    sc.eevee.use_soft_shadows = True
    sc.eevee.shadow_cascade_size = '2048'
    sc.render.resolution_x = TILE
    sc.render.resolution_y = TILE
    sc.render.film_transparent = False
    sc.display_settings.display_device = 'sRGB'
    sc.view_settings.view_transform = 'Standard'
    sc.render.image_settings.file_format = 'PNG'
    sc.world.use_nodes = True
    bg = sc.world.node_tree.nodes['Background']
    bg.inputs[0].default_value = (0.42, 0.48, 0.52, 1)
    bg.inputs[1].default_value = 1.0
    sc.world.color = (0.85, 0.85, 0.85)  # the name strips (Workbench)


def add_sun():
    sun = bpy.data.lights.new('sun', 'SUN')
    sun.energy = 3.2
    sun.angle = math.radians(8)
    so = bpy.data.objects.new('sun', sun)
    bpy.context.scene.collection.objects.link(so)
    so.rotation_euler = (math.radians(40), math.radians(10), math.radians(200))


def frame(names_pos, cam_dir=(-0.55, 0.95, 1.3)):
    """Ortho camera looking at every mesh in the scene from cam_dir (Blender axes)."""
    pts = []
    for o in bpy.data.objects:
        if o.type == 'MESH' and not o.get("_ground"):
            pts += [o.matrix_world @ Vector(c) for c in o.bound_box]
    lo = Vector((min(p.x for p in pts), min(p.y for p in pts), min(p.z for p in pts)))
    hi = Vector((max(p.x for p in pts), max(p.y for p in pts), max(p.z for p in pts)))
    centre = (lo + hi) / 2
    radius = (hi - lo).length / 2
    cam_data = bpy.data.cameras.new("cam")
    cam_data.type = 'ORTHO'
    cam_data.ortho_scale = radius * 2.1
    cam = bpy.data.objects.new("cam", cam_data)
    bpy.context.scene.collection.objects.link(cam)
    d = Vector(cam_dir).normalized()
    cam.location = centre + d * (radius * 4 + 2)
    cam.rotation_euler = (-d).to_track_quat('-Z', 'Y').to_euler()
    cam_data.clip_end = radius * 10 + 10
    bpy.context.scene.camera = cam
    return cam


def import_model(name):
    path = os.path.join(MODELS, name + ".glb")
    bpy.ops.import_scene.gltf(filepath=path)
    bpy.context.scene.render.engine = 'BLENDER_EEVEE'
    for m in bpy.data.materials:
        if m.get("_lin"):
            continue
        m["_lin"] = 1
        bsdf = m.node_tree.nodes.get("Principled BSDF") if m.use_nodes else None
        if bsdf is None:
            continue
        c = list(bsdf.inputs["Base Color"].default_value)
        bsdf.inputs["Base Color"].default_value = [srgb_to_linear(c[0]), srgb_to_linear(c[1]), srgb_to_linear(c[2]), 1]


def ground_plane():
    """A pale grass plane under the model, for its shadow and contact."""
    me = bpy.data.meshes.new("ground")
    s = 30.0
    me.from_pydata([(-s, -s, 0), (s, -s, 0), (s, s, 0), (-s, s, 0)], [], [(0, 1, 2, 3)])
    mat = bpy.data.materials.new("ground")
    mat.use_nodes = True
    mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.2, 0.36, 0.14, 1)
    mat["_lin"] = 1
    me.materials.append(mat)
    ob = bpy.data.objects.new("ground", me)
    ob["_ground"] = 1
    bpy.context.scene.collection.objects.link(ob)


def render_tile(name, path):
    clear()
    import_model(name)
    add_sun()
    ground_plane()
    frame(name)
    bpy.context.scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def load_png(path):
    img = bpy.data.images.load(path)
    img.colorspace_settings.name = 'Non-Color'  # raw bytes: no round trip through linear
    w, h = img.size
    a = np.array(img.pixels[:], dtype=np.float32).reshape(h, w, 4)
    bpy.data.images.remove(img)
    return a


def save_png(a, path):
    h, w, _ = a.shape
    img = bpy.data.images.new("sheet", w, h, alpha=True)
    img.colorspace_settings.name = 'Non-Color'
    img.pixels = a.ravel().tolist()
    img.filepath_raw = path
    img.file_format = 'PNG'
    img.save()


def label_tile(name, path):
    """Renders the name as a small strip."""
    clear()
    cu = bpy.data.curves.new("t", type='FONT')
    cu.body = name
    cu.align_x = 'CENTER'
    cu.align_y = 'CENTER'
    ob = bpy.data.objects.new("t", cu)
    bpy.context.scene.collection.objects.link(ob)
    mat = bpy.data.materials.new("txt")
    mat.diffuse_color = (0, 0, 0, 1)
    cu.materials.append(mat)
    cam_data = bpy.data.cameras.new("cam")
    cam_data.type = 'ORTHO'
    cam_data.ortho_scale = max(6.0, len(name) * 0.62)
    cam = bpy.data.objects.new("cam", cam_data)
    cam.location = (0, 0, 5)
    bpy.context.scene.collection.objects.link(cam)
    sc = bpy.context.scene
    sc.camera = cam
    sc.render.resolution_y = 32
    sc.render.filepath = path
    sc.render.engine = 'BLENDER_WORKBENCH'
    sc.display.shading.light = 'FLAT'
    sc.display.shading.color_type = 'MATERIAL'
    bpy.ops.render.render(write_still=True)
    sc.render.resolution_y = TILE
    sc.render.engine = 'BLENDER_EEVEE'


def main():
    argv = sys.argv[sys.argv.index("--") + 1:]
    out = argv[0]
    names = argv[1:] or sorted(f[:-4] for f in os.listdir(MODELS) if f.endswith(".glb"))
    if bpy.context.scene.world is None:
        bpy.context.scene.world = bpy.data.worlds.new("w")
    setup_scene()
    tmp = out + ".tiles"
    os.makedirs(tmp, exist_ok=True)
    tiles = []
    for n in names:
        p = os.path.join(tmp, n + ".png")
        lp = os.path.join(tmp, n + ".label.png")
        render_tile(n, p)
        label_tile(n, lp)
        tiles.append(np.concatenate([load_png(lp), load_png(p)], axis=0))
    rows = math.ceil(len(tiles) / COLS)
    th, tw, _ = tiles[0].shape
    sheet = np.ones((rows * th, min(COLS, len(tiles)) * tw, 4), dtype=np.float32)
    for i, t in enumerate(tiles):
        r, c = divmod(i, COLS)
        # images are stored bottom row first
        y0 = (rows - 1 - r) * th
        sheet[y0:y0 + th, c * tw:(c + 1) * tw] = t
    save_png(sheet, out)
    print("wrote", out)


if __name__ == "__main__":
    main()
