"""Decoration for a finished store and its border: fences, paths, trees, bushes, rocks, grass,
flowers, crates, barrels and lamps. No colliders come with them; they only dress the map."""

import math
import random

import prop_palette as C
from prop_kit import Prop, RX, RY, T


# Small ground dressing is drawn a size up so it still reads as flowers and grass from the
# play camera.
DECOR_SMALL = 1.4


def fence():
    """A 2 m white picket fence section, 2.0 x 0.95 x 0.16, along X: posts at both ends (x = +-1,
    so sections laid end to end share them) with two rails and pickets between. Sides nothing
    can see (bottoms, rail ends inside the posts) are left out: the border has many sections."""
    p = Prop("fence")
    for sx in (-1, 1):
        x = sx * 0.93
        p.prism([(x - 0.07, 0), (x + 0.07, 0), (x + 0.07, 0.88), (x, 0.95), (x - 0.07, 0.88)], -0.07, 0.07,
                 skip={0}, mat="Post", color=C.WOOD_PALE)
    for y in (0.25, 0.62):
        p.prism([(-0.9, y), (0.9, y), (0.9, y + 0.08), (-0.9, y + 0.08)], -0.075, -0.025, skip={0, 1, 3},
                 mat="Rail", color=C.WOOD_PALE)
    w, h = 0.12, 0.82
    for i in range(7):
        x = -0.72 + i * 0.24
        p.prism([(x - w / 2, 0), (x + w / 2, 0), (x + w / 2, h - 0.08), (x, h), (x - w / 2, h - 0.08)], -0.025,
                 0.025, skip={0}, mat="Fence", color=C.WHITE)
    return p


def fence_post():
    """A single fence post, 0.16 x 1.05 x 0.16, with a pointed cap."""
    p = Prop("fence_post")
    p.box((0.16, 0.92, 0.16), base=True, mat="Post", color=C.WOOD_PALE, bevel=0.02)
    p.poly([(-0.09, 0.9, -0.09), (0.09, 0.9, -0.09), (-0.09, 0.9, 0.09), (0.09, 0.9, 0.09), (0, 1.05, 0)],
           mat="Cap", color=C.WOOD_LIGHT)
    return p


def path_tile():
    """A 1 x 1 m paving tile of flat irregular stones on packed sand, 0.06 tall, to lay in rows."""
    p = Prop("path_tile")
    p.box((1.0, 0.025, 1.0), base=True, mat="Sand", color=[0.86, 0.78, 0.6, 1])
    rng = random.Random(21)
    for (x, z, r) in ((-0.26, -0.25, 0.2), (0.25, -0.27, 0.19), (-0.25, 0.25, 0.19), (0.26, 0.24, 0.2),
                      (0.0, 0.0, 0.1)):
        prof = [(r, 0.0), (r * 0.96, 0.03), (r * 0.8, 0.045), (0.0, 0.048)]
        p.lathe(prof, seg=7, at=(x, 0.012, z), mat="Stone" if r > 0.15 else "StoneLight",
                color=C.STONE_LIGHT if r > 0.15 else C.STONE, rot=rng.uniform(0, 50),
                wobble=lambda k, a: 0.9 + 0.1 * ((k * 7) % 3) / 2)
    return p


def tree_pine():
    """A pine, 2.3 x 4.7 x 2.3: brown trunk under three stacked dark-green tiers."""
    p = Prop("tree_pine")
    p.cyl(0.18, 1.1, seg=6, mat="Bark", color=C.BARK, r2=0.14)
    for i, (y, r, h) in enumerate(((0.75, 1.15, 1.7), (1.75, 0.9, 1.55), (2.75, 0.62, 1.95))):
        p.cyl(r, h, at=(0, y, 0), seg=7, r2=0.0, mat="Pine" if i % 2 == 0 else "PineLight",
              color=C.PINE if i % 2 == 0 else C.PINE_LIGHT, rot=i * 17)
    return p


