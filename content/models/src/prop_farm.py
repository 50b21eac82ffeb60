"""The farm: planting beds, the plants that grow on them, a poisoned bed's withered plant, the
apple tree and a stump. Origin at the centre bottom."""

import math
import random

import prop_palette as C
from prop_kit import Prop, RY, RZ, T

SOIL_TOP = 0.2  # a bed's soil surface, where its plant stands
# Plants fill most of the 1.6 m bed so a bed reads as planted from the play camera; their
# middle stays open for the item growing at the bed's centre.
PLANT_SPREAD = 1.5
PLANT_LIFT = 1.15


def bed():
    """One planting bed, 1.6 x 0.2 x 1.6: a plank frame around `Base` soil (the content's
    soil colour, so a tint on the bed still shows)."""
    p = Prop("bed")
    w, h = 1.6, 0.2
    t = 0.12
    # Frame planks, a little proud of the soil.
    for sgn in (-1, 1):
        p.box((w, h, t), at=(0, 0, sgn * (w - t) / 2), base=True, mat="Wood", color=C.WOOD_LIGHT, bevel=0.015)
        p.box((t, h, w - 2 * t), at=(sgn * (w - t) / 2, 0, 0), base=True, mat="Wood", color=C.WOOD_LIGHT,
              bevel=0.015)
    # Corner posts.
    for sx in (-1, 1):
        for sz in (-1, 1):
            p.box((0.15, h + 0.04, 0.15), at=(sx * (w / 2 - 0.075), 0, sz * (w / 2 - 0.075)), base=True,
                  mat="WoodDark", color=C.WOOD)
    # Soil: a slab with three raised rows (furrows) across.
    inner = w - 2 * t
    p.box((inner, h - 0.04, inner), at=(0, 0, 0), base=True, mat="Base", color=C.BASE_SOIL)
    for i in range(3):
        z = (i - 1) * inner / 3
        p.rod((-inner / 2, h - 0.11, z), (inner / 2, h - 0.11, z), 0.12, seg=6, mat="Base", color=C.BASE_SOIL)
    return p


def _stem(p, a, b, r=0.02, mat="Stem", color=C.STEM_GREEN, seg=5):
    """A thin stalk from a to b."""
    p.rod(a, b, r, seg=seg, mat=mat, color=color, r2=r * 0.7)


def tomato_plant():
    """A bushy plant tied to a stake, small green and red tomatoes hanging in it."""
    p = Prop("tomato_plant")
    rng = random.Random(11)
    p.box((0.04, 0.62, 0.04), at=(0.12, 0, -0.1), base=True, mat="Stake", color=C.WOOD_LIGHT)
    _stem(p, (0, 0, 0), (0.02, 0.5, 0.0), r=0.03)
    for i in range(9):
        a = 2 * math.pi * i / 9 + rng.uniform(-0.2, 0.2)
        y = 0.12 + 0.38 * (i / 9)
        reach = 0.33 - 0.18 * (i / 9)
        tip = (math.cos(a) * reach, y + 0.08, math.sin(a) * reach)
        p.leaf((0, y, 0), tip, 0.16, thick=0.03, mat="Leaf", color=C.LEAF if i % 2 else C.LEAF_DARK, bend=0.18)
    p.ball(0.1, at=(0.08, 0.52, -0.06), sub=1, mat="Leaf", color=C.LEAF, scale=(1, 0.7, 1))
    for i in range(4):
        a = 2 * math.pi * i / 4 + 0.8
        p.ball(0.12, at=(math.cos(a) * 0.2, 0.2 + 0.08 * (i % 2), math.sin(a) * 0.2), sub=1,
               mat="LeafDark" if i % 2 else "Leaf", color=C.LEAF_DARK if i % 2 else C.LEAF, scale=(1, 0.75, 1))
    for (x, y, z, ripe) in ((0.16, 0.22, -0.14, True), (-0.17, 0.3, -0.1, True), (0.05, 0.36, 0.2, False),
                            (-0.08, 0.18, 0.17, True)):
        p.ball(0.055, at=(x, y, z), sub=1, mat="Tomato" if ripe else "TomatoGreen",
               color=C.TOMATO if ripe else C.LEAF_LIGHT)
    p.scale_all(PLANT_SPREAD, PLANT_LIFT, PLANT_SPREAD)
    return p


