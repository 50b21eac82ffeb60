"""Post-export fix-ups done on the .glb bytes (plain python, no Blender needed)."""

import json
import struct


def continuous_rotations(path):
    """Flip the sign of rotation keys that would leave the previous key's hemisphere: q and -q
    are the same turn, but a renderer blending keys component-wise would pass through a
    degenerate quaternion between them. The exporter does not keep the signs continuous."""
    data = bytearray(open(path, "rb").read())
    jlen = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(bytes(data[20 : 20 + jlen]))
    bin_start = 20 + jlen + 8
    fixed = 0
    for anim in doc.get("animations", []):
        for ch in anim["channels"]:
            if ch["target"]["path"] != "rotation":
                continue
            acc = doc["accessors"][anim["samplers"][ch["sampler"]]["output"]]
            if acc["componentType"] != 5126 or acc["type"] != "VEC4":
                raise ValueError("%s: rotation keys are not float quaternions" % path)
            view = doc["bufferViews"][acc["bufferView"]]
            stride = view.get("byteStride", 16)
            base = bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0)
            prev = None
            for k in range(acc["count"]):
                off = base + k * stride
                q = struct.unpack_from("<4f", data, off)
                if prev is not None and sum(a * b for a, b in zip(prev, q)) < 0:
                    q = tuple(-x for x in q)
                    struct.pack_into("<4f", data, off, *q)
                    fixed += 1
                prev = q
    open(path, "wb").write(bytes(data))
    return fixed
