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


BUILDERS = {"sea": sea}