def corn_plant():
    """Three tall stalks with long arching leaves and golden tassels."""
    p = Prop("corn_plant")
    rng = random.Random(5)
    for j, (x, z, h) in enumerate(((0.0, 0.0, 0.78), (0.2, 0.14, 0.64), (-0.18, 0.12, 0.6))):
        _stem(p, (x, 0, z), (x, h, z), r=0.028, color=C.LEAF_DARK)
        for i in range(5):
            a = rng.uniform(0, 2 * math.pi)
            y = 0.08 + i * h * 0.16
            tip = (x + math.cos(a) * 0.17, y + 0.12, z + math.sin(a) * 0.17)
            p.leaf((x, y, z), tip, 0.13, thick=0.015, mat="Leaf", color=C.LEAF if i % 2 else C.LEAF_LIGHT, bend=0.3)
        p.cyl(0.035, 0.09, at=(x, h, z), seg=4, mat="Tassel", color=C.CORN_DEEP, r2=0.0)
    # A young cob showing on the tallest stalk.
    p.ball(0.045, at=(0.05, 0.38, -0.03), sub=1, mat="Corn", color=C.CORN, scale=(1, 2.0, 1))
    p.scale_all(PLANT_SPREAD, PLANT_LIFT, PLANT_SPREAD)
    return p


def carrot_plant():
    """Feathery tops in a low fan, orange shoulders showing at the soil."""
    p = Prop("carrot_plant")
    rng = random.Random(3)
    for j, (x, z) in enumerate(((0.0, 0.0), (0.2, -0.14), (-0.19, 0.1), (0.1, 0.21), (-0.12, -0.19))):
        p.cyl(0.06, 0.05, at=(x, -0.01, z), seg=6, mat="Carrot", color=C.CARROT, r2=0.045)
        p.ball(0.065, at=(x, 0.16, z), sub=1, mat="Leaf", color=C.LEAF, scale=(1, 1.6, 1))
        for i in range(4):
            a = 2 * math.pi * i / 4 + rng.uniform(0, 1.5)
            lean = rng.uniform(0.08, 0.16)
            tip = (x + math.cos(a) * lean, 0.3 + rng.uniform(-0.05, 0.07), z + math.sin(a) * lean)
            p.leaf((x, 0.04, z), tip, 0.08, up=(math.cos(a + 1.57), 0.2, math.sin(a + 1.57)), thick=0.015,
                   mat="Leaf", color=C.LEAF_LIGHT if i % 2 else C.LEAF)
    p.scale_all(PLANT_SPREAD, PLANT_LIFT, PLANT_SPREAD)
    return p


def pumpkin_plant():
    """Broad low leaves on a curling vine, a yellow flower and a small green pumpkin."""
    p = Prop("pumpkin_plant")
    rng = random.Random(7)
    for i in range(7):
        a = 2 * math.pi * i / 7 + rng.uniform(-0.2, 0.2)
        reach = rng.uniform(0.26, 0.34)
        y = 0.14 + rng.uniform(0, 0.1)
        _stem(p, (0, 0, 0), (math.cos(a) * reach * 0.5, y, math.sin(a) * reach * 0.5), r=0.018)
        base = (math.cos(a) * reach * 0.45, y, math.sin(a) * reach * 0.45)
        tip = (math.cos(a) * reach, y - 0.02, math.sin(a) * reach)
        p.leaf(base, tip, 0.3, thick=0.035, mat="Leaf", color=C.LEAF_DARK if i % 2 else C.LEAF, bend=0.12)
    # Flower: a yellow cone open upwards.
    p.cyl(0.02, 0.08, at=(0.05, 0.2, 0.02), seg=5, mat="Flower", color=C.YELLOW, r2=0.07)
    p.lathe([(0.0, 0.0), (0.08, 0.01), (0.1, 0.05), (0.08, 0.1), (0.0, 0.11)], seg=8, at=(-0.12, 0.0, -0.14),
            mat="PumpkinYoung", color=C.HUSK, wobble=lambda k, a: 0.9 + 0.1 * (k % 2))
    p.scale_all(PLANT_SPREAD, PLANT_LIFT, PLANT_SPREAD)
    return p


