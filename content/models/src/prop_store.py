"""The store's stations: shelves, registers, money, unlock tiles, upgrade zones, the compost bin
and the sprayer cart. Origin at the centre bottom unless noted; sizes follow the content's
primitives for the same objects."""

import math

import prop_palette as C
from prop_kit import Prop, RX, RY, T


def _crate(p, w, h, d, at, mat="Crate", color=C.WOOD_LIGHT, inner_color=C.WOOD_DARK, slat=0.035):
    """An open crate of outer size w x h x d standing on `at`."""
    x, y, z = at
    p.box((w, slat, d), at=(x, y, z), base=True, mat="CrateInside", color=inner_color)
    for sgn in (-1, 1):
        p.box((w, h, slat), at=(x, y, z + sgn * (d - slat) / 2), base=True, mat=mat, color=color, bevel=0.008)
        p.box((slat, h, d - 2 * slat), at=(x + sgn * (w - slat) / 2, y, z), base=True, mat=mat, color=color,
              bevel=0.008)


def shelf():
    """A market stall, 2.4 x 2.05 x 1.0: a plank counter (2.4 x 0.9 x 1.0, the content's
    Counter) holding two shallow crates whose floor is at 0.93 m, under the 0.95 m display
    slots; a sign board at the back (+Z, where the content's Sign is) whose face and a strip
    along the counter are `Base`, so each shelf shows its kind's colour."""
    p = Prop("shelf")
    W, H, D = 2.4, 0.9, 1.0
    # Counter: dark frame, lighter front and back planks.
    p.box((W, 0.08, D), at=(0, H - 0.08, 0), base=True, mat="WoodTop", color=C.WOOD_LIGHT, bevel=0.015)
    for sx in (-1, 1):
        for sz in (-1, 1):
            p.box((0.12, H - 0.08, 0.12), at=(sx * (W / 2 - 0.06), 0, sz * (D / 2 - 0.06)), base=True, mat="Wood",
                  color=C.WOOD)
    for sz in (-1, 1):
        for i in range(3):
            p.box((W - 0.2, 0.2, 0.04), at=(0, 0.1 + i * 0.24, sz * (D / 2 - 0.04)), base=True, mat="Plank",
                  color=C.WOOD_PALE if i % 2 else C.WOOD_LIGHT)
    for sx in (-1, 1):
        p.box((0.04, 0.68, D - 0.2), at=(sx * (W / 2 - 0.04), 0.1, 0), base=True, mat="Plank", color=C.WOOD_LIGHT)
    # Kind-coloured strip along the counter's top edge, both long sides.
    for sz in (-1, 1):
        p.box((W + 0.02, 0.1, 0.03), at=(0, H - 0.2, sz * (D / 2 + 0.005)), base=True, mat="Base",
              color=C.TOMATO)
    # Two crates on the counter.
    for sx in (-1, 1):
        _crate(p, 1.14, 0.14, 0.96, (sx * 0.59, H - 0.0, 0))
    # Sign at the back: two posts, a framed board with a Base face.
    zs = 0.45
    for sx in (-1, 1):
        p.box((0.08, 1.15, 0.08), at=(sx * 1.12, H, zs), base=True, mat="Wood", color=C.WOOD)
    p.box((2.4, 0.36, 0.07), at=(0, 1.72, zs), base=True, mat="Wood", color=C.WOOD, bevel=0.01)
    for sz in (-1, 1):
        p.box((2.28, 0.26, 0.02), at=(0, 1.77, zs + sz * 0.035), base=True, mat="Base", color=C.TOMATO)
    return p


