#!/usr/bin/env python3
"""Checks the built character .glb files against the model contract (plain python3, no
Blender): one embedded buffer, the rig's bones, the clips, the speed extras, material names,
triangle budget, height, at most four weights per vertex that sum to one, joints in range,
looping clips that end where they start, and the carry clips' hands in front of the chest.

    python3 content/models/src/check_characters.py [content/models]
"""

import json
import math
import os
import struct
import sys

BONES = [
    "Hips", "Spine", "Chest", "Neck", "Head",
    "UpperArm.L", "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R",
    "UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R",
]  # fmt: skip
COMMON_CLIPS = ["Idle", "Walk", "CarryIdle", "CarryWalk"]
CHARACTERS = {
    "farmer": ["Cut", "Push"],
    "customer_a": [],
    "customer_b": [],
    "customer_c": [],
    "customer_d": [],
    "cashier": ["Work"],
    "stocker": ["Cut"],
}
TINTS = {"Tint_Skin", "Tint_Hair", "Tint_Shirt", "Tint_Pants"}
LOOPING = {"Idle", "Walk", "CarryIdle", "CarryWalk", "Push", "Work", "Cut"}
MAX_TRIS = 4000
MAX_BYTES = 400_000

COMPS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
FMT = {5120: "b", 5121: "B", 5122: "h", 5123: "H", 5125: "I", 5126: "f"}


class Glb:
    def __init__(self, path):
        data = open(path, "rb").read()
        magic, version, total = struct.unpack_from("<III", data, 0)
        if magic != 0x46546C67 or version != 2 or total != len(data):
            raise ValueError("not a glTF 2.0 binary")
        jlen, jtype = struct.unpack_from("<II", data, 12)
        if jtype != 0x4E4F534A:
            raise ValueError("first chunk is not JSON")
        self.json = json.loads(data[20 : 20 + jlen])
        off = 20 + jlen
        blen, btype = struct.unpack_from("<II", data, off)
        if btype != 0x004E4942:
            raise ValueError("second chunk is not BIN")
        self.bin = data[off + 8 : off + 8 + blen]

    def accessor(self, i):
        a = self.json["accessors"][i]
        bv = self.json["bufferViews"][a["bufferView"]]
        n, fmt = COMPS[a["type"]], FMT[a["componentType"]]
        size = struct.calcsize("<" + fmt)
        stride = bv.get("byteStride", n * size)
        base = bv.get("byteOffset", 0) + a.get("byteOffset", 0)
        out = []
        for k in range(a["count"]):
            vals = struct.unpack_from("<%d%s" % (n, fmt), self.bin, base + k * stride)
            if a.get("normalized") and fmt in "BH":
                vals = tuple(v / (255.0 if fmt == "B" else 65535.0) for v in vals)
            out.append(vals if n > 1 else vals[0])
        return out


# --- small maths for the pose check -------------------------------------------------------


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by - ax * bz + ay * bw + az * bx,
        aw * bz + ax * by - ay * bx + az * bw,
        aw * bw - ax * bx - ay * by - az * bz,
    )


def qrot(q, v):
    x, y, z, w = qmul(qmul(q, (v[0], v[1], v[2], 0.0)), (-q[0], -q[1], -q[2], q[3]))
    return (x, y, z)


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def world_positions(g, node_trs):
    """Joint world positions from per-node (t, r) (scale assumed 1), walking from the scene roots."""
    nodes = g.json["nodes"]
    out = {}

    def walk(i, pt, pr):
        t, r = node_trs.get(i, (nodes[i].get("translation", (0, 0, 0)), nodes[i].get("rotation", (0, 0, 0, 1))))
        wt = add(pt, qrot(pr, t))
        wr = qmul(pr, r)
        out[i] = wt
        for c in nodes[i].get("children", []):
            walk(c, wt, wr)

    for root in g.json["scenes"][g.json.get("scene", 0)]["nodes"]:
        walk(root, (0, 0, 0), (0, 0, 0, 1))
    return out


