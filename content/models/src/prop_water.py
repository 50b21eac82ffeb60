"""Water: the sea west of the store, in the flat-shaded low-poly manner (bands of depth,
lighter near the beach, a foam line at the shore, gentle facets for waves)."""

import math
import random

from prop_kit import Prop

# The sea's frame (the content's; flipped in x for the file): x 0 is the lawn's edge (the `shore` sections' high side), y 0 the water
# level, z 0 the store's middle. It reaches as far as the land does (build_store.py's world).
WEST, EAST = -148.0, -1.2        # EAST runs a little under the beach's sand, so no gap shows
SOUTH, NORTH = -150.0, 170.0
SHORE = -1.62                     # where the water meets the beach's slope
# Fine facets where a camera can see them (the store's west side, the ship's lane); larger
# flat cells beyond, sharing the fine grid's edge vertices so no crack opens between them.
NEAR_WEST, NEAR_SOUTH, NEAR_NORTH = -46.0, -60.0, 75.0
CELL = 3.0

SHALLOW = [0.36, 0.80, 0.86, 1]
MID = [0.20, 0.62, 0.86, 1]
DEEP = [0.13, 0.44, 0.80, 1]
CREST = [0.70, 0.88, 0.98, 1]
FOAM = [0.95, 0.98, 1.00, 1]


def _steps(a, b, step):
    n = max(1, round((b - a) / step))
    return [a + (b - a) * i / n for i in range(n + 1)]


def _up(p, pts, mat, color):
    """One face through game-space points (+Y up), wound to face up."""
    a, b, c = pts[0], pts[1], pts[2]
    if (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]) < 0:
        pts = list(reversed(pts))
    p.faces(pts, [range(len(pts))], mat=mat, color=color)


def _band(rng_z, d):
    """The colour of the water d metres out from the beach; the band edges wander along z."""
    wander = 0.8 * math.sin(rng_z * 0.21) + 0.5 * math.sin(rng_z * 0.53 + 1.3)
    if d < 3.2 + wander:
        return "Shallow", SHALLOW
    if d < 10.0 + 1.6 * wander:
        return "Mid", MID
    return "Deep", DEEP


def sea():
    """The sea, 146.8 x 0.4 x 320 (lawn edge to the world's west edge; in its own frame: x 0
    the lawn's edge, y 0 the water level, z 0 the store's middle; x is flipped in the file, see
    Prop.flip_x). Shallow, middle and deep
    bands of blue outward from the beach, a foam line where it meets the sand, and faceted
    swell near the store; flat far out, where no play camera looks."""
    p = Prop("sea")
    rng = random.Random(23)
    xs = [WEST, -110.0, -78.0] + _steps(NEAR_WEST, SHORE - 0.9, CELL) + [EAST]
    zs = [SOUTH, -110.0, -80.0] + _steps(NEAR_SOUTH, NEAR_NORTH, CELL) + [100.0, 135.0, NORTH]
    near_x = [i for i, x in enumerate(xs) if NEAR_WEST < x < SHORE - 0.9]
    near_z = [j for j, z in enumerate(zs) if NEAR_SOUTH < z < NEAR_NORTH]
    h = {}
    for i, x in enumerate(xs):
        for j, z in enumerate(zs):
            y, dx, dz = 0.0, 0.0, 0.0
            if i in near_x and j in near_z:
                out = min(1.0, max(0.0, (SHORE - x - 3.0) / 8.0))  # calm by the beach, a swell further out
                y = out * (0.09 * math.sin(z * 0.7 + x * 0.25) + rng.uniform(-0.09, 0.09))
                dx, dz = rng.uniform(-0.6, 0.6), rng.uniform(-0.6, 0.6)
            h[i, j] = (x + dx, y, z + dz)
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            a, b, c, d = h[i, j], h[i + 1, j], h[i + 1, j + 1], h[i, j + 1]
            # Alternate the diagonal so the facets do not line up in stripes.
            tris = [(a, b, c), (a, c, d)] if (i + j) % 2 else [(a, b, d), (b, c, d)]
            for t in tris:
                cx = sum(q[0] for q in t) / 3
                cz = sum(q[2] for q in t) / 3
                _up(p, t, *_band(cz, SHORE - cx))
    # Crests: a few pale slivers over the swell, above its highest facets.
    for _ in range(70):
        x, z = rng.uniform(NEAR_WEST + 2, SHORE - 8), rng.uniform(NEAR_SOUTH + 2, NEAR_NORTH - 2)
        ln = rng.uniform(1.0, 2.0)
        _up(p, [(x, 0.2, z), (x + 0.1, 0.2, z + ln), (x - 0.18, 0.2, z + ln * 0.45)], "Crest", CREST)
    # The foam line: a zigzag strip over the water, its beach side under the sand.
    zf = _steps(SOUTH, NEAR_SOUTH, 8.0)[:-1] + _steps(NEAR_SOUTH, NEAR_NORTH, 2.0) + _steps(NEAR_NORTH, NORTH, 8.0)[1:]
    for k in range(len(zf) - 1):
        z0, z1 = zf[k], zf[k + 1]
        o0 = SHORE - 0.45 - 0.18 * math.sin(z0 * 1.7)
        o1 = SHORE - 0.45 - 0.18 * math.sin(z1 * 1.7)
        _up(p, [(EAST, 0.02, z0), (EAST, 0.02, z1), (o1, 0.02, z1), (o0, 0.02, z0)], "Foam", FOAM)
    # Broken foam a little way out, near the store only.
    for z in _steps(NEAR_SOUTH, NEAR_NORTH, 3.4):
        if rng.random() < 0.35:
            continue
        x = SHORE - 1.5 - rng.uniform(0, 0.5)
        ln = rng.uniform(0.9, 1.8)
        _up(p, [(x, 0.03, z), (x, 0.03, z + ln), (x - 0.22, 0.03, z + ln * 0.6)], "Foam", FOAM)
    p.flip_x()
    return p