def register():
    """The checkout, 2.0 x 1.35 x 1.0: a counter (the content's 2 x 1 x 1) with a belt, a
    till (screen towards the cashier's side, -Z, where the content's cashier pad is) at +0.4 m
    on x, and a little bag rack."""
    p = Prop("register")
    W, H, D = 2.0, 1.0, 1.0
    p.box((W, 0.1, D), at=(0, H - 0.1, 0), base=True, mat="Top", color=C.WHITE, bevel=0.02)
    p.box((W - 0.1, H - 0.1, D - 0.1), at=(0, 0, 0), base=True, mat="Body", color=C.BLUE, bevel=0.02)
    p.box((W - 0.06, 0.08, D - 0.06), at=(0, 0, 0), base=True, mat="Kick", color=C.DARK)
    # A white stripe round the body.
    p.box((W - 0.08, 0.08, D - 0.08), at=(0, 0.58, 0), base=True, mat="Top", color=C.WHITE)
    # Belt on the left part of the top.
    p.box((1.0, 0.03, 0.55), at=(-0.42, H, 0.05), base=True, mat="Belt", color=C.DARK)
    for x in (-0.9, 0.06):
        p.rod((x, H + 0.03, -0.23), (x, H + 0.03, 0.33), 0.03, seg=6, mat="Metal", color=C.METAL)
    # Till: base box, cash drawer and a tilted screen facing -Z.
    tx = 0.4
    p.box((0.6, 0.14, 0.45), at=(tx, H, 0), base=True, mat="Till", color=C.DARK, bevel=0.02)
    p.box((0.5, 0.06, 0.02), at=(tx, H + 0.04, -0.23), base=True, mat="Drawer", color=C.METAL)
    p.box((0.08, 0.12, 0.08), at=(tx, H + 0.14, 0.08), base=True, mat="Till", color=C.DARK)
    M = T(tx, H + 0.3, 0.08) @ RX(-25)
    p.box((0.46, 0.3, 0.05), at=(0, 0, 0), M=M, mat="Till", color=C.DARK, bevel=0.015)
    p.box((0.38, 0.22, 0.01), at=(0, 0.0, -0.028), M=M, mat="Screen", color=C.TEAL)
    # Keypad bumps.
    for i in range(3):
        for j in range(2):
            p.box((0.07, 0.02, 0.06), at=(tx - 0.1 + i * 0.1, H + 0.14, -0.14 + j * 0.08), base=True,
                  mat="Keys", color=C.WHITE)
    return p


def money_note():
    """One banknote, 0.26 x 0.05 x 0.16 (a chunky game note): green with a pale band and a
    darker seal."""
    p = Prop("money_note")
    p.box((0.26, 0.05, 0.16), mat="Money", color=C.MONEY, base=True, bevel=0.006)
    p.box((0.08, 0.052, 0.162), mat="MoneyBand", color=C.MONEY_LIGHT, base=True)
    p.cyl(0.035, 0.054, at=(0.0, -0.002, 0), seg=8, mat="MoneyDark", color=C.MONEY_DARK)
    for sx in (-1, 1):
        p.box((0.03, 0.052, 0.12), at=(sx * 0.1, 0, 0), mat="MoneyDark", color=C.MONEY_DARK, base=True)
    return p


def money_bundle():
    """A stack of notes with a paper band, 0.28 x 0.17 x 0.18."""
    p = Prop("money_bundle")
    for i in range(3):
        p.box((0.26, 0.05, 0.16), at=(0.006 * (i % 2), i * 0.052, 0.004 * (1 - i % 2)), base=True, mat="Money",
              color=C.MONEY, bevel=0.006)
        for sx in (-1, 1):
            p.box((0.03, 0.052, 0.12), at=(sx * 0.1, i * 0.052, 0), mat="MoneyDark", color=C.MONEY_DARK, base=True)
    p.box((0.07, 0.165, 0.172), at=(0, -0.002, 0), base=True, mat="Band", color=C.CREAM)
    p.box((0.072, 0.05, 0.174), at=(0, 0.08, 0), base=True, mat="BandStripe", color=C.GOLD_DEEP)
    return p


def _coin(p, r, y, at=(0, 0)):
    """A flat gold coin with a '$', lying face up."""
    x, z = at
    p.cyl(r, 0.05, at=(x, y, z), seg=16, mat="CoinRim", color=C.GOLD_DEEP)
    p.cyl(r * 0.84, 0.02, at=(x, y + 0.05, z), seg=16, mat="Coin", color=C.GOLD)
    p.glyph("$", r * 1.4, at=(x, y + 0.075, z), depth=0.04, mat="CoinMark", color=[0.55, 0.30, 0.02, 1])


