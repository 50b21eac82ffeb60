#!/usr/bin/env python3
"""Checks the built props (every model of prop_sizes.py) in content/models/ (plain python3, no
Blender):

  - a glTF 2.0 binary whose chunks fit the file, every buffer inside its BIN chunk (no
    external files), no images, textures, samplers, cameras or lights;
  - at least one mesh; triangle primitives with positions; every primitive has a material
    with a plain base colour (no texture) and no vertex colours;
  - under the triangle budget (props 3000, skinned characters 4000);
  - for the props listed in prop_sizes.py: size and origin as listed.

    python3 content/models/src/check_props.py [name ...]

Names may be any models in content/models/ (characters get the file checks and their budget).

Prints one line per model and exits 1 if any check failed.
"""

import json
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, HERE)

import prop_sizes  # noqa: E402

PROP_BUDGET = 3000
CHARACTER_BUDGET = 4000
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class Bad(Exception):
    pass


def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20:
        raise Bad("too short for a glTF binary")
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67:
        raise Bad("not a glTF binary (bad magic)")
    if version != 2:
        raise Bad("glTF binary version %d, not 2" % version)
    if length != len(data):
        raise Bad("header length %d but file is %d bytes" % (length, len(data)))
    chunks = []
    off = 12
    while off < length:
        if off + 8 > length:
            raise Bad("truncated chunk header")
        clen, ctype = struct.unpack_from("<II", data, off)
        if off + 8 + clen > length:
            raise Bad("chunk runs past the end of the file")
        chunks.append((ctype, data[off + 8:off + 8 + clen]))
        off += 8 + clen
    if not chunks or chunks[0][0] != 0x4E4F534A:
        raise Bad("first chunk is not JSON")
    doc = json.loads(chunks[0][1].decode("utf-8"))
    bins = [c for t, c in chunks[1:] if t == 0x004E4942]
    return doc, (bins[0] if bins else b"")


def quat_mat(q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def node_matrix(n):
    """4x4 row-major local matrix of a node."""
    if "matrix" in n:
        m = n["matrix"]  # column-major
        return [[m[c * 4 + r] for c in range(4)] for r in range(4)]
    t = n.get("translation", [0, 0, 0])
    r = quat_mat(n.get("rotation", [0, 0, 0, 1]))
    s = n.get("scale", [1, 1, 1])
    out = [[r[i][j] * s[j] for j in range(3)] + [t[i]] for i in range(3)]
    out.append([0, 0, 0, 1])
    return out


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def apply(m, p):
    return [m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3)]


