"""Geometry and export helpers for the prop builders (run inside Blender).

Parts are placed in game space: metres, +Y up, the model's front towards +Z, the same
frame the content's MeshRenderer sizes and child positions use. The finished mesh is turned
to Blender's Z-up frame (front towards -Y) so the Y-up glTF export gives game space back.
Faces stay flat-shaded: the low-poly facets are the look.
"""

import math
import os

import bmesh
import bpy
from mathutils import Matrix, Vector

# Game space (Y up) -> Blender (Z up): (x, y, z) -> (x, -z, y).
GAME_TO_BLENDER = Matrix.Rotation(math.radians(90), 4, 'X')
# Blender's primitives stand along Z; ours stand along game Y.
Z_TO_Y = Matrix.Rotation(math.radians(-90), 4, 'X')


def T(x=0.0, y=0.0, z=0.0):
    return Matrix.Translation(Vector((x, y, z)))


def S(x, y=None, z=None):
    y = x if y is None else y
    z = x if z is None else z
    m = Matrix.Identity(4)
    m[0][0], m[1][1], m[2][2] = x, y, z
    return m


def RX(deg):
    return Matrix.Rotation(math.radians(deg), 4, 'X')


def RY(deg):
    return Matrix.Rotation(math.radians(deg), 4, 'Y')


def RZ(deg):
    return Matrix.Rotation(math.radians(deg), 4, 'Z')


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(3)] + [1.0]


def shade(c, f):
    return [min(1.0, c[0] * f), min(1.0, c[1] * f), min(1.0, c[2] * f), 1.0]