def unlock_tile():
    """A raised pad, 2.2 x 0.15 x 2.2 (the content's 2.2 x 2.2 pad): a white rim round a
    `Base` top (the tile's colour) with a gold coin in the middle. The fill ring showing the
    part paid is drawn by the renderer."""
    p = Prop("unlock_tile")
    p.box((2.2, 0.08, 2.2), mat="Rim", color=C.WHITE, base=True, bevel=0.04)
    p.box((1.9, 0.02, 1.9), at=(0, 0.07, 0), mat="Base", color=C.BASE_TILE, base=True)
    _coin(p, 0.55, 0.085)
    return p


def upgrade_zone():
    """A round pad, 2.2 across and 0.13 tall (the content's pad): white rim, `Base` top, a
    white up arrow pointing north (+Z, up the screen)."""
    p = Prop("upgrade_zone")
    p.cyl(1.1, 0.07, seg=24, mat="Rim", color=C.WHITE)
    p.cyl(0.96, 0.02, at=(0, 0.06, 0), seg=24, mat="Base", color=[0.55, 0.85, 0.95, 1])
    y = 0.08
    # Arrow head and shaft, with a darker shadow under them.
    for (dy, mat, col, grow) in ((0.0, "ArrowShadow", C.BLUE, 0.06), (0.03, "Arrow", C.WHITE, 0.0)):
        head = [(-0.5 - grow, y + dy, 0.05 - grow), (0.5 + grow, y + dy, 0.05 - grow), (0, y + dy, 0.62 + grow)]
        p.poly(head + [(a, b + 0.03, c) for (a, b, c) in head], mat=mat, color=col)
        p.box((0.36 + 2 * grow, 0.03, 0.6 + 2 * grow), at=(0, y + dy, -0.25), base=True, mat=mat, color=col)
    return p


def compost_bin():
    """The compost bin, 1.0 x 1.2 x 1.0 (the content's bin): an open green bin heaped with
    scraps of produce, seen from the play camera above, and a white badge with a leaf on the
    south side (-Z)."""
    p = Prop("compost_bin")
    green, dark = [0.22, 0.62, 0.30, 1], [0.14, 0.42, 0.20, 1]
    p.cyl(0.5, 0.9, seg=8, mat="Bin", color=green, r2=0.46, rot=22.5)
    for y in (0.1, 0.5):
        p.cyl(0.505, 0.07, at=(0, y, 0), seg=8, mat="BinBand", color=dark, rot=22.5)
    p.lathe([(0.5, 0.84), (0.5, 0.95), (0.4, 0.95), (0.4, 0.86)], seg=8, mat="BinBand", color=dark, rot=22.5)
    # A mound of compost with scraps on it.
    p.ball(0.42, at=(0, 0.86, 0), sub=1, mat="Soil", color=C.SOIL, scale=(1, 0.42, 1))
    for (x, y, z, r, mat, col) in ((0.16, 1.02, -0.12, 0.1, "Scrap1", C.CARROT),
                                   (-0.18, 1.0, 0.1, 0.11, "Scrap2", C.LEAF_LIGHT),
                                   (0.06, 1.06, 0.18, 0.09, "Scrap3", C.TOMATO),
                                   (-0.1, 1.02, -0.2, 0.08, "Scrap4", C.CORN),
                                   (0.22, 0.98, 0.16, 0.08, "Scrap2", C.LEAF_LIGHT)):
        p.ball(r, at=(x, y, z), sub=0, mat=mat, color=col)
    p.leaf((-0.05, 1.04, 0.0), (0.2, 1.12, -0.05), 0.12, thick=0.02, mat="Scrap2", color=C.LEAF_LIGHT)
    # A white badge on the front with a green leaf on it.
    p.cyl(0.24, 0.04, at=(0, 0, 0), seg=10, M=T(0, 0.56, -0.47) @ RX(-90), mat="Badge", color=C.WHITE)
    p.leaf((-0.09, 0.42, -0.53), (0.09, 0.7, -0.53), 0.17, up=(0, 0, -1), thick=0.02, mat="BadgeLeaf",
           color=green)
    return p


