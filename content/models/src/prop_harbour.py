"""The harbour: the merchant ship, the pier and the dock's delivery pad."""

import math

import prop_palette as C
from prop_kit import Prop

HULL_BOTTOM = -0.4
DECK = 1.0


def _outline(y):
    """Hull outline at height y (bow towards -X, as the game sails the ship)."""
    t = (y - HULL_BOTTOM) / (DECK - HULL_BOTTOM)
    w = 0.95 + 0.55 * t
    bow = -3.3 - 0.7 * t
    stern = 3.6 + 0.4 * t
    return [(bow, y, 0.0), (bow + 1.3, y, w * 0.86), (bow + 1.3, y, -w * 0.86), (-0.5, y, w), (-0.5, y, -w),
            (stern - 0.6, y, w * 0.97), (stern - 0.6, y, -w * 0.97), (stern, y, w * 0.8), (stern, y, -w * 0.8)]


def _band(p, y0, y1, mat, color, inset=0.0):
    pts = [(x * (1 - inset * 0.01), y, z * (1 - inset)) for (x, y, z) in _outline(y0) + _outline(y1)]
    p.poly(pts, mat=mat, color=color)


def merchant_ship():
    """The merchant ship, 9.2 x 6.7 x 3.1, in the content's frame: hull 8 x 1.4 x 3 from 0.4 m
    below the waterline to its deck at 1.0 m, the bow to -X (the way the game sails it; x flipped in the file),
    mast at x 0.5 with its sail across the ship, a cabin at the stern. The deck stays clear
    where the two deck zones stack their cargo (x -1.8..-0.6 and 1.0..2.2, z -0.6..0.6)."""
    p = Prop("merchant_ship")
    hull_red, hull_blue = [0.85, 0.22, 0.18, 1], [0.16, 0.40, 0.78, 1]
    _band(p, HULL_BOTTOM, 0.05, "HullBottom", hull_red)
    _band(p, 0.05, 0.72, "Hull", hull_blue)
    _band(p, 0.72, 0.86, "HullStripe", C.WHITE)
    _band(p, 0.86, DECK, "Hull", hull_blue)
    # Deck planks, a little inside the hull top.
    _band(p, DECK, DECK + 0.05, "Deck", C.WOOD_PALE, inset=0.06)
    # Rails: posts on the outline and a top rail joining them.
    ring = _outline(DECK)
    order = [0, 1, 3, 5, 7, 8, 6, 4, 2, 0]
    for i in range(len(order) - 1):
        a, b = ring[order[i]], ring[order[i + 1]]
        a = (a[0] * 0.985, DECK + 0.05, a[2] * 0.96)
        b = (b[0] * 0.985, DECK + 0.05, b[2] * 0.96)
        p.rod((a[0], a[1] + 0.3, a[2]), (b[0], b[1] + 0.3, b[2]), 0.05, seg=4, mat="Rail", color=C.WOOD_LIGHT)
        p.rod(a, (a[0], a[1] + 0.3, a[2]), 0.05, seg=4, mat="Rail", color=C.WOOD_LIGHT)
    # Bowsprit.
    p.rod((-3.6, DECK + 0.1, 0), (-4.95, DECK + 0.55, 0), 0.08, seg=5, mat="Spar", color=C.WOOD)
    # Mast, yard and boom, sail with a stripe, pennant.
    mx = 0.5
    p.rod((mx, DECK, 0), (mx, 6.0, 0), 0.125, seg=7, mat="Spar", color=C.WOOD, r2=0.09)
    p.rod((mx + 0.12, 5.35, -1.35), (mx + 0.12, 5.35, 1.35), 0.06, seg=5, mat="Spar", color=C.WOOD)
    p.rod((mx + 0.12, 2.25, -1.3), (mx + 0.12, 2.25, 1.3), 0.06, seg=5, mat="Spar", color=C.WOOD)
    sail = [(mx + 0.08, 5.3, -1.25), (mx + 0.08, 5.3, 1.25), (mx + 0.08, 2.3, -1.2), (mx + 0.08, 2.3, 1.2),
            (mx + 0.7, 3.8, -1.1), (mx + 0.7, 3.8, 1.1), (mx + 0.16, 5.3, 0), (mx + 0.16, 2.3, 0)]
    p.poly(sail, mat="Sail", color=C.CREAM)
    stripe = [(mx + 0.56, 3.55, -1.14), (mx + 0.56, 3.55, 1.14), (mx + 0.56, 4.05, -1.14),
              (mx + 0.56, 4.05, 1.14), (mx + 0.76, 3.8, 0), (mx + 0.5, 3.8, 0)]
    p.poly(stripe, mat="SailStripe", color=hull_red)
    # A jib from the masthead to the bowsprit: it lies along the ship, so the play camera sees
    # it full on while the ship is docked (the main sail is then edge on). Its foot stays above
    # the bow deck zone's cargo.
    head, tack, clew = (mx - 0.1, 5.45), (-4.8, 1.62), (-0.85, 2.35)
    p.poly([(x, y, dz) for (x, y) in (head, tack, clew) for dz in (-0.025, 0.025)] +
           [((head[0] + tack[0] + clew[0]) / 3 - 0.05, (head[1] + tack[1] + clew[1]) / 3, 0.12)],
           mat="Sail", color=C.CREAM)
    p.rod((mx, 5.6, 0), (-4.95, 1.55, 0), 0.02, seg=4, mat="Rope", color=C.WOOD_DARK)
    p.poly([(mx, 6.0, 0.03), (mx, 5.7, 0.03), (mx + 0.8, 5.87, 0.03), (mx, 6.0, -0.03), (mx, 5.7, -0.03)],
           mat="Flag", color=C.YELLOW)
    # Stern cabin: white walls, red roof, a door to the bow and round windows on each side.
    cx = 3.1
    p.box((1.2, 0.95, 2.0), at=(cx, DECK + 0.05, 0), base=True, mat="Cabin", color=C.WHITE, bevel=0.03)
    p.poly([(cx - 0.72, DECK + 1.0, 1.12), (cx - 0.72, DECK + 1.0, -1.12), (cx + 0.72, DECK + 1.0, 1.12),
            (cx + 0.72, DECK + 1.0, -1.12), (cx - 0.72, DECK + 1.35, 0.0), (cx + 0.72, DECK + 1.35, 0.0)],
           mat="Roof", color=hull_red)
    p.box((0.04, 0.65, 0.5), at=(cx - 0.61, DECK + 0.05, 0), base=True, mat="Door", color=C.WOOD_DARK)
    for sz in (-1, 1):
        for dx in (-0.3, 0.3):
            p.cyl(0.12, 0.04, seg=8, at=(0, 0, 0), mat="Window", color=C.GLASS,
                  M=_face_z(cx + dx, DECK + 0.6, sz * 1.0, sz))
    # Cargo lashed at the bow: two crates and a barrel, out of the deck zones.
    p.box((0.5, 0.45, 0.5), at=(-2.55, DECK + 0.05, 0.55), base=True, mat="Crate", color=C.WOOD_LIGHT, bevel=0.02)
    p.box((0.45, 0.4, 0.45), at=(-2.6, DECK + 0.05, -0.5), base=True, mat="Crate", color=C.WOOD_LIGHT, bevel=0.02)
    p.cyl(0.2, 0.5, at=(2.2, DECK + 0.05, 1.0), seg=8, mat="Barrel", color=C.WOOD)
    p.flip_x()  # built in the content's frame: the game sails the hull along its -x
    return p