# The pond: an ellipse of water on the lawn (the ground cannot be dug into, so it is laid on
# top, a few centimetres up), in the sea's colours and manner.
POND_RX, POND_RZ = 8.0, 5.0      # the water's half axes
POND_BANK = 1.25                 # how far the sand reaches past the water, metres
POND_WATER = 0.04                # the water's surface over the lawn
POND_SEG = 40


def _ring(k, scale, y, rng=None, jitter=0.0, out=0.0):
    """Point k of POND_SEG round the pond's ellipse, scaled and pushed `out` metres."""
    a = 2 * math.pi * k / POND_SEG
    wob = 1 + 0.035 * math.cos(4 * a) + 0.02 * math.cos(6 * a)  # even: the footprint stays centred
    j = rng.uniform(-jitter, jitter) if rng else 0.0
    return ((POND_RX * scale * wob + out + j) * math.cos(a), y, (POND_RZ * scale * wob + out + j) * math.sin(a))


def pond():
    """A pond, 19.4 x 0.76 x 12.7 (16 x 10 m of water and the sand bank round it):
    a sand bank rising a little to the water's edge, a foam rim, shallow, middle and deep
    bands inward like the sea's, a few lily pads, reeds and stones. Origin at its centre on
    the lawn (y 0)."""
    p = Prop("pond")
    rng = random.Random(31)
    sand, wet = [0.93, 0.85, 0.62, 1], [0.80, 0.70, 0.50, 1]
    # Rings from the bank's foot inward: (scale of the water's ellipse, metres out, height).
    bank = [(1.0, POND_BANK, 0.0, "Sand", sand), (1.0, 0.45, 0.05, "WetSand", wet), (1.0, 0.0, 0.06, None, None)]
    for (s0, o0, y0, mat, col), (s1, o1, y1, _, _) in zip(bank, bank[1:]):
        for k in range(POND_SEG):
            a0, a1 = _ring(k, s0, y0, out=o0), _ring(k + 1, s0, y0, out=o0)
            b0, b1 = _ring(k, s1, y1, out=o1), _ring(k + 1, s1, y1, out=o1)
            _up(p, [a0, a1, b1], mat, col)
            _up(p, [a0, b1, b0], mat, col)
    # Water: rings inward, each face coloured by how far in it lies; the facets tilt a little.
    rings = [1.0, 0.86, 0.7, 0.52, 0.3]
    pts = {}
    for i, s in enumerate(rings):
        for k in range(POND_SEG):
            x, _, z = _ring(k, s, 0, rng, jitter=0.0 if i == 0 else 0.18)
            pts[i, k] = (x, POND_WATER + (rng.uniform(-0.012, 0.012) if i else 0.0), z)
    bands = [("Shallow", SHALLOW), ("Shallow", SHALLOW), ("Mid", MID), ("Mid", MID)]
    for i in range(len(rings) - 1):
        mat, col = bands[i]
        for k in range(POND_SEG):
            a0, a1 = pts[i, k], pts[i, (k + 1) % POND_SEG]
            b0, b1 = pts[i + 1, k], pts[i + 1, (k + 1) % POND_SEG]
            tris = [(a0, a1, b1), (a0, b1, b0)] if k % 2 else [(a0, a1, b0), (a1, b1, b0)]
            for t in tris:
                _up(p, list(t), mat, col)
    centre = (0.0, POND_WATER, 0.0)
    for k in range(POND_SEG):
        _up(p, [pts[len(rings) - 1, k], pts[len(rings) - 1, (k + 1) % POND_SEG], centre], "Deep", DEEP)
    # The foam rim where the water meets the sand, wavering in width.
    for k in range(POND_SEG):
        w0 = 0.22 + 0.1 * math.sin(k * 1.7)
        w1 = 0.22 + 0.1 * math.sin((k + 1) * 1.7)
        a0, a1 = _ring(k, 1.0, POND_WATER + 0.022, out=0.05), _ring(k + 1, 1.0, POND_WATER + 0.022, out=0.05)
        b0, b1 = _ring(k, 1.0, POND_WATER + 0.022, out=-w0), _ring(k + 1, 1.0, POND_WATER + 0.022, out=-w1)
        _up(p, [a0, a1, b1, b0], "Foam", FOAM)
    # Lily pads on the water and a pale ripple or two.
    for (x, z, r) in ((-4.2, 1.6, 0.42), (-3.5, 2.3, 0.3), (-4.9, 2.4, 0.26), (3.8, -2.1, 0.38), (4.6, -1.4, 0.28)):
        notch = rng.uniform(0, 2 * math.pi)
        ring = [(x + r * math.cos(notch + 0.5 + 5.4 * j / 7), POND_WATER + 0.03,
                 z + r * math.sin(notch + 0.5 + 5.4 * j / 7)) for j in range(8)]
        _up(p, [(x, POND_WATER + 0.03, z)] + ring, "Lily", [0.30, 0.62, 0.26, 1])
    p.ball(0.09, at=(-3.6, POND_WATER + 0.07, 2.2), sub=1, mat="Blossom", color=[1.0, 0.62, 0.78, 1],
           scale=(1, 0.6, 1))
    for (x, z, ln) in ((1.2, 1.5, 1.6), (-1.8, -1.7, 1.2)):
        _up(p, [(x, POND_WATER + 0.025, z), (x + ln, POND_WATER + 0.025, z + 0.08),
                (x + ln * 0.45, POND_WATER + 0.025, z + 0.2)], "Crest", CREST)
    # Reeds in clumps at the water's edge, and stones on the bank.
    for a_deg in (150, 165, 200, 20, 330):
        a = math.radians(a_deg)
        cx, cz = POND_RX * 0.97 * math.cos(a), POND_RZ * 0.97 * math.sin(a)
        for j in range(5):
            x, z = cx + rng.uniform(-0.35, 0.35), cz + rng.uniform(-0.3, 0.3)
            h = rng.uniform(0.45, 0.7)
            p.cyl(0.035, h, at=(x, POND_WATER, z), seg=4, r2=0.0, mat="Reed", color=[0.35, 0.58, 0.22, 1])
            if j % 2 == 0:
                p.cyl(0.05, 0.14, at=(x, POND_WATER + h * 0.72, z), seg=5, mat="Cattail",
                      color=[0.45, 0.30, 0.16, 1])
    for a_deg in (60, 110, 250, 290):
        a = math.radians(a_deg)
        x, z = (POND_RX + 0.8) * math.cos(a), (POND_RZ + 0.8) * math.sin(a)
        r = rng.uniform(0.18, 0.28)
        p.ball(r, at=(x, r * 0.6 * 0.7, z), sub=1, mat="Stone", color=[0.62, 0.62, 0.60, 1], scale=(1.3, 0.6, 1.0))
    return p


BUILDERS = {"sea": sea, "pond": pond}