class Prop:
    """One model being built: a bmesh in game space plus its material slots."""

    def __init__(self, name, extras=None):
        self.name = name
        self.bm = bmesh.new()
        self.mats = []  # [(name, rgba)]
        self.extras = extras or {}

    # ---- materials ----------------------------------------------------------------------

    def mat(self, name, color=None):
        for i, (n, _) in enumerate(self.mats):
            if n == name:
                return i
        # `Base` takes the scene's colour; its authored colour is only a preview default.
        self.mats.append((name, list(color) if color else [1, 1, 1, 1]))
        return len(self.mats) - 1

    def _assign(self, verts, mat, color=None):
        idx = self.mat(mat, color)
        faces = {f for v in verts for f in v.link_faces}
        for f in faces:
            f.material_index = idx
        return faces

    # ---- primitives (all take a game-space matrix M applied after the shape's own size) --

    def box(self, size, at=(0, 0, 0), mat="Wood", color=None, M=None, bevel=0.0, base=False):
        """A box of `size` centred at `at` (or standing on it if `base`)."""
        sx, sy, sz = size
        cy = at[1] + (sy / 2 if base else 0)
        m = (M or Matrix.Identity(4)) @ T(at[0], cy, at[2]) @ S(sx, sy, sz)
        r = bmesh.ops.create_cube(self.bm, size=1.0, matrix=m)
        verts = r["verts"]
        if bevel > 0:
            edges = list({e for v in verts for e in v.link_edges})
            res = bmesh.ops.bevel(self.bm, geom=edges + verts, offset=bevel, segments=1, affect='EDGES',
                                  profile=0.5, clamp_overlap=True)
            verts = list(set(verts) | set(res["verts"]))
            verts = [v for v in verts if v.is_valid]
        return self._assign(verts, mat, color)

    def cyl(self, r, h, at=(0, 0, 0), seg=8, mat="Wood", color=None, r2=None, M=None, caps=True, rot=0.0):
        """A cylinder (or cone / frustum with r2) standing on `at`, axis along +Y."""
        r2 = r if r2 is None else r2
        m = (M or Matrix.Identity(4)) @ T(at[0], at[1] + h / 2, at[2]) @ RY(rot) @ Z_TO_Y
        res = bmesh.ops.create_cone(self.bm, cap_ends=caps, cap_tris=False, segments=seg, radius1=r,
                                    radius2=max(r2, 1e-5), depth=h, matrix=m)
        verts = res["verts"]
        if r2 <= 1e-4:
            # merge the tip into one point
            top = [v for v in verts if (m.inverted() @ v.co).z > 0]
            bmesh.ops.pointmerge(self.bm, verts=top, merge_co=m @ Vector((0, 0, h / 2)))
            verts = [v for v in verts if v.is_valid]
        return self._assign(verts, mat, color)

    def rod(self, a, b, r, seg=6, mat="Wood", color=None, r2=None, caps=True):
        """A cylinder (tapering to r2) from point a to point b."""
        va, vb = Vector(a), Vector(b)
        d = vb - va
        q = Vector((0, 1, 0)).rotation_difference(d.normalized())
        M = T(*a) @ q.to_matrix().to_4x4()
        return self.cyl(r, d.length, seg=seg, mat=mat, color=color, r2=r if r2 is None else r2, M=M, caps=caps)

    def ball(self, radius, at=(0, 0, 0), sub=1, mat="Base", color=None, scale=(1, 1, 1), M=None):
        """An icosphere centred at `at`, stretched by `scale`."""
        m = (M or Matrix.Identity(4)) @ T(*at) @ S(*scale)
        res = bmesh.ops.create_icosphere(self.bm, subdivisions=sub, radius=radius, matrix=m)
        return self._assign(res["verts"], mat, color)

    def lathe(self, profile, seg=10, at=(0, 0, 0), mat="Base", color=None, M=None, wobble=None, rot=0.0):
        """Revolve [(radius, y), ...] (bottom to top) about +Y; a radius of 0 closes a pole.
        `wobble(i, angle)` may scale each ring vertex's radius (ribs, bumps)."""
        m = (M or Matrix.Identity(4)) @ T(*at)
        bm = self.bm
        rings = []
        for (rad, y) in profile:
            if rad <= 1e-6:
                rings.append([bm.verts.new(m @ Vector((0, y, 0)))])
                continue
            ring = []
            for k in range(seg):
                a = 2 * math.pi * k / seg + math.radians(rot)
                w = wobble(k, a) if wobble else 1.0
                ring.append(bm.verts.new(m @ Vector((math.cos(a) * rad * w, y, -math.sin(a) * rad * w))))
            rings.append(ring)
        made = []
        for lo, hi in zip(rings, rings[1:]):
            for k in range(seg):
                k2 = (k + 1) % seg
                if len(lo) == 1 and len(hi) == 1:
                    continue
                if len(lo) == 1:
                    f = [lo[0], hi[k], hi[k2]]
                elif len(hi) == 1:
                    f = [lo[k], lo[k2], hi[0]]
                else:
                    f = [lo[k], lo[k2], hi[k2], hi[k]]
                made.append(bm.faces.new(f))
        if len(rings[0]) > 1:
            made.append(bm.faces.new(list(reversed(rings[0]))))
        if len(rings[-1]) > 1:
            made.append(bm.faces.new(rings[-1]))
        verts = [v for r in rings for v in r]
        bmesh.ops.recalc_face_normals(bm, faces=made)
        return self._assign(verts, mat, color)

    def poly(self, points, M=None, mat="Wood", color=None):
        """A closed convex hull of game-space points (for leaves, rocks, odd shapes)."""
        m = M or Matrix.Identity(4)
        verts = [self.bm.verts.new(m @ Vector(p)) for p in points]
        res = bmesh.ops.convex_hull(self.bm, input=verts)
        for g in res.get("geom_interior", []):
            if isinstance(g, bmesh.types.BMVert) and g.is_valid:
                self.bm.verts.remove(g)
        for g in res.get("geom_unused", []):
            if isinstance(g, bmesh.types.BMVert) and g.is_valid:
                self.bm.verts.remove(g)
        verts = [v for v in verts if v.is_valid]
        return self._assign(verts, mat, color)

    def faces(self, points, faces, mat="Wood", color=None, M=None):
        """Faces as given: `faces` lists indices into game-space `points`, each face wound
        counter-clockwise seen from outside. For open shells whose hidden sides are left out."""
        m = M or Matrix.Identity(4)
        verts = [self.bm.verts.new(m @ Vector(p)) for p in points]
        idx = self.mat(mat, color)
        for f in faces:
            self.bm.faces.new([verts[i] for i in f]).material_index = idx
        return verts

    def prism(self, outline, z0, z1, skip=(), mat="Wood", color=None, M=None):
        """A convex outline of (x, y) points extruded from z0 to z1. `skip` lists the outline's
        edges (edge i runs from point i to i + 1) whose side is hidden and left out, such as
        the bottom of something standing on the ground."""
        n = len(outline)
        pts = [(x, y, z0) for x, y in outline] + [(x, y, z1) for x, y in outline]
        faces = [list(range(n)), list(range(n, 2 * n))]
        faces += [[i, (i + 1) % n, n + (i + 1) % n, n + i] for i in range(n) if i not in skip]
        cx = sum(x for x, _ in outline) / n
        cy = sum(y for _, y in outline) / n
        centre = Vector((cx, cy, (z0 + z1) / 2))
        for f in faces:
            a, b, c = (Vector(pts[i]) for i in f[:3])
            mid = sum((Vector(pts[i]) for i in f), Vector()) / len(f)
            if (b - a).cross(c - a).dot(mid - centre) < 0:
                f.reverse()
        return self.faces(pts, faces, mat=mat, color=color, M=M)

    def leaf(self, base, tip, width, up=(0, 1, 0), thick=0.02, mat="Leaf", color=None, bend=0.0):
        """A thin diamond leaf from `base` to `tip`, its flat side facing `up`; `bend` droops
        the tip half along -up."""
        b, t, u = Vector(base), Vector(tip), Vector(up).normalized()
        d = t - b
        side = d.cross(u)
        if side.length < 1e-6:
            side = Vector((1, 0, 0))
        side.normalize()
        nrm = side.cross(d).normalized()
        mid = b + d * 0.45 + nrm * (-bend * d.length)
        pts = [b, t + nrm * (-bend * d.length * 1.6), mid + side * width / 2, mid - side * width / 2,
               mid + nrm * thick, mid - nrm * thick * 0.5]
        return self.poly([tuple(p) for p in pts], mat=mat, color=color)

    def glyph(self, text, size, at=(0, 0, 0), depth=0.02, mat="White", color=None, M=None):
        """Flat text (a '$' on a coin) lying face up at `at`."""
        cu = bpy.data.curves.new("glyph", type='FONT')
        cu.body = text
        cu.size = size
        cu.extrude = depth / 2
        cu.align_x = 'CENTER'
        cu.align_y = 'CENTER'
        cu.resolution_u = 2
        ob = bpy.data.objects.new("glyph", cu)
        bpy.context.scene.collection.objects.link(ob)
        dg = bpy.context.evaluated_depsgraph_get()
        me = bpy.data.meshes.new_from_object(ob.evaluated_get(dg))
        bpy.data.objects.remove(ob)
        bpy.data.curves.remove(cu)
        # Font space: text in XY, extruded along Z. Lay it face up with its top to +Z and its
        # left to +X, so it reads upright to the game camera, which looks north (+Z).
        m = (M or Matrix.Identity(4)) @ T(*at) @ RY(180) @ RX(-90)
        me.transform(m)
        verts = [self.bm.verts.new(v.co) for v in me.vertices]
        for poly in me.polygons:
            try:
                self.bm.faces.new([verts[i] for i in poly.vertices])
            except ValueError:
                pass  # a duplicate face from the font's fill
        bpy.data.meshes.remove(me)
        return self._assign(verts, mat, color)

    def scale_all(self, sx, sy, sz):
        """Scales everything built so far about the origin."""
        bmesh.ops.scale(self.bm, vec=Vector((sx, sy, sz)), verts=self.bm.verts)

    def flip_x(self):
        """Mirrors everything built so far in x, keeping faces turned outward. For props laid
        out by the compass in the content's frame (+x east): the game reads a file's +x as
        its -x (a glTF model's +x is its left), so they are built with +x east, then flipped."""
        bmesh.ops.scale(self.bm, vec=Vector((-1, 1, 1)), verts=self.bm.verts)
        bmesh.ops.reverse_faces(self.bm, faces=self.bm.faces)

    # ---- output -------------------------------------------------------------------------

    def triangles(self):
        return sum(len(f.verts) - 2 for f in self.bm.faces)

    def export(self, out_dir):
        bm = self.bm
        bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
        bm.transform(GAME_TO_BLENDER)
        for f in bm.faces:
            f.smooth = False
        me = bpy.data.meshes.new(self.name)
        bm.to_mesh(me)
        bm.free()
        for name, color in self.mats:
            me.materials.append(material(name, color))
        ob = bpy.data.objects.new(self.name, me)
        for k, v in self.extras.items():
            ob[k] = v
        scene = bpy.context.scene
        scene.collection.objects.link(ob)
        for o in scene.objects:
            o.select_set(o is ob)
        bpy.context.view_layer.objects.active = ob
        path = os.path.join(out_dir, self.name + ".glb")
        bpy.ops.export_scene.gltf(filepath=path, export_format='GLB', export_yup=True, export_apply=True,
                                  export_extras=True, export_image_format='NONE', export_texcoords=False,
                                  export_normals=True, export_colors=False, export_materials='EXPORT',
                                  use_selection=True, export_animations=False, export_cameras=False,
                                  export_lights=False, export_skins=False, export_morph=False)
        tris = sum(len(p.vertices) - 2 for p in me.polygons)
        bpy.data.objects.remove(ob)
        bpy.data.meshes.remove(me)
        return path, tris


def material(name, color):
    """One Blender material per name (names carry meaning for the renderer); its colour is set
    for the prop being exported, so props can share a name with their own colours."""
    m = bpy.data.materials.get(name)
    if m is None:
        m = bpy.data.materials.new(name)
        m.use_nodes = True
    bsdf = m.node_tree.nodes.get("Principled BSDF")
    bsdf.inputs["Base Color"].default_value = color
    bsdf.inputs["Metallic"].default_value = 0.0
    bsdf.inputs["Roughness"].default_value = 0.85
    bsdf.inputs["Specular"].default_value = 0.2
    m.diffuse_color = color
    return m


def reset_scene():
    for o in list(bpy.data.objects):
        bpy.data.objects.remove(o)