def tree_round():
    """A round leafy tree, 2.8 x 4.1 x 2.8: trunk with a fork and a lumpy bright crown."""
    p = Prop("tree_round")
    p.cyl(0.22, 1.9, seg=7, mat="Bark", color=C.BARK, r2=0.16)
    p.rod((0, 1.4, 0), (0.45, 2.1, 0.15), 0.09, seg=5, mat="Bark", color=C.BARK)
    for (c, r, mat, col) in (((0, 2.85, 0), 1.05, "Leaf", [0.36, 0.74, 0.26, 1]),
                             ((0.65, 2.45, 0.3), 0.7, "LeafDark", [0.24, 0.6, 0.22, 1]),
                             ((-0.6, 2.5, -0.25), 0.72, "LeafLight", [0.5, 0.82, 0.3, 1]),
                             ((0.1, 3.4, -0.35), 0.62, "LeafLight", [0.5, 0.82, 0.3, 1])):
        p.ball(r, at=c, sub=1, mat=mat, color=col, scale=(1, 0.88, 1))
    return p


def bush():
    """A round bush, 1.3 x 0.85 x 1.1: three leafy lumps with a few pink berries."""
    p = Prop("bush")
    for (c, r, mat, col) in (((0, 0.39, 0), 0.48, "Leaf", [0.3, 0.66, 0.24, 1]),
                             ((0.4, 0.26, 0.1), 0.34, "LeafLight", [0.46, 0.78, 0.3, 1]),
                             ((-0.38, 0.28, -0.05), 0.36, "LeafDark", [0.22, 0.55, 0.2, 1])):
        p.ball(r, at=c, sub=1, mat=mat, color=col, scale=(1, 0.9, 1))
    for (x, y, z) in ((0.2, 0.72, -0.3), (-0.3, 0.55, -0.3), (0.5, 0.45, -0.2), (-0.1, 0.82, 0.1)):
        p.ball(0.05, at=(x, y, z), sub=0, mat="Berry", color=C.PINK)
    return p


def rock():
    """A pair of grey boulders, 1.0 x 0.55 x 0.75, faceted."""
    p = Prop("rock")
    rng = random.Random(8)

    def boulder(cx, cz, sx, sy, sz, mat, col):
        pts = []
        for i in range(14):
            a = rng.uniform(0, 2 * math.pi)
            e = rng.uniform(0.0, 1.0)
            rr = math.sqrt(1 - e * e)
            pts.append((cx + math.cos(a) * rr * sx, e * sy, cz + math.sin(a) * rr * sz))
        for i in range(6):
            a = 2 * math.pi * i / 6 + rng.uniform(-0.3, 0.3)
            pts.append((cx + math.cos(a) * sx, 0.0, cz + math.sin(a) * sz))
        p.poly(pts, mat=mat, color=col)

    boulder(0.0, 0.0, 0.36, 0.55, 0.32, "Rock", C.STONE)
    boulder(0.32, 0.18, 0.2, 0.3, 0.18, "RockLight", C.STONE_LIGHT)
    return p


def grass_tuft():
    """A tuft of grass blades, 0.3 x 0.42 x 0.4, to scatter on the lawn."""
    p = Prop("grass_tuft")
    rng = random.Random(4)
    for i in range(7):
        a = 2 * math.pi * i / 7 + rng.uniform(-0.3, 0.3)
        lean = rng.uniform(0.08, 0.17)
        tip = (math.cos(a) * lean, rng.uniform(0.22, 0.32), math.sin(a) * lean)
        p.leaf((math.cos(a) * 0.03, 0.0, math.sin(a) * 0.03), tip, 0.06,
               up=(math.cos(a + 1.57), 0.0, math.sin(a + 1.57)), thick=0.012, mat="Grass" if i % 2 else "GrassLight",
               color=[0.36, 0.66, 0.24, 1] if i % 2 else [0.52, 0.8, 0.3, 1])
    p.scale_all(DECOR_SMALL, DECOR_SMALL, DECOR_SMALL)
    return p