def sample(g, anim, t):
    """Per-node (t, r) of an animation at time t (linear keys)."""
    trs = {}
    for ch in anim["channels"]:
        if ch["target"]["path"] not in ("translation", "rotation"):
            continue  # scale keys stay 1 on this rig
        s = anim["samplers"][ch["sampler"]]
        times = g.accessor(s["input"])
        vals = g.accessor(s["output"])
        k = max(i for i in range(len(times)) if times[i] <= t + 1e-6) if t >= times[0] else 0
        k2 = min(k + 1, len(times) - 1)
        u = 0.0 if k2 == k else (t - times[k]) / (times[k2] - times[k])
        v = tuple(a + (b - a) * u for a, b in zip(vals[k], vals[k2]))
        if ch["target"]["path"] == "rotation":
            n = math.sqrt(sum(x * x for x in v))
            v = tuple(x / n for x in v)
        node = ch["target"]["node"]
        nodes = g.json["nodes"]
        cur = trs.get(node, (nodes[node].get("translation", (0, 0, 0)), nodes[node].get("rotation", (0, 0, 0, 1))))
        trs[node] = (v, cur[1]) if ch["target"]["path"] == "translation" else (cur[0], v)
    return trs


def check(path, extra_clips):
    errs = []
    name = os.path.basename(path)
    g = Glb(path)
    j = g.json
    if len(j.get("buffers", [])) != 1 or "uri" in j["buffers"][0]:
        errs.append("buffers must be one embedded buffer")
    if j.get("images") or j.get("textures") or j.get("cameras") or "KHR_lights_punctual" in j.get("extensions", {}):
        errs.append("has images, textures, cameras or lights")
    nodes = j["nodes"]
    rig = [n for n in nodes if n.get("name") == "Rig"]
    if len(rig) != 1:
        errs.append("no single Rig node")
        extras = {}
    else:
        extras = rig[0].get("extras", {})
    for key in ("walkSpeed", "carryWalkSpeed"):
        if not (isinstance(extras.get(key), (int, float)) and 0.5 < extras[key] < 10):
            errs.append("Rig extras %s missing or out of range: %r" % (key, extras.get(key)))
    skins = j.get("skins", [])
    if len(skins) != 1:
        errs.append("expected one skin, found %d" % len(skins))
        return errs, {}
    joint_names = [nodes[i]["name"] for i in skins[0]["joints"]]
    if sorted(joint_names) != sorted(BONES):
        errs.append("joints differ: %s" % sorted(set(joint_names) ^ set(BONES)))
    by_name = {nodes[i]["name"]: i for i in skins[0]["joints"]}
    hips_parent = [n for n in nodes if by_name.get("Hips") in n.get("children", [])]
    if hips_parent and hips_parent[0].get("name") != "Rig":
        errs.append("Hips is not the root bone under Rig")

    # Materials.
    mat_names = [m.get("name", "") for m in j.get("materials", [])]
    for m in j.get("materials", []):
        pbr = m.get("pbrMetallicRoughness", {})
        if "baseColorTexture" in pbr or "baseColorFactor" not in pbr:
            errs.append("material %s needs a baseColorFactor and no texture" % m.get("name"))
    is_customer = name.startswith("customer_")
    if is_customer and not TINTS <= set(mat_names):
        errs.append("customer lacks Tint_ materials: %s" % sorted(TINTS - set(mat_names)))

    # Meshes: triangles, bounds, weights.
    tris, zmin, zmax, ymax = 0, 1e9, -1e9, -1e9
    for mesh in j["meshes"]:
        for p in mesh["primitives"]:
            if p.get("mode", 4) != 4:
                errs.append("non-triangle primitive")
            count = j["accessors"][p["indices"]]["count"] if "indices" in p else j["accessors"][p["attributes"]["POSITION"]]["count"]
            tris += count // 3
            pos = g.accessor(p["attributes"]["POSITION"])
            for x, y, z in pos:
                if not all(math.isfinite(c) for c in (x, y, z)) or max(abs(x), abs(z)) > 1.0 or y < -0.05 or y > 2.3:
                    errs.append("vertex outside the character's box: %r" % ((x, y, z),))
                    break
            ymax = max(ymax, max(v[1] for v in pos))
            zmin = min(zmin, min(v[1] for v in pos))
            if "WEIGHTS_1" in p["attributes"] or "JOINTS_1" in p["attributes"]:
                errs.append("more than four weights per vertex")
            ws = g.accessor(p["attributes"]["WEIGHTS_0"])
            js = g.accessor(p["attributes"]["JOINTS_0"])
            if any(abs(sum(w) - 1.0) > 0.01 for w in ws):
                errs.append("vertex weights do not sum to 1")
            if any(max(jj) >= len(joint_names) for jj in js):
                errs.append("joint index out of range")
    if tris > MAX_TRIS:
        errs.append("%d triangles, over %d" % (tris, MAX_TRIS))
    if not (1.6 <= ymax <= 2.15) or abs(zmin) > 0.02:
        errs.append("height %.2f..%.2f, expected feet on 0 and 1.6-2.15 m tall" % (zmin, ymax))
    size = os.path.getsize(path)
    if size > MAX_BYTES:
        errs.append("%d bytes, over %d" % (size, MAX_BYTES))

    # Clips.
    anims = {a.get("name"): a for a in j.get("animations", [])}
    want = COMMON_CLIPS + extra_clips
    if sorted(anims) != sorted(want):
        errs.append("clips %s, expected %s" % (sorted(anims), sorted(want)))
    durations = {}
    for cname, a in anims.items():
        for ch in a["channels"]:
            if ch["target"]["path"] == "rotation":
                keys = g.accessor(a["samplers"][ch["sampler"]]["output"])
                if any(sum(x * y for x, y in zip(q0, q1)) < 0 for q0, q1 in zip(keys, keys[1:])):
                    errs.append("%s: rotation keys of node %d flip sign (breaks key blending)" % (cname, ch["target"]["node"]))
                    break
        ends = [g.accessor(a["samplers"][c["sampler"]]["input"])[-1] for c in a["channels"]]
        durations[cname] = round(max(ends), 3)
        if cname in LOOPING:
            t_end = max(ends)
            p0 = world_positions(g, sample(g, a, 0.0))
            p1 = world_positions(g, sample(g, a, t_end))
            gap = max(math.dist(p0[i], p1[i]) for i in by_name.values())
            if gap > 0.005:
                errs.append("%s does not loop: joints move %.3f m between its ends" % (cname, gap))
        for t in (0.0, durations[cname] * 0.5):
            pos = world_positions(g, sample(g, a, t))
            for bone in ("Hand.L", "Hand.R"):
                hx, hy, hz = pos[by_name[bone]]
                if cname.startswith("Carry") and not (0.15 < hz < 0.45 and 0.85 < hy < 1.2 and 0.1 < abs(hx) < 0.32):
                    errs.append("%s: %s at (%.2f, %.2f, %.2f), not holding the stack" % (cname, bone, hx, hy, hz))
            for bone in ("Foot.L", "Foot.R"):
                if pos[by_name[bone]][1] < 0.05:
                    errs.append("%s: %s ankle below the ground" % (cname, bone))
    if "Walk" in anims and "walkSpeed" in extras:
        slide = foot_slide(g, anims["Walk"], by_name, extras["walkSpeed"])
        if slide > 0.02:
            errs.append("Walk: a planted foot slides %.3f m at walkSpeed" % slide)
    if "CarryWalk" in anims and "carryWalkSpeed" in extras:
        slide = foot_slide(g, anims["CarryWalk"], by_name, extras["carryWalkSpeed"])
        if slide > 0.02:
            errs.append("CarryWalk: a planted foot slides %.3f m at carryWalkSpeed" % slide)
    return errs, {"tris": tris, "bytes": size, "height": round(ymax, 3), "clips": durations, "extras": extras}