def _face_z(x, y, z, sgn):
    """Matrix standing a cylinder out of a wall facing +-Z."""
    from prop_kit import RX, T
    return T(x, y, z) @ RX(90 * sgn)


def pier():
    """The pier, 6 x 1.55 x 12 (the content's 6 x 0.1 x 12 walkway, its west third over the
    beach to the berth): planks across on two beams, posts down into the water and bollards
    along the edges. Origin at the centre of the walkway's underside (y 0); its top is at
    0.1 m, the posts reach 1.2 m down."""
    p = Prop("pier")
    W, L = 6.0, 12.0
    n = 24
    step = L / n
    for i in range(n):
        z = -L / 2 + step * (i + 0.5)
        col = C.WOOD_LIGHT if i % 3 else C.WOOD_PALE
        p.box((W, 0.08, step - 0.05), at=(0, 0.02, z), base=True, mat="Plank" if i % 3 else "PlankPale",
              color=col)
    for sx in (-1, 1):
        p.box((0.16, 0.16, L), at=(sx * (W / 2 - 0.3), -0.14, 0), base=True, mat="Beam", color=C.WOOD_DARK)
        for k in range(7):
            z = -L / 2 + 0.15 + k * (L - 0.3) / 6
            p.cyl(0.12, 1.45, at=(sx * (W / 2 - 0.05), -1.2, z), seg=6, mat="Post", color=C.WOOD)
            p.cyl(0.13, 0.06, at=(sx * (W / 2 - 0.05), 0.25, z), seg=6, mat="PostTop", color=C.WOOD_PALE)
    return p


def dock():
    """The dock's delivery pad, 2.2 x 0.12 x 2.2 (the content's pad on the pier): a white rim
    round a `Base` top (the pad's colour) with a white anchor, its ring to the north (+Z)."""
    p = Prop("dock")
    p.box((2.2, 0.06, 2.2), mat="Rim", color=C.WHITE, base=True, bevel=0.03)
    p.box((1.9, 0.02, 1.9), at=(0, 0.05, 0), mat="Base", color=[0.3, 0.8, 0.9, 1], base=True)
    y = 0.1
    r = 0.045
    ink = dict(mat="Anchor", color=C.WHITE)
    p.rod((0, y, -0.55), (0, y, 0.45), r, seg=5, **ink)
    p.rod((-0.32, y, 0.25), (0.32, y, 0.25), r, seg=5, **ink)
    ring = [(math.sin(2 * math.pi * k / 8) * 0.13, y, 0.6 + math.cos(2 * math.pi * k / 8) * 0.13) for k in range(8)]
    for k in range(8):
        p.rod(ring[k], ring[(k + 1) % 8], r * 0.8, seg=4, **ink)
    arc = [(math.sin(a) * 0.55, y, -0.05 - math.cos(a) * 0.5) for a in
           [math.radians(d) for d in (-80, -50, -25, 0, 25, 50, 80)]]
    for k in range(len(arc) - 1):
        p.rod(arc[k], arc[k + 1], r, seg=5, **ink)
    for sx in (-1, 1):
        tip = arc[0] if sx < 0 else arc[-1]
        p.poly([(tip[0], y + 0.04, tip[2]), (tip[0] - sx * 0.04, y, tip[2] + 0.2),
                (tip[0] + sx * 0.14, y, tip[2] + 0.05), (tip[0], y - 0.03, tip[2])], **ink)
    return p


BUILDERS = {"merchant_ship": merchant_ship, "pier": pier, "dock": dock}