def flower():
    """A clump of three flowers (pink, white, yellow) in leaves, 0.57 x 0.62 x 0.52."""
    p = Prop("flower")
    for (x, z, h, mat, col) in ((0.0, 0.0, 0.4, "PetalPink", C.PINK), (0.14, 0.1, 0.3, "PetalWhite", C.WHITE),
                                (-0.13, 0.08, 0.33, "PetalYellow", C.YELLOW)):
        p.rod((x, 0, z), (x, h, z), 0.012, seg=4, mat="Stem", color=C.LEAF_DARK)
        for i in range(5):
            a = 2 * math.pi * i / 5
            p.leaf((x, h, z), (x + math.cos(a) * 0.08, h + 0.02, z + math.sin(a) * 0.08), 0.06, thick=0.01,
                   mat=mat, color=col)
        p.ball(0.025, at=(x, h + 0.015, z), sub=0, mat="Centre", color=C.GOLD_DEEP)
    for i in range(4):
        a = 2 * math.pi * i / 4 + 0.4
        p.leaf((0, 0.01, 0), (math.cos(a) * 0.2, 0.08, math.sin(a) * 0.2), 0.07, thick=0.01, mat="Leaf",
               color=C.LEAF)
    p.scale_all(DECOR_SMALL, DECOR_SMALL, DECOR_SMALL)
    return p


def crate():
    """A wooden crate, 0.6 x 0.6 x 0.6: light boards in a darker frame."""
    p = Prop("crate")
    s = 0.6
    p.box((s - 0.04, s - 0.04, s - 0.04), at=(0, 0.02, 0), base=True, mat="Board", color=C.WOOD_LIGHT)
    e = 0.07
    for a in (-1, 1):
        for b in (-1, 1):
            p.box((s, e, e), at=(0, (s - e) / 2 + a * (s - e) / 2, b * (s - e) / 2), base=True, mat="Frame",
                  color=C.WOOD)
            p.box((e, s, e), at=(a * (s - e) / 2, 0, b * (s - e) / 2), base=True, mat="Frame", color=C.WOOD)
            p.box((e, e, s), at=(a * (s - e) / 2, (s - e) / 2 + b * (s - e) / 2, 0), base=True, mat="Frame",
                  color=C.WOOD)
    # A diagonal brace on the two faces the camera sees most (south, -Z and west, -X).
    p.box((0.07, 0.66, 0.03), at=(0, 0.3, -0.3), mat="Frame", color=C.WOOD,
          M=T(0, 0.3, -0.3) @ _rz(45) @ T(0, -0.3, 0.3))
    p.box((0.03, 0.66, 0.07), at=(-0.3, 0.3, 0), mat="Frame", color=C.WOOD,
          M=T(-0.3, 0.3, 0) @ _rx(45) @ T(0.3, -0.3, 0))
    return p


def _rz(d):
    from prop_kit import RZ
    return RZ(d)


def _rx(d):
    from prop_kit import RX
    return RX(d)


def barrel():
    """A wooden barrel, 0.6 x 0.8 x 0.6, bulging staves with dark iron hoops."""
    p = Prop("barrel")
    prof = [(0.0, 0.0), (0.25, 0.0), (0.29, 0.2), (0.3, 0.4), (0.29, 0.6), (0.25, 0.8), (0.0, 0.8)]
    p.lathe(prof, seg=10, mat="Staves", color=C.WOOD_LIGHT)
    for (y, r) in ((0.1, 0.282), (0.64, 0.283)):
        p.lathe([(r, y), (r, y + 0.07)], seg=10, mat="Hoop", color=C.DARK)
    p.cyl(0.22, 0.015, at=(0, 0.8, 0), seg=10, mat="Lid", color=C.WOOD)
    return p


