"""Listed size (x, y, z in metres, game axes) and origin of every prop, checked after each
build by check_props.py. Origin: the bottom sits at y0 (0 unless listed) and the footprint
is centred on x = z = 0 (unless `centre` lists another point). Sizes of things the content
places follow its primitives for them (content/tools/build_store.py)."""

REL_TOL = 0.06   # a listed size may be off by 6 % ...
ABS_TOL = 0.03   # ... or 3 cm, whichever is larger
LOOSE_CENTRE = 0.1  # how far a `loose` prop's footprint centre may lie off its origin

# One row a prop: name, x, y, z, then any of `loose` (footprint centre may lie off the
# origin), `y0=` (the bottom), `centre=x,z` (the footprint's centre) and, last,
# `origin: ...` (where the origin is, for the README).
_TABLE = """
# produce items (content: tomato 0.34 ball, corn 0.22 x 0.45, carrot 0.24 x 0.45,
# pumpkin 0.46 x 0.38 x 0.46, apple 0.30 ball)
tomato              0.34  0.36  0.34
corn                0.23  0.45  0.23
carrot              0.24  0.45  0.24
pumpkin             0.46  0.42  0.46
apple               0.30  0.36  0.30
# beds and what grows on them (content: bed soil 1.6 x 0.2 x 1.6, plant 0.7 across; the
# plants spread wider so a bed reads as planted; they are grown by hand, not mirrored:
# their stem stands on the origin, their leaves may lean a few cm off centre)
bed                 1.60  0.24  1.60
tomato_plant        0.91  0.71  0.86  loose
corn_plant          1.24  1.00  0.86  loose
carrot_plant        0.83  0.44  0.93  loose
pumpkin_plant       0.87  0.33  0.90  loose
field_sick          1.08  0.41  0.96  loose
# the tree (content: trunk 0.45 x 2.0, crown 2.2 x 1.9 x 2.2 at 2.6 m) and a stump
apple_tree          2.10  3.50  2.10
stump               0.72  0.40  0.72
# stations (content: counter 2.4 x 0.9 x 1.0 with a sign to 2.05 m; register 2 x 1 x 1
# with a till to 1.35 m; note 0.26 x 0.05 x 0.16; pads 2.2 across; bin 1.0 x 1.2)
shelf               2.40  2.08  1.00
register            2.00  1.44  1.00
money_note          0.26  0.05  0.16
money_bundle        0.27  0.17  0.17
unlock_tile         2.20  0.18  2.20
upgrade_zone        2.20  0.14  2.20
compost_bin         0.95  1.15  1.00
sprayer_cart        1.02  1.42  1.30
sprayer_cart_body   0.84  1.17  1.30  y0=0.25  origin: as sprayer_cart (ground under the wheels)
sprayer_wheel       0.12  0.40  0.40  y0=-0.2  origin: axle centre (axle along x)
# the harbour (content: ship hull 8 x 1.4 x 3 from 0.4 m under the waterline, mast to 6 m,
# bow to -x; pier 6 x 0.1 x 12; delivery pad 2.2 across)
merchant_ship       8.99  6.40  3.00  y0=-0.4 centre=0.49,0   origin: the ship object's origin: waterline, hull centre
pier                6.13  1.51 12.00  y0=-1.2  origin: centre of the walkway's underside (posts reach 1.2 m down)
dock                2.20  0.15  2.20
# decoration (no content counterpart: sizes as made)
fence               2.00  0.95  0.15
fence_post          0.18  1.05  0.18
path_tile           1.00  0.06  1.00
tree_pine           2.24  4.70  2.20  loose
tree_round          2.52  3.86  2.10  loose
bush                1.41  0.86  0.96  loose
rock                0.88  0.55  0.66  loose
grass_tuft          0.28  0.42  0.41  loose
flower              0.57  0.62  0.52  loose
crate               0.62  0.60  0.62
barrel              0.60  0.82  0.60
lamp                0.43  2.75  0.50
store_gate         11.60  4.25  4.82
parking_sign        0.60  1.38  0.42  centre=0,0.165  origin: the post's foot (the sign leans back, over +z)
pond               19.38  0.76 12.65
shore               2.00  0.55  4.00  y0=-0.55  origin: lawn edge: y 0 along x +1, under water at x -1
sea               146.80  0.38 320.00  y0=-0.18 centre=74.6,10  origin: the lawn's edge at the store's middle, at the water level (the sea to file +x, the game's west)
"""


def _row(line):
    text, _, origin = line.partition(" origin: ")
    name, x, y, z, *flags = text.split()
    entry = {"size": (float(x), float(y), float(z))}
    for f in flags:
        key, _, value = f.partition("=")
        if key == "loose":
            entry["loose"] = True
        elif key == "y0":
            entry["y0"] = float(value)
        elif key == "centre":
            entry["centre"] = tuple(float(v) for v in value.split(","))
        else:
            raise ValueError("prop_sizes: %s: unknown flag %r" % (name, f))
    if origin:
        entry["origin"] = origin.strip()
    return name, entry


SIZES = dict(_row(line) for line in _TABLE.splitlines() if line.strip() and not line.startswith("#"))
