"""Builds every prop model (everything but the characters) into content/models/<name>.glb.

    blender -b --factory-startup -P content/models/src/build_props.py [-- name ...]

With names after `--`, builds only those. Each prop is made by a function listed in the
BUILDERS table of a prop_*.py module beside this script; sizes follow the content's primitives (prop_sizes.py).
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import glob  # noqa: E402
import importlib  # noqa: E402

import bpy  # noqa: E402

import prop_kit  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, ".."))


def all_builders():
    """Every prop_*.py module with a BUILDERS table (name -> function returning a Prop)."""
    out = {}
    for path in sorted(glob.glob(os.path.join(HERE, "prop_*.py"))):
        m = importlib.import_module(os.path.basename(path)[:-3])
        for name, fn in getattr(m, "BUILDERS", {}).items():
            if name in out:
                raise SystemExit("prop %s is built twice" % name)
            out[name] = fn
    return out


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    builders = all_builders()
    unknown = [n for n in argv if n not in builders]
    if unknown:
        raise SystemExit("unknown prop(s): " + ", ".join(unknown))
    names = argv or list(builders)
    bpy.context.scene.render.fps = 30
    prop_kit.reset_scene()
    for i, name in enumerate(names, 1):
        prop = builders[name]()
        path, tris = prop.export(OUT)
        print("built %-18s %5d triangles %6d bytes  (%d/%d)" % (name, tris, os.path.getsize(path), i, len(names)),
              flush=True)


try:
    main()
except SystemExit as e:
    if e.code not in (None, 0):
        print("build_props: %s" % e.code, file=sys.stderr)
        sys.stderr.flush()
        os._exit(1)
except Exception:
    import traceback
    traceback.print_exc()
    sys.stderr.flush()
    # Blender keeps running after a script error; make the failure reach the caller.
    os._exit(1)
