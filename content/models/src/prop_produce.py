"""The five produce kinds: the items carried, shelved and grown. Origin at the centre bottom.
Each has its own silhouette and the colours of its UI icon, so it reads at game distance."""

import math

import prop_palette as C
from prop_kit import Prop, RY, T


def _round_profile(r, h, rings=6, y0=0.0, top_dip=0.0, bottom_dip=0.0, squash=1.0):
    """A sphere-like profile of radius r and height h, with optional dimples at the poles."""
    pts = [(0.0, y0 + bottom_dip)]
    for i in range(1, rings):
        t = -math.pi / 2 + math.pi * i / rings
        rad = r * math.cos(t) ** squash
        pts.append((rad, y0 + h / 2 + h / 2 * math.sin(t)))
    pts.append((0.0, y0 + h - top_dip))
    return pts


def tomato():
    """A tomato item: a wide lobed red ball with a green star calyx (icon red)."""
    p = Prop("tomato")
    # Wide, a little flat, softly lobed.
    prof = _round_profile(0.17, 0.30, rings=6, top_dip=0.025, bottom_dip=0.01)
    p.lathe(prof, seg=10, mat="Tomato", color=C.TOMATO, wobble=lambda k, a: 1.0 + 0.035 * math.cos(5 * a))
    # Green star calyx and a short stem on top.
    top = 0.29
    for i in range(5):
        a = 2 * math.pi * i / 5 + 0.3
        tip = (math.cos(a) * 0.12, top + 0.005, math.sin(a) * 0.12)
        p.leaf((0, top + 0.02, 0), tip, 0.06, thick=0.012, mat="Leaf", color=C.LEAF, bend=0.15)
    p.cyl(0.018, 0.07, at=(0, top, 0), seg=5, mat="Stem", color=C.STEM_GREEN, r2=0.012)
    return p


def apple():
    """An apple item: RED like its icon, taller than the tomato, brown stem and a leaf."""
    p = Prop("apple")
    # Taller than the tomato, broad shoulders narrowing to the bottom, a dimple at the stem.
    prof = [(0.0, 0.012), (0.07, 0.0), (0.12, 0.03), (0.148, 0.09), (0.152, 0.16), (0.14, 0.23),
            (0.11, 0.275), (0.055, 0.29), (0.0, 0.255)]
    p.lathe(prof, seg=10, mat="Apple", color=C.APPLE)
    p.ball(0.035, at=(-0.085, 0.2, -0.105), sub=1, mat="Shine", color=C.APPLE_SHINE, scale=(1, 1.2, 0.6))
    p.cyl(0.014, 0.1, at=(0, 0.245, 0), seg=5, mat="Stem", color=C.STEM_BROWN, r2=0.01,
          M=T(0, 0.245, 0) @ RY(0) @ _tilt(12) @ T(0, -0.245, 0))
    p.leaf((0.012, 0.32, 0), (0.12, 0.345, 0.02), 0.06, thick=0.01, mat="Leaf", color=C.LEAF, bend=-0.1)
    return p


def _tilt(deg):
    from prop_kit import RZ
    return RZ(-deg)


def corn():
    """A corn cob item: bumpy yellow kernels in green husk leaves."""
    p = Prop("corn")
    # The cob: kernels as a bumpy, slightly tapered column.
    prof = [(0.0, 0.03), (0.06, 0.035), (0.082, 0.08), (0.09, 0.16), (0.088, 0.25), (0.078, 0.33),
            (0.058, 0.40), (0.03, 0.435), (0.0, 0.445)]
    p.lathe(prof, seg=10, mat="Corn", color=C.CORN, wobble=lambda k, a: 1.0 + 0.06 * (k % 2))
    # Husk leaves wrapping the lower half and opening out.
    for i in range(4):
        a = 2 * math.pi * i / 4 + 0.4
        ca, sa = math.cos(a), math.sin(a)
        base = (ca * 0.03, 0.0, sa * 0.03)
        tip = (ca * 0.108, 0.30 + 0.04 * (i % 2), sa * 0.108)
        p.leaf(base, tip, 0.11, up=(ca, 0.0, sa), thick=0.02, mat="Husk", color=C.HUSK, bend=-0.05)
    p.cyl(0.035, 0.04, at=(0, 0.0, 0), seg=6, mat="Husk", color=C.HUSK, r2=0.05)
    return p


def carrot():
    """A carrot item: an orange root, tip down, with a leafy green top."""
    p = Prop("carrot")
    # Root from a blunt tip at the bottom to a broad shoulder; leafy top above.
    prof = [(0.0, 0.0), (0.025, 0.02), (0.055, 0.08), (0.085, 0.17), (0.108, 0.25), (0.118, 0.29),
            (0.10, 0.315), (0.05, 0.328), (0.0, 0.33)]
    p.lathe(prof, seg=8, mat="Carrot", color=C.CARROT,
            wobble=lambda k, a: 1.0)
    # Ridges: a few thin darker rings.
    for y, r in ((0.10, 0.064), (0.17, 0.087), (0.23, 0.103)):
        p.cyl(r, 0.012, at=(0, y, 0), seg=8, mat="CarrotRidge", color=C.CARROT_DEEP)
    for i in range(4):
        a = 2 * math.pi * i / 4 + 0.6
        lean = 0.06 if i % 2 else 0.035
        tip = (math.cos(a) * lean, 0.45 - 0.03 * (i % 2), math.sin(a) * lean)
        p.leaf((0, 0.31, 0), tip, 0.06, up=(math.cos(a + 1.57), 0, math.sin(a + 1.57)), thick=0.015,
               mat="Leaf", color=C.LEAF)
    return p


def pumpkin():
    """A pumpkin item: squat, ribbed orange, thick green stem."""
    p = Prop("pumpkin")
    # Squat and ribbed, with a sunken crown and a thick bent stem.
    prof = [(0.0, 0.02), (0.12, 0.0), (0.2, 0.05), (0.23, 0.14), (0.225, 0.22), (0.19, 0.31),
            (0.12, 0.37), (0.05, 0.375), (0.0, 0.35)]
    p.lathe(prof, seg=16, mat="Pumpkin", color=C.PUMPKIN,
            wobble=lambda k, a: 0.93 + 0.07 * (1 - k % 2))
    p.cyl(0.035, 0.08, at=(0, 0.34, 0), seg=5, mat="Stem", color=C.STEM_GREEN, r2=0.025,
          M=T(0, 0.34, 0) @ _tilt(15) @ T(0, -0.34, 0))
    p.leaf((0.02, 0.37, 0.0), (0.14, 0.38, 0.08), 0.09, thick=0.012, mat="Leaf", color=C.LEAF_DARK, bend=0.1)
    return p


BUILDERS = {"tomato": tomato, "corn": corn, "carrot": carrot, "pumpkin": pumpkin, "apple": apple}
