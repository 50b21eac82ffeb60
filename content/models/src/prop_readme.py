#!/usr/bin/env python3
"""Rewrites the props table in content/models/README.md from the built props: each builder's
docstring (what it is), the measured size and bottom, and the materials in the file.

    python3 content/models/src/prop_readme.py
"""

import ast
import glob
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.normpath(os.path.join(HERE, ".."))
README = os.path.join(MODELS, "README.md")
BEGIN = "<!-- props table: written by src/prop_readme.py -->"
END = "<!-- end of props table -->"
sys.path.insert(0, HERE)

import check_props  # noqa: E402
import prop_sizes  # noqa: E402


def docstrings():
    """name -> builder docstring, read from the BUILDERS tables of the prop_*.py modules."""
    out = {}
    for path in sorted(glob.glob(os.path.join(HERE, "prop_*.py"))):
        tree = ast.parse(open(path).read())
        funcs = {n.name: (ast.get_docstring(n) or "") for n in tree.body if isinstance(n, ast.FunctionDef)}
        for n in tree.body:
            if isinstance(n, ast.Assign) and any(getattr(t, "id", "") == "BUILDERS" for t in n.targets):
                for k, v in zip(n.value.keys, n.value.values):
                    out[k.value] = " ".join(funcs.get(v.id, "").split())
    return out


def materials(path):
    doc, _ = check_props.read_glb(path)
    return [m.get("name", "?") for m in doc.get("materials", [])]


def main():
    docs = docstrings()
    rows = []
    for name in docs:
        path = os.path.join(MODELS, name + ".glb")
        tris, size, (lo, hi), _ = check_props.check_model(path)
        origin = "centre bottom"
        if abs(lo[1]) > 0.02:
            origin = "centre; bottom at y %.2f" % lo[1]
        entry = prop_sizes.SIZES.get(name, {})
        if "origin" in entry:
            origin = entry["origin"]
        mats = ", ".join("**Base**" if m == "Base" else m for m in materials(path))
        rows.append("| `%s` | %s | %.2f x %.2f x %.2f | %s | %s (%d tris) |" % (
            name, docs[name].replace("|", "/"), size[0], size[1], size[2], origin, mats, tris))
    text = open(README).read()
    table = BEGIN + "\n" + "\n".join(rows) + "\n" + END
    if BEGIN in text:
        a = text.index(BEGIN)
        b = text.index(END) + len(END)
        text = text[:a] + table + text[b:]
    else:
        text = text.replace("PROPS_TABLE", table)
    open(README, "w").write(text)
    print("prop_readme: %d props" % len(rows))


if __name__ == "__main__":
    main()