def check_model(path):
    """Returns (triangles, size, bbox) or raises Bad."""
    doc, binchunk = read_glb(path)
    if doc.get("asset", {}).get("version") != "2.0":
        raise Bad("asset.version is not 2.0")
    for key in ("images", "textures", "samplers", "cameras"):
        if doc.get(key):
            raise Bad("has %s" % key)
    exts = set(doc.get("extensionsUsed", [])) | set(doc.get("extensionsRequired", []))
    if "KHR_lights_punctual" in exts:
        raise Bad("has lights")
    buffers = doc.get("buffers", [])
    for i, b in enumerate(buffers):
        if "uri" in b:
            raise Bad("buffer %d is an external file or data uri" % i)
        if i != 0 or b.get("byteLength", 0) > len(binchunk):
            raise Bad("buffer %d is not inside the BIN chunk" % i)
    for i, v in enumerate(doc.get("bufferViews", [])):
        b = v.get("buffer", 0)
        if b >= len(buffers) or v.get("byteOffset", 0) + v["byteLength"] > buffers[b]["byteLength"]:
            raise Bad("bufferView %d lies outside its buffer" % i)
    accessors = doc.get("accessors", [])
    views = doc.get("bufferViews", [])
    for i, a in enumerate(accessors):
        if "bufferView" not in a:
            continue
        v = views[a["bufferView"]]
        size = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}[a["componentType"]] * COMPONENTS[a["type"]]
        stride = v.get("byteStride", size)
        end = a.get("byteOffset", 0) + stride * (a["count"] - 1) + size
        if end > v["byteLength"]:
            raise Bad("accessor %d runs past its bufferView" % i)
    meshes = doc.get("meshes", [])
    if not meshes or not any(m.get("primitives") for m in meshes):
        raise Bad("no mesh")
    materials = doc.get("materials", [])
    tris = 0
    for m in meshes:
        for p in m.get("primitives", []):
            if p.get("mode", 4) != 4:
                raise Bad("mesh %s has a primitive that is not triangles" % m.get("name"))
            attrs = p.get("attributes", {})
            if "POSITION" not in attrs:
                raise Bad("mesh %s has a primitive without positions" % m.get("name"))
            if "COLOR_0" in attrs:
                raise Bad("mesh %s has vertex colours" % m.get("name"))
            if "material" not in p:
                raise Bad("mesh %s has a primitive without a material" % m.get("name"))
            mat = materials[p["material"]]
            pbr = mat.get("pbrMetallicRoughness", {})
            # An absent baseColorFactor is glTF's default white, still a plain colour.
            if "baseColorTexture" in pbr:
                raise Bad("material %s has a texture" % mat.get("name"))
            count = accessors[p["indices"]]["count"] if "indices" in p else accessors[attrs["POSITION"]]["count"]
            tris += count // 3
    skinned = bool(doc.get("skins"))
    budget = CHARACTER_BUDGET if skinned else PROP_BUDGET
    if tris > budget:
        raise Bad("%d triangles, over the budget of %d" % (tris, budget))
    # World bounds of every mesh node.
    nodes = doc.get("nodes", [])
    lo = [math.inf] * 3
    hi = [-math.inf] * 3
    ident = [[1 if i == j else 0 for j in range(4)] for i in range(4)]
    scene = doc.get("scenes", [{}])[doc.get("scene", 0)]

    def walk(i, parent):
        n = nodes[i]
        m = mul(parent, node_matrix(n))
        if "mesh" in n:
            for p in meshes[n["mesh"]]["primitives"]:
                a = accessors[p["attributes"]["POSITION"]]
                mn, mx = a["min"], a["max"]
                for cx in (mn[0], mx[0]):
                    for cy in (mn[1], mx[1]):
                        for cz in (mn[2], mx[2]):
                            w = apply(m, [cx, cy, cz])
                            for k in range(3):
                                lo[k] = min(lo[k], w[k])
                                hi[k] = max(hi[k], w[k])
        for c in n.get("children", []):
            walk(c, m)

    for r in scene.get("nodes", []):
        walk(r, ident)
    if lo[0] == math.inf:
        raise Bad("no mesh in the scene")
    return tris, [hi[k] - lo[k] for k in range(3)], (lo, hi), skinned


def check_size(name, size, box):
    """Size and origin against prop_sizes.SIZES[name]; returns a list of problems."""
    entry = prop_sizes.SIZES[name]
    lo, hi = box
    want = entry["size"]
    problems = []
    for k, axis in enumerate("xyz"):
        tol = max(prop_sizes.ABS_TOL, prop_sizes.REL_TOL * want[k])
        if abs(size[k] - want[k]) > tol:
            problems.append("%s size %.3f, listed %.3f" % (axis, size[k], want[k]))
    y0 = entry.get("y0", 0.0)
    if abs(lo[1] - y0) > prop_sizes.ABS_TOL:
        problems.append("bottom at y %.3f, listed %.3f" % (lo[1], y0))
    cx, cz = entry.get("centre", (0.0, 0.0))
    for k, want_c, axis in ((0, cx, "x"), (2, cz, "z")):
        c = (lo[k] + hi[k]) / 2
        tol = max(prop_sizes.ABS_TOL, prop_sizes.REL_TOL * want[k])
        if entry.get("loose"):
            tol = prop_sizes.LOOSE_CENTRE
        if abs(c - want_c) > tol:
            problems.append("%s centre %.3f, listed %.3f" % (axis, c, want_c))
    return problems


def main(argv):
    names = argv or list(prop_sizes.SIZES)
    failed = 0
    for n in names:
        path = os.path.join(MODELS, n + ".glb")
        try:
            tris, size, box, skinned = check_model(path)
            problems = check_size(n, size, box) if n in prop_sizes.SIZES else []
        except (Bad, OSError, ValueError, KeyError, IndexError, struct.error) as e:
            print("FAIL %-18s %s" % (n, e))
            failed += 1
            continue
        line = "%-18s %5d tris %7d B  size %.2f x %.2f x %.2f  bottom %.2f" % (
            n, tris, os.path.getsize(path), size[0], size[1], size[2], box[0][1])
        if problems:
            print("FAIL " + line + "  -- " + "; ".join(problems))
            failed += 1
        else:
            print("ok   " + line + ("  (skinned)" if skinned else ""))
    print("check_props: %d model(s), %d failed" % (len(names), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