def _sprayer_body(p):
    # Red box body on a chassis, a white tank with cap, handle to the back (-Z, the pusher's side)
    # and a nozzle to the front (+Z).
    p.box((0.8, 0.5, 0.9), at=(0, 0.3, 0), base=True, mat="Body", color=C.RED, bevel=0.03)
    p.box((0.84, 0.06, 0.94), at=(0, 0.74, 0), base=True, mat="Trim", color=C.WHITE, bevel=0.01)
    p.box((0.7, 0.05, 0.7), at=(0, 0.25, 0), base=True, mat="Chassis", color=C.DARK)
    p.cyl(0.25, 0.55, at=(0, 0.8, 0), seg=10, mat="Tank", color=C.WHITE)
    p.cyl(0.25, 0.06, at=(0, 1.3, 0), seg=10, mat="TankBand", color=C.TEAL, r2=0.2)
    p.cyl(0.08, 0.08, at=(0, 1.34, 0), seg=6, mat="Cap", color=C.YELLOW)
    for sx in (-1, 1):
        p.rod((sx * 0.3, 0.75, -0.42), (sx * 0.3, 0.98, -0.62), 0.025, seg=5, mat="Handle", color=C.DARK)
    p.rod((-0.34, 0.98, -0.62), (0.34, 0.98, -0.62), 0.035, seg=6, mat="Grip", color=C.YELLOW)
    p.rod((0, 1.1, 0.2), (0, 1.0, 0.55), 0.03, seg=5, mat="Hose", color=C.DARK)
    p.cyl(0.05, 0.09, at=(0, 0, 0), seg=6, M=T(0, 1.0, 0.55) @ RX(90), mat="Nozzle", color=C.YELLOW, r2=0.03)
    # A skull-free, friendly drop badge on each side.
    for sx in (-1, 1):
        M = T(sx * 0.405, 0.55, 0) @ RY(90 * sx) @ RX(90)
        p.cyl(0.13, 0.012, at=(0, 0, 0), seg=10, M=M, mat="Badge", color=C.WHITE)


def _wheel(p, x, y=0.2, z=0.0, r=0.2):
    M = T(x, y, z) @ RY(90) @ RX(90) @ T(0, -0.05, 0)
    p.cyl(r, 0.1, seg=10, M=M, mat="Tyre", color=C.DARK)
    M2 = T(x, y, z) @ RY(90) @ RX(90) @ T(0, -0.06, 0)
    p.cyl(r * 0.45, 0.12, seg=6, M=M2, mat="Hub", color=C.YELLOW)


def sprayer_cart():
    """The sprayer cart, about 1.1 x 1.42 x 1.35 with its wheels (the content's body 0.8 x 0.5
    x 0.9 from 0.3 m up, tank 0.5 across, wheels 0.4 across at x +-0.45): for the parked cart."""
    p = Prop("sprayer_cart")
    _sprayer_body(p)
    for sx in (-1, 1):
        _wheel(p, sx * 0.45)
    return p


def sprayer_cart_body():
    """The sprayer cart without wheels (the player's cart tilts its body and spins its
    wheels apart)."""
    p = Prop("sprayer_cart_body")
    _sprayer_body(p)
    return p


def sprayer_wheel():
    """One cart wheel, 0.4 across, 0.12 wide; origin at its axle centre, axle along X."""
    p = Prop("sprayer_wheel")
    _wheel(p, 0.0, y=0.0)
    return p


BUILDERS = {"shelf": shelf, "register": register, "money_note": money_note, "money_bundle": money_bundle,
            "unlock_tile": unlock_tile, "upgrade_zone": upgrade_zone, "compost_bin": compost_bin,
            "sprayer_cart": sprayer_cart, "sprayer_cart_body": sprayer_cart_body, "sprayer_wheel": sprayer_wheel}