def field_sick():
    """A poisoned bed's plant: drooping dry leaves, bare stalks and purple blight spots."""
    p = Prop("field_sick")
    rng = random.Random(13)
    for j, (x, z, h) in enumerate(((0.0, 0.0, 0.34), (0.18, -0.12, 0.24), (-0.17, 0.12, 0.27))):
        _stem(p, (x, 0, z), (x + 0.05, h, z - 0.03), r=0.024, mat="Withered", color=C.WITHERED_DARK)
        for i in range(4):
            a = rng.uniform(0, 2 * math.pi)
            y = 0.08 + i * h * 0.2
            tip = (x + math.cos(a) * 0.26, max(0.16, y - 0.1), z + math.sin(a) * 0.26)
            p.leaf((x, y, z), tip, 0.12, thick=0.02, mat="Withered" if i % 3 else "WitheredDark",
                   color=C.WITHERED if i % 3 else C.WITHERED_DARK, bend=0.35)
    for (x, z, r) in ((0.22, 0.16, 0.07), (-0.2, -0.18, 0.06), (0.05, -0.26, 0.05), (-0.05, 0.24, 0.045)):
        p.cyl(r, 0.02, at=(x, 0.0, z), seg=6, mat="Poison", color=C.POISON)
    for (x, y, z) in ((0.1, 0.2, -0.12), (-0.14, 0.14, 0.06)):
        p.ball(0.035, at=(x, y, z), sub=1, mat="Poison", color=C.POISON)
    p.scale_all(PLANT_SPREAD, PLANT_LIFT, PLANT_SPREAD)
    return p


# ---- the apple tree -------------------------------------------------------------------
# The tree shakes as a whole; its three apples are separate scene pieces (0.5 m, the `apple`
# model scaled) at (0, 2.9, 0.75), (+-0.7, 2.6, -0.4), so the crown leaves room around them.

TREE_PIECES = [(0, 2.9, 0.75), (0.7, 2.6, -0.4), (-0.7, 2.6, -0.4)]


def _trunk(p, height, r, color=C.BARK, roots=True):
    p.cyl(r, height, at=(0, 0, 0), seg=7, mat="Bark", color=color, r2=r * 0.75)
    if roots:
        for i in range(4):
            a = 2 * math.pi * i / 4 + 0.5
            p.poly([(math.cos(a) * r * 0.6, 0.0, math.sin(a) * r * 0.6),
                    (math.cos(a) * r * 1.7, 0.0, math.sin(a) * r * 1.7),
                    (math.cos(a) * r * 0.5, 0.35, math.sin(a) * r * 0.5),
                    (math.cos(a + 0.5) * r * 0.8, 0.0, math.sin(a + 0.5) * r * 0.8),
                    (math.cos(a - 0.5) * r * 0.8, 0.0, math.sin(a - 0.5) * r * 0.8)], mat="Bark", color=color)


def apple_tree():
    """Trunk and crown, 2.2 x 3.55 x 2.2: the crown (2.2 x 1.9 x 2.2 around 2.6 m up) is a
    cluster of leafy lumps with a few blossoms."""
    p = Prop("apple_tree")
    _trunk(p, 2.0, 0.225)
    # Two branches forking into the crown.
    _stem(p, (0, 1.5, 0), (0.45, 2.2, -0.1), r=0.09, mat="Bark", color=C.BARK)
    _stem(p, (0, 1.6, 0), (-0.4, 2.3, 0.15), r=0.08, mat="Bark", color=C.BARK)
    # Lumps sit between the apples' places so the apples stand out of the leaves.
    blobs = [((0, 2.75, 0), 0.7, C.LEAF), ((0.55, 2.4, 0.35), 0.56, C.LEAF_DARK),
             ((-0.55, 2.45, 0.4), 0.56, C.LEAF), ((0.0, 2.3, -0.55), 0.56, C.LEAF_LIGHT),
             ((-0.3, 3.1, -0.25), 0.5, C.LEAF_LIGHT), ((0.35, 3.05, 0.2), 0.5, C.LEAF)]
    for i, (c, r, col) in enumerate(blobs):
        name = {id(C.LEAF): "Leaf", id(C.LEAF_DARK): "LeafDark", id(C.LEAF_LIGHT): "LeafLight"}[id(col)]
        p.ball(r, at=c, sub=1, mat=name, color=col, scale=(1, 0.9, 1))
    for (x, y, z) in ((0.35, 3.3, -0.35), (-0.62, 2.95, 0.1), (0.75, 2.9, 0.25), (-0.2, 2.3, -0.95)):
        p.ball(0.07, at=(x, y, z), sub=0, mat="Blossom", color=C.WHITE)
    return p


def stump():
    """A cut stump with its rings showing, 0.6 x 0.4."""
    p = Prop("stump")
    _trunk(p, 0.38, 0.24, roots=True)
    p.cyl(0.175, 0.012, at=(0, 0.38, 0), seg=7, mat="Rings", color=C.WOOD_PALE)
    p.cyl(0.09, 0.016, at=(0, 0.38, 0), seg=7, mat="RingsDark", color=C.WOOD_LIGHT)
    return p


BUILDERS = {"bed": bed, "tomato_plant": tomato_plant, "corn_plant": corn_plant, "carrot_plant": carrot_plant,
            "pumpkin_plant": pumpkin_plant, "field_sick": field_sick, "apple_tree": apple_tree, "stump": stump}
