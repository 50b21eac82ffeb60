"""Mesh building for the characters: round low-poly primitives gathered into one bmesh, each
part rigidly bound to one bone (or blended between two along an axis), each with a named
flat-colour material."""

import math

import bmesh
import bpy
from mathutils import Matrix, Vector


def material(name, rgb, rough=0.7):
    mat = bpy.data.materials.get(name)
    if mat is None:
        mat = bpy.data.materials.new(name)
        mat.use_nodes = True
        bsdf = mat.node_tree.nodes["Principled BSDF"]
        bsdf.inputs["Base Color"].default_value = (*rgb, 1.0)
        bsdf.inputs["Roughness"].default_value = rough
        bsdf.inputs["Specular"].default_value = 0.2
        mat.diffuse_color = (*rgb, 1.0)
    return mat


class Body:
    """Collects parts; `weights` of a part is a bone name or a function of the vertex position
    returning {bone: weight}."""

    def __init__(self, name):
        self.name = name
        self.bm = bmesh.new()
        self.deform = self.bm.verts.layers.deform.verify()
        self.materials = []
        self.groups = []

    def _mat_index(self, mat):
        if mat not in self.materials:
            self.materials.append(mat)
        return self.materials.index(mat)

    def _group(self, bone):
        if bone not in self.groups:
            self.groups.append(bone)
        return self.groups.index(bone)

    def add(self, verts, faces, mat, weights, smooth=True):
        bv = [self.bm.verts.new(v) for v in verts]
        mi = self._mat_index(mat)
        for v in bv:
            w = {weights: 1.0} if isinstance(weights, str) else weights(v.co)
            for bone, value in w.items():
                if value > 0:
                    v[self.deform][self._group(bone)] = value
        for f in faces:
            face = self.bm.faces.new([bv[i] for i in f])
            face.material_index = mi
            face.smooth = smooth

    def lathe(self, a, b, profile, mat, weights, sides=10, squash=(1.0, 1.0), smooth=True, twist=0.0, front=None):
        """Surface of revolution from point a to b. profile: (u, radius) with u from 0 (at a) to
        1 (at b); a radius of 0 makes a closed pole. squash scales the cross-section along the
        part's side and front axes; front picks the front axis (default: the character's)."""
        a, b = Vector(a), Vector(b)
        axis = b - a
        d = axis.normalized()
        ref = Vector(front) if front is not None else Vector((0, -1, 0))
        if abs(ref.dot(d)) > 0.95:
            ref = Vector((0, 0, 1)) if abs(d.z) < 0.95 else Vector((0, -1, 0))
        fwd = (ref - d * ref.dot(d)).normalized()
        side = fwd.cross(d)
        verts, rings = [], []
        for u, r in profile:
            c = a + axis * u
            if r <= 1e-6:
                rings.append([len(verts)])
                verts.append(c)
                continue
            ring = []
            for i in range(sides):
                ang = twist + 2 * math.pi * i / sides
                off = side * (math.cos(ang) * r * squash[0]) + fwd * (math.sin(ang) * r * squash[1])
                ring.append(len(verts))
                verts.append(c + off)
            rings.append(ring)
        faces = []
        for r0, r1 in zip(rings, rings[1:]):
            if len(r0) == 1 and len(r1) == 1:
                continue
            if len(r0) == 1:
                faces += [(r0[0], r1[(i + 1) % sides], r1[i]) for i in range(sides)]
            elif len(r1) == 1:
                faces += [(r0[i], r0[(i + 1) % sides], r1[0]) for i in range(sides)]
            else:
                faces += [(r0[i], r0[(i + 1) % sides], r1[(i + 1) % sides], r1[i]) for i in range(sides)]
        # Open ends of a profile that does not close get a flat cap.
        if len(rings[0]) > 1:
            faces.append(tuple(reversed(rings[0])))
        if len(rings[-1]) > 1:
            faces.append(tuple(rings[-1]))
        self.add(verts, faces, mat, weights, smooth)

    def ball(self, centre, radii, mat, weights, sides=12, rings=7, rot=None, smooth=True, cut=None):
        """Ellipsoid; cut (0..1) drops that share of it from the bottom (by angle from the top
        pole, 0.5 leaves a dome) and closes it with a flat cap."""
        c = Vector(centre)
        m = rot if rot is not None else Matrix.Identity(3)
        keep = 1.0 if cut is None else 1.0 - cut
        prof = []
        for j in range(rings + 1):
            th = math.pi * keep * j / rings
            prof.append((math.cos(th), math.sin(th)))
        verts, ring_idx = [], []
        for z, r in prof:
            if r < 1e-6:
                ring_idx.append([len(verts)])
                verts.append(c + m @ Vector((0, 0, z * radii[2])))
                continue
            ring = []
            for i in range(sides):
                ang = 2 * math.pi * i / sides
                p = Vector((math.cos(ang) * r * radii[0], math.sin(ang) * r * radii[1], z * radii[2]))
                ring.append(len(verts))
                verts.append(c + m @ p)
            ring_idx.append(ring)
        ring_idx.reverse()  # bottom to top
        faces = []
        for r0, r1 in zip(ring_idx, ring_idx[1:]):
            if len(r0) == 1:
                faces += [(r0[0], r1[(i + 1) % sides], r1[i]) for i in range(sides)]
            elif len(r1) == 1:
                faces += [(r0[i], r0[(i + 1) % sides], r1[0]) for i in range(sides)]
            else:
                faces += [(r0[i], r0[(i + 1) % sides], r1[(i + 1) % sides], r1[i]) for i in range(sides)]
        if len(ring_idx[0]) > 1:
            faces.append(tuple(reversed(ring_idx[0])))
        self.add(verts, faces, mat, weights, smooth)

    def box(self, centre, size, mat, weights, rot=None, smooth=False, taper=1.0):
        """Box; taper scales the top face (for shoes, aprons, bibs)."""
        c, (sx, sy, sz) = Vector(centre), size
        m = rot if rot is not None else Matrix.Identity(3)
        verts = []
        for z in (-0.5, 0.5):
            k = taper if z > 0 else 1.0
            for x, y in ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)):
                verts.append(c + m @ Vector((x * sx * k, y * sy * k, z * sz)))
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        self.add(verts, faces, mat, weights, smooth)

    def finish(self, rig):
        """Make the mesh object, skinned to rig; returns it."""
        # Fix normals to point outward per part.
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces)
        mesh = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        for mat in self.materials:
            mesh.materials.append(mat)
        obj = bpy.data.objects.new(self.name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        for bone in self.groups:
            obj.vertex_groups.new(name=bone)
        obj.parent = rig
        mod = obj.modifiers.new("Rig", "ARMATURE")
        mod.object = rig
        return obj


def blend(bone_a, bone_b, z0, z1):
    """Weights fading from bone_a below z0 to bone_b above z1."""

    def w(co):
        u = min(max((co.z - z0) / (z1 - z0), 0.0), 1.0)
        return {bone_a: 1.0 - u, bone_b: u}

    return w