def lamp():
    """A street lamp, 0.5 x 2.75 x 0.5: dark green post on a stone foot, a lantern with warm
    glass on top."""
    p = Prop("lamp")
    green = [0.16, 0.34, 0.26, 1]
    p.cyl(0.2, 0.15, seg=8, mat="Foot", color=C.STONE)
    p.cyl(0.065, 2.2, at=(0, 0.15, 0), seg=6, mat="Post", color=green, r2=0.05)
    p.cyl(0.14, 0.06, at=(0, 2.3, 0), seg=6, mat="Post", color=green)
    p.cyl(0.13, 0.3, at=(0, 2.35, 0), seg=6, mat="Glass", color=C.LAMP_GLOW, r2=0.17)
    p.cyl(0.25, 0.08, at=(0, 2.62, 0), seg=6, mat="Post", color=green, r2=0.1)
    p.cyl(0.05, 0.06, at=(0, 2.69, 0), seg=6, mat="Post", color=green)
    return p


def store_gate():
    """The store's gate over the road in, 11.6 x 4.25 x 4.8: a striped market roof on four posts,
    open to the front (+Z, the store) and closed at the back by a plank wall with shut double
    doors, a sign on the ridge. Customers come in and go out under it, so its roof hides
    where they appear and leave; nothing collides with it."""
    p = Prop("store_gate")
    hw, hd, eave, ridge = 5.8, 2.4, 2.7, 3.5
    red, cream, post = C.RED, C.CREAM, C.WOOD
    # Posts only at the corners: customers walk in and out anywhere along the open front.
    for x in (-5.5, 5.5):
        for z in (-2.1, 2.1):
            p.box((0.3, eave, 0.3), at=(x, 0, z), base=True, mat="Post", color=post, bevel=0.03)
    p.box((11.3, 0.3, 0.24), at=(0, eave - 0.3, 2.1), base=True, mat="Post", color=post)
    # A plank wall across the back with the doors in its middle; the camera sees it from
    # the south, so it faces -Z.
    p.box((11.0, eave, 0.16), at=(0, 0, -2.1), base=True, mat="Wall", color=C.WOOD_LIGHT)
    for x in (-4.6, -3.2, 3.2, 4.6):
        p.box((0.06, eave - 0.1, 0.04), at=(x, 0.05, -2.2), base=True, mat="Post", color=post)
    p.box((3.6, 2.45, 0.1), at=(0, 0, -2.22), base=True, mat="Trim", color=C.WHITE)
    for sx in (-1, 1):
        p.box((1.6, 2.3, 0.08), at=(sx * 0.82, 0, -2.28), base=True, mat="Door", color=C.WOOD_DARK)
        p.box((0.1, 0.1, 0.06), at=(sx * 0.15, 1.15, -2.34), mat="Trim", color=C.WHITE)
    # The roof: a gable along x in red and cream bands, its ends closed.
    n = 8
    for i in range(n):
        x0, x1 = -hw + 2 * hw * i / n, -hw + 2 * hw * (i + 1) / n
        p.poly([(x, y, z) for x in (x0, x1) for (y, z) in ((eave, -hd), (eave, hd), (ridge, 0.0))],
               mat="Roof" if i % 2 == 0 else "RoofStripe", color=red if i % 2 == 0 else cream)
    # A scalloped valance along the back eave, in the bands' colours.
    for i in range(2 * n):
        x0, x1 = -hw + hw * i / n, -hw + hw * (i + 1) / n
        xm = (x0 + x1) / 2
        p.poly([(x0, eave, -hd - 0.02), (x1, eave, -hd - 0.02), (xm, eave - 0.28, -hd - 0.02),
                (x0, eave, -hd + 0.03), (x1, eave, -hd + 0.03), (xm, eave - 0.28, -hd + 0.03)],
               mat="Roof" if (i // 2) % 2 == 0 else "RoofStripe", color=red if (i // 2) % 2 == 0 else cream)
    # The sign on the ridge, leaning back toward the camera above the south.
    lean = T(0, ridge - 0.05, 0.0) @ RX(50)
    p.box((4.2, 1.1, 0.12), at=(0, 0.62, 0), M=lean, mat="SignFrame", color=[0.16, 0.45, 0.24, 1])
    p.box((3.9, 0.86, 0.14), at=(0, 0.62, 0), M=lean, mat="Sign", color=cream)
    for x in (-1.6, 1.6):
        p.box((0.12, 0.7, 0.12), at=(x, -0.05, 0.1), M=lean, mat="Post", color=post)
    p.glyph("MARKET", 0.62, depth=0.03, M=lean @ T(0, 0.62, -0.085) @ RX(-90), mat="SignText",
            color=[0.16, 0.45, 0.24, 1])
    return p


def parking_sign():
    """The sprayer's parking sign, 0.6 x 1.4 x 0.4: a white P on a blue board on a post,
    leaning back toward the play camera, for the spot the sprayer cart goes back to."""
    p = Prop("parking_sign")
    lean = RX(12)
    p.box((0.09, 1.1, 0.09), M=lean, base=True, mat="Post", color=C.METAL)
    board = lean @ T(0, 1.12, 0) @ RX(12)
    p.box((0.6, 0.6, 0.06), at=(0, 0, 0), M=board, mat="Rim", color=C.WHITE, bevel=0.02)
    p.box((0.52, 0.52, 0.07), at=(0, 0, 0), M=board, mat="Board", color=[0.15, 0.42, 0.85, 1])
    p.glyph("P", 0.42, depth=0.02, M=board @ T(0, -0.01, -0.045) @ RX(-90), mat="Letter", color=C.WHITE)
    return p


def shore():
    """A 4 m stretch of beach for the sea's edge, 2.0 x 0.6 x 4.0: sand sloping from the lawn
    (y 0 at x +1) down under the water (y -0.55 at x -1, the sea side, west), with pebbles;
    x as the content places it (the file's x is flipped). Lay sections end to end along z."""
    p = Prop("shore")
    sand, wet = [0.93, 0.85, 0.62, 1], [0.80, 0.70, 0.50, 1]
    L = 4.0
    p.poly([(1.0, 0.0, -L / 2), (1.0, 0.0, L / 2), (1.0, -0.55, -L / 2), (1.0, -0.55, L / 2),
            (-0.1, -0.12, -L / 2), (-0.1, -0.12, L / 2), (-0.1, -0.55, -L / 2), (-0.1, -0.55, L / 2)],
           mat="Sand", color=sand)
    p.poly([(-0.1, -0.12, -L / 2), (-0.1, -0.12, L / 2), (-1.0, -0.5, -L / 2), (-1.0, -0.5, L / 2),
            (-0.1, -0.55, -L / 2), (-0.1, -0.55, L / 2), (-1.0, -0.55, -L / 2), (-1.0, -0.55, L / 2)],
           mat="WetSand", color=wet)
    rng = random.Random(17)
    for i in range(5):
        x, z = rng.uniform(-0.3, 0.8), rng.uniform(-1.7, 1.7)
        y = -0.12 * (1 - x) / 1.1 if x > -0.1 else -0.12
        r = rng.uniform(0.08, 0.16)
        p.ball(r, at=(x, y, z), sub=1, mat="Pebble", color=C.STONE_LIGHT if i % 2 else C.STONE,
               scale=(1.2, 0.6, 1.0))
    p.flip_x()
    return p


BUILDERS = {"fence": fence, "fence_post": fence_post, "path_tile": path_tile, "tree_pine": tree_pine,
            "tree_round": tree_round, "bush": bush, "rock": rock, "grass_tuft": grass_tuft, "flower": flower,
            "crate": crate, "barrel": barrel, "lamp": lamp, "shore": shore,
            "store_gate": store_gate, "parking_sign": parking_sign}