def foot_slide(g, anim, by_name, speed):
    """Largest drift of a planted ankle over its stance, with the model moving forward (+z) at
    speed: near zero when walk speed and clip agree."""
    times = max((g.accessor(anim["samplers"][c["sampler"]]["input"]) for c in anim["channels"]), key=len)
    worst = 0.0
    for bone in ("Foot.L", "Foot.R"):
        track = []
        for t in times:  # at the keys: between them a renderer's blend may cut the corner a little
            p = world_positions(g, sample(g, anim, t))[by_name[bone]]
            track.append((p[0], p[1], p[2] + speed * t))
        ground = min(p[1] for p in track)
        # Runs of planted samples (a run may be cut by the cycle's end: each part is checked).
        runs, run = [], []
        for p in track[:-1]:
            if p[1] < ground + 0.004:
                run.append(p[2])
            elif run:
                runs.append(run)
                run = []
        if run:
            runs.append(run)
        for r in runs:
            worst = max(worst, max(r) - min(r))
    return worst


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    failed = False
    for name, extra in CHARACTERS.items():
        path = os.path.join(folder, name + ".glb")
        if not os.path.exists(path):
            print("FAIL %s: missing %s" % (name, path))
            failed = True
            continue
        try:
            errs, info = check(path, extra)
        except (ValueError, KeyError, IndexError, struct.error) as e:
            errs, info = ["unreadable: %s" % e], {}
        status = "ok  " if not errs else "FAIL"
        failed |= bool(errs)
        print("%s %-11s %s" % (status, name, json.dumps(info)))
        for e in errs:
            print("      " + e)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
