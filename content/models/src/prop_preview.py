"""Renders preview pictures of built models, for looking at them (not part of the build).

    blender -b --factory-startup -P content/models/src/prop_preview.py -- OUT.png [name ...]

Each model is imported from content/models/<name>.glb and drawn from above and to the
south-west, the side the game camera sees; the tiles go into one contact sheet with names. With --scene it draws a corner of a store laid
out as the game lays it, through a play camera, to judge the props at game distance.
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
    """A pale grass plane under the model, for its shadow and contact (under its lowest point
    when it reaches below y 0, such as the shore or the pier's posts)."""
    low = min([(o.matrix_world @ Vector(c)).z for o in bpy.data.objects if o.type == 'MESH'
               for c in o.bound_box] + [0.0])
    me = bpy.data.meshes.new("ground")
    s = 30.0
    me.from_pydata([(-s, -s, low), (s, -s, low), (s, s, low), (-s, s, low)], [], [(0, 1, 2, 3)])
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


def place(name, pos, rot=0.0, scale=1.0, base=None):
    """Imports a model at a game-space position (turned `rot` degrees about +Y); `base`
    colours its Base material as the scene would."""
    before = set(bpy.data.objects)
    mats_before = set(bpy.data.materials)
    import_model(name)
    new = [o for o in bpy.data.objects if o not in before]
    if base is not None:
        for m in set(bpy.data.materials) - mats_before:
            if m.name.startswith("Base"):
                bsdf = m.node_tree.nodes["Principled BSDF"]
                bsdf.inputs["Base Color"].default_value = [srgb_to_linear(c) for c in base[:3]] + [1]
    for o in new:
        if o.parent is None:
            x, y, z = pos
            o.location = (x, -z, y)
            o.rotation_mode = 'XYZ'
            o.rotation_euler = (0, 0, math.radians(rot))
            o.scale = (scale, scale, scale)


def flat(name, size, pos, color):
    """A coloured box (ground, floor, water) at a game-space centre."""
    bpy.ops.mesh.primitive_cube_add(size=1)
    o = bpy.context.object
    o.name = name
    o.scale = (size[0], size[2], size[1])
    o.location = (pos[0], -pos[2], pos[1])
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = [srgb_to_linear(c) for c in color[:3]] + [1]
    m["_lin"] = 1
    o.data.materials.append(m)


def store_scene(out, target=(0.0, -2.0)):
    """A corner of a store laid out roughly as the game lays it, seen by a play camera about
    18 m across, to judge the props at game distance."""
    clear()
    sc = bpy.context.scene
    sc.render.resolution_x, sc.render.resolution_y = 540, 960
    add_sun()
    flat("grass", (60, 1, 60), (19, -0.5, 0), [0.42, 0.68, 0.32])
    flat("floor", (30, 0.02, 8), (0, 0.01, -3), [0.80, 0.76, 0.66])
    flat("sea", (20, 0.5, 60), (-23, -0.6, 0), [0.20, 0.45, 0.80])
    flat("field", (8.5, 0.04, 6.6), (-3, 0.02, 8), [0.52, 0.36, 0.20])
    kinds = ["tomato", "corn", "carrot", "pumpkin"]
    for i, (dx, dz) in enumerate([(dx, dz) for dz in (-1.5, 1.5) for dx in (-2.5, 0, 2.5)]):
        at = (-3 + dx, 0, 8 + dz)
        place("bed", at, base=[0.40, 0.26, 0.14])
        k = kinds[i % 4]
        place(k + "_plant" if i != 5 else "field_sick", (at[0], 0.2, at[2]))
        if i != 5:
            place(k, (at[0], 0.45, at[2]))
    colours = {"tomato": [0.9, 0.15, 0.12], "corn": [0.98, 0.85, 0.2], "carrot": [1, 0.5, 0.1],
               "pumpkin": [0.95, 0.55, 0.05], "apple": [0.85, 0.12, 0.15]}
    for j, k in enumerate(["tomato", "corn", "carrot", "pumpkin", "apple"]):
        x = -8 + j * 4
        place("shelf", (x, 0, 0), base=colours[k])
        for ix in range(4):
            for iz in range(2):
                place(k, (x - 0.75 + ix * 0.5, 0.93, -0.25 + iz * 0.5))
    place("register", (-4, 0, -5))
    for i in range(5):
        place("money_note", (-2.4 + (i % 3) * 0.27, 0.03 + (i // 3) * 0.05, -6.2))
    place("money_bundle", (-2.2, 0, -5.7))
    place("unlock_tile", (3, 0, -5), base=[0.98, 0.86, 0.30])
    place("upgrade_zone", (7, 0, -6), base=[0.55, 0.85, 0.95])
    place("apple_tree", (10, 0, 7))
    for px, py, pz in ((0, 2.9, 0.75), (0.7, 2.6, -0.4), (-0.7, 2.6, -0.4)):
        place("apple", (10 + px, py - 0.25, 7 + pz), scale=0.5 / 0.3)
    place("compost_bin", (-9, 0, 5))
    place("sprayer_cart", (-9, 0, 2))
    for i in range(6):
        place("shore", (-12, 0, -10 + i * 4))
    place("pier", (-14, 0, -2))
    place("dock", (-14, 0.1, -3), base=[0.3, 0.8, 0.9])
    place("merchant_ship", (-20.5, 0, -1))
    for i in range(9):
        place("fence", (-8 + i * 2, 0, 12))
    for (n, x, z) in (("tree_pine", -8, 14), ("tree_round", -4, 14.5), ("tree_pine", 1, 14), ("tree_round", 6, 14.5),
                      ("tree_pine", 11, 14), ("bush", -6, 12.8), ("bush", 3, 12.8), ("rock", 8, 12.9),
                      ("lamp", -5, -8), ("lamp", 5, -8), ("crate", -10, -4), ("barrel", -10.6, -3.3),
                      ("flower", 12, -2), ("flower", 12.6, -1.5), ("grass_tuft", 11.5, -3), ("grass_tuft", 12.5, -3.5),
                      ("stump", 12, 3), ("fence_post", 12.5, 10)):
        place(n, (x, 0, z))
    for i in range(4):
        place("path_tile", (0, 0, -9 - i))
    # Play camera: about 18 m across at the target, tilted ~50 degrees.
    cam_data = bpy.data.cameras.new("cam")
    cam_data.sensor_fit = 'HORIZONTAL'
    cam_data.angle = math.radians(34)
    cam_data.clip_end = 200
    cam = bpy.data.objects.new("cam", cam_data)
    sc.collection.objects.link(cam)
    target = Vector((target[0], -target[1], 0))
    cam.location = target + Vector((0, 24 * math.cos(math.radians(52)), 24 * math.sin(math.radians(52))))
    cam.rotation_euler = (target - cam.location).to_track_quat('-Z', 'Y').to_euler()
    sc.camera = cam
    sc.render.filepath = out
    bpy.ops.render.render(write_still=True)
    print("wrote", out)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:]
    out = argv[0]
    if bpy.context.scene.world is None:
        bpy.context.scene.world = bpy.data.worlds.new("w")
    setup_scene()
    if argv[1:2] == ["--scene"]:
        # optional: the point the camera looks at, "x,z" in game metres
        at = tuple(float(v) for v in argv[2].split(",")) if len(argv) > 2 else (0.0, -2.0)
        store_scene(out, at)
        return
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
