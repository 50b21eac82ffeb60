"""Listed size (x, y, z in metres, game axes) and origin of every prop, checked after each
build by check_props.py. Origin: the bottom sits at y0 (0 unless listed) and the footprint
is centred on x = z = 0 (unless `centre` lists another point). Sizes of things the content
places follow its primitives for them (content/tools/build_store.py)."""

REL_TOL = 0.06   # a listed size may be off by 6 % ...
ABS_TOL = 0.03   # ... or 3 cm, whichever is larger
LOOSE_CENTRE = 0.1  # how far a `loose` prop's footprint centre may lie off its origin


def _s(x, y, z, **kw):
    d = {"size": (x, y, z)}
    d.update(kw)
    return d


SIZES = {
    # produce items (content: tomato 0.34 ball, corn 0.22 x 0.45, carrot 0.24 x 0.45,
    # pumpkin 0.46 x 0.38 x 0.46, apple 0.30 ball)
    "tomato": _s(0.34, 0.36, 0.34),
    "corn": _s(0.23, 0.45, 0.23),
    "carrot": _s(0.24, 0.45, 0.24),
    "pumpkin": _s(0.46, 0.42, 0.46),
    "apple": _s(0.30, 0.36, 0.30),
    # beds and what grows on them (content: bed soil 1.6 x 0.2 x 1.6, plant 0.7 across; the
    # plants spread wider so a bed reads as planted)
    "bed": _s(1.6, 0.24, 1.6),
    # (plants are grown by hand, not mirrored: their stem stands on the origin, their leaves
    # may lean a few cm off centre)
    "tomato_plant": _s(0.91, 0.71, 0.86, loose=True),
    "corn_plant": _s(1.24, 1.0, 0.86, loose=True),
    "carrot_plant": _s(0.83, 0.44, 0.93, loose=True),
    "pumpkin_plant": _s(0.87, 0.33, 0.90, loose=True),
    "field_sick": _s(1.08, 0.41, 0.96, loose=True),
    # the tree (content: trunk 0.45 x 2.0, crown 2.2 x 1.9 x 2.2 at 2.6 m) and a stump
    "apple_tree": _s(2.1, 3.5, 2.1),
    "stump": _s(0.72, 0.4, 0.72),
    # stations (content: counter 2.4 x 0.9 x 1.0 with a sign to 2.05 m; register 2 x 1 x 1
    # with a till to 1.35 m; note 0.26 x 0.05 x 0.16; pads 2.2 across; bin 1.0 x 1.2)
    "shelf": _s(2.4, 2.08, 1.0),
    "register": _s(2.0, 1.44, 1.0),
    "money_note": _s(0.26, 0.05, 0.16),
    "money_bundle": _s(0.27, 0.17, 0.17),
    "unlock_tile": _s(2.2, 0.18, 2.2),
    "upgrade_zone": _s(2.2, 0.14, 2.2),
    "compost_bin": _s(0.95, 1.15, 1.0),
    "sprayer_cart": _s(1.02, 1.42, 1.3),
    "sprayer_cart_body": _s(0.84, 1.17, 1.3, y0=0.25, origin="as sprayer_cart (ground under the wheels)"),
    "sprayer_wheel": _s(0.12, 0.4, 0.4, y0=-0.2, origin="axle centre (axle along x)"),
    # the harbour (content: ship hull 8 x 1.4 x 3 from 0.4 m under the waterline, mast to 6 m,
    # bow to -x; pier 4 x 0.1 x 12; delivery pad 2.2 across)
    "merchant_ship": _s(8.99, 6.40, 3.0, y0=-0.4, centre=(-0.49, 0.0),
                        origin="the ship object's origin: waterline, hull centre"),
    "pier": _s(4.13, 1.51, 12.0, y0=-1.2, origin="centre of the walkway's underside (posts reach 1.2 m down)"),
    "dock": _s(2.2, 0.15, 2.2),
    # decoration (no content counterpart: sizes as made)
    "fence": _s(2.0, 0.95, 0.15),
    "fence_post": _s(0.18, 1.05, 0.18),
    "path_tile": _s(1.0, 0.06, 1.0),
    "tree_pine": _s(2.24, 4.7, 2.2, loose=True),
    "tree_round": _s(2.52, 3.86, 2.1, loose=True),
    "bush": _s(1.41, 0.86, 0.96, loose=True),
    "rock": _s(0.88, 0.55, 0.66, loose=True),
    "grass_tuft": _s(0.28, 0.42, 0.41, loose=True),
    "flower": _s(0.57, 0.62, 0.52, loose=True),
    "crate": _s(0.62, 0.6, 0.62),
    "barrel": _s(0.6, 0.82, 0.6),
    "lamp": _s(0.43, 2.75, 0.5),
    "shore": _s(2.0, 0.55, 4.0, y0=-0.55, origin="lawn edge: y 0 along x +1, under water at x -1"),
}
