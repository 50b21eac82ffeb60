"""What each character looks like: one parametric cartoon person (big round head, short round
limbs) dressed per character. All parts follow the shared rig's rest joints."""

import math

from mathutils import Vector

from char_parts import Body, blend, material
from char_rig import HEAD, TAIL, rot_x

HEAD_C = Vector((0, 0, 1.64))
HEAD_R = (0.225, 0.21, 0.215)

EYE = (0.05, 0.04, 0.05)
BLUSH = (1.0, 0.45, 0.45)
SHOE = (0.3, 0.18, 0.1)


def capsule(body, a, b, r0, r1, mat, weights, sides=10, squash=(1.0, 1.0), cap=0.5):
    """Rounded limb from a to b, radius r0 at a to r1 at b."""
    a, b = Vector(a), Vector(b)
    ln = (b - a).length
    e0, e1 = min(r0 * cap / ln, 0.45), min(r1 * cap / ln, 0.45)
    prof = [(-e0, 0.0), (-e0 * 0.3, r0 * 0.8), (e0 * 0.4, r0), (1 - e1 * 0.4, r1), (1 + e1 * 0.3, r1 * 0.8), (1 + e1, 0.0)]
    body.lathe(a, b, prof, mat, weights, sides=sides, squash=squash)


def grown(d):
    return tuple(r + d for r in HEAD_R)


def head_front_y(x, z, grow=0.0):
    """Y of the head's front surface at (x, z): features sit on it."""
    rx, ry, rz = (r + grow for r in HEAD_R)
    k = 1 - (x / rx) ** 2 - ((z - HEAD_C.z) / rz) ** 2
    return -ry * math.sqrt(max(k, 0.0))


class Look:
    """Options of a person. build: body width; belly: waist bulge; mats: dict of the named
    materials (skin, hair, shirt, pants, shoe); sleeves: 'short' or 'long'; legs: 'pants',
    'shorts' or 'skirt'; hair: style name or None; extras: callables adding hats, aprons..."""

    def __init__(self, mats, build=1.0, belly=1.0, sleeves="short", legs="pants", hair="short", extras=()):
        self.mats, self.build, self.belly = mats, build, belly
        self.sleeves, self.legs, self.hair, self.extras = sleeves, legs, hair, list(extras)


def torso_profile(look):
    # Pear shaped: widest low, round shoulders; the belly bulges forward (see person()).
    return [(0.0, 0.0), (0.02, 0.17), (0.25, 0.195), (0.5, 0.19), (0.75, 0.175), (0.9, 0.15), (1.0, 0.06)]


def torso_front(look):
    """Distance from the spine to the torso's front at the belly."""
    return 0.19 * 0.82 * look.build * look.belly


def person(name, look):
    m = look.mats
    body = Body(name)
    wb = look.build
    # Pelvis and torso: the torso bends between spine and chest.
    body.lathe((0, 0, 0.76), (0, 0, 1.0), [(0, 0.0), (0.08, 0.15), (0.4, 0.185), (1.0, 0.185)], m["pants"], "Hips", sides=12, squash=(1.12 * wb, 0.85 * wb))
    body.lathe((0, 0, 0.9), (0, 0, 1.47), torso_profile(look), m["shirt"], blend("Spine", "Chest", 1.08, 1.26), sides=12, squash=(1.12 * wb, 0.82 * wb * look.belly))
    body.lathe((0, 0, 1.36), (0, 0, 1.54), [(0, 0.055), (1, 0.05)], m["skin"], "Neck", sides=8)
    # Head with a cute face: eyes, blush, nose, ears.
    body.ball(HEAD_C, HEAD_R, m["skin"], "Head", sides=14, rings=9)
    for s in (1, -1):
        ex, ez = 0.08 * s, HEAD_C.z + 0.01
        body.ball((ex, head_front_y(ex, ez) + 0.007, ez), (0.028, 0.014, 0.042), m["eye"], "Head", sides=8, rings=4)
        cx, cz = 0.14 * s, HEAD_C.z - 0.055
        body.ball((cx, head_front_y(cx, cz) + 0.012, cz), (0.038, 0.012, 0.024), m["blush"], "Head", sides=8, rings=3)
        body.ball(((HEAD_R[0] - 0.005) * s, 0.005, HEAD_C.z - 0.01), (0.025, 0.038, 0.05), m["skin"], "Head", sides=8, rings=4)
    nz = HEAD_C.z - 0.04
    body.ball((0, head_front_y(0, nz) + 0.006, nz), (0.032, 0.03, 0.028), m["skin"], "Head", sides=8, rings=4)
    add_hair(body, look)
    for side, s in (("L", 1), ("R", -1)):
        arm(body, look, side, s)
        leg(body, look, side, s)
    for extra in look.extras:
        extra(body, look)
    return body


def arm(body, look, side, s):
    m = look.mats
    ua, la, hd = "UpperArm." + side, "LowerArm." + side, "Hand." + side
    sh = HEAD[ua] + Vector((0.01 * s * look.build, 0, 0.01))
    el, wr = HEAD[la], HEAD[hd]
    capsule(body, sh, el, 0.068 * look.build, 0.058, m["shirt"], ua, sides=9)
    capsule(body, el, wr, 0.054, 0.048, m["shirt"] if look.sleeves == "long" else m["skin"], la, sides=8)
    d = (TAIL[hd] - HEAD[hd]).normalized()
    body.ball(wr + d * 0.05, (0.055, 0.06, 0.065), m["skin"], hd, sides=9, rings=5)


def leg(body, look, side, s):
    m = look.mats
    ul, ll, ft = "UpperLeg." + side, "LowerLeg." + side, "Foot." + side
    hip, knee, ankle = HEAD[ul], HEAD[ll], HEAD[ft]
    if look.legs == "skirt":
        # Shorts under the skirt: a thigh poking through the skirt mid-stride reads as cloth.
        mid = hip + (knee - hip) * 0.5
        capsule(body, hip + Vector((0, 0, 0.03)), mid, 0.095 * look.build, 0.085, m["pants"], ul, sides=10)
        capsule(body, mid, knee, 0.08, 0.075, m["skin"], ul, sides=10)
    else:
        capsule(body, hip + Vector((0, 0, 0.03)), knee, 0.095 * look.build, 0.075, m["pants"], ul, sides=10)
    shin = m["pants"] if look.legs == "pants" else m["skin"]
    capsule(body, knee, ankle + Vector((0, 0, 0.02)), 0.072, 0.062, shin, ll, sides=9)
    body.ball((hip.x + 0.005 * s, -0.045, 0.0), (0.082, 0.15, 0.13), m["shoe"], ft, sides=10, rings=5, cut=0.5)


def add_hair(body, look):
    m, style = look.mats, look.hair
    if style is None:
        return
    h = m["hair"]
    tilt = rot_x(-32)
    if style in ("short", "bun", "long", "pigtails", "quiff"):
        body.ball(HEAD_C + Vector((0, 0.012, 0.025)), grown(0.012), h, "Head", sides=14, rings=6, rot=tilt, cut=0.42)
    if style == "quiff":
        body.ball(HEAD_C + Vector((0.03, -0.14, 0.18)), (0.11, 0.08, 0.06), h, "Head", sides=10, rings=5, rot=rot_x(20))
    if style == "bun":
        body.ball(HEAD_C + Vector((0, 0.15, 0.18)), (0.085, 0.085, 0.08), h, "Head", sides=10, rings=6)
    if style == "long":
        body.ball(HEAD_C + Vector((0, 0.11, -0.09)), (HEAD_R[0], 0.12, 0.2), h, "Head", sides=12, rings=6)
    if style == "pigtails":
        for s in (1, -1):
            body.ball(HEAD_C + Vector(((HEAD_R[0] + 0.01) * s, 0.06, 0.0)), (0.06, 0.06, 0.11), h, "Head", sides=8, rings=5)
    if style == "curly":
        body.ball(HEAD_C + Vector((0, 0.03, 0.05)), grown(0.04), h, "Head", sides=14, rings=6, rot=rot_x(-40), cut=0.42)
        for i in range(7):
            a = math.pi * (-0.1 + 1.2 * i / 6)
            body.ball(HEAD_C + Vector(((HEAD_R[0] + 0.02) * math.cos(a), (HEAD_R[1] + 0.02) * math.sin(a), 0.03 - 0.05 * math.sin(a))), (0.08, 0.08, 0.08), h, "Head", sides=8, rings=4)
    if style == "tufts":  # under a hat: just the sides and back
        body.ball(HEAD_C + Vector((0, 0.03, 0.0)), grown(0.01), h, "Head", sides=12, rings=5, rot=tilt, cut=0.45)


# ---- clothing extras --------------------------------------------------------------------


def straw_hat(body, look):
    straw = material("Straw", (0.98, 0.82, 0.3))
    band = material("HatBand", (0.85, 0.15, 0.12))
    top = HEAD_C.z + 0.13
    tilt = rot_x(-8)
    c = HEAD_C + Vector((0, 0.01, 0))
    body.lathe(c + tilt @ Vector((0, 0, 0.12)), c + tilt @ Vector((0, 0, 0.15)), [(0, 0.0), (0.01, 0.4), (0.5, 0.41), (1.0, 0.37), (1.0, 0.0)], straw, "Head", sides=16, smooth=False)
    body.lathe(c + tilt @ Vector((0, 0, 0.1)), c + tilt @ Vector((0, 0, top - HEAD_C.z + 0.16)), [(0, 0.235), (0.6, 0.228), (0.9, 0.19), (1.0, 0.0)], straw, "Head", sides=14)
    body.lathe(c + tilt @ Vector((0, 0, 0.15)), c + tilt @ Vector((0, 0, 0.2)), [(0, 0.238), (1, 0.234)], band, "Head", sides=14)


def overalls(body, look):
    denim = look.mats["pants"]
    button = material("Button", (0.98, 0.85, 0.25))
    torso_w = 1.12 * look.build
    # Bib on the chest and the back panel, straps over the shoulders.
    front = torso_front(look)
    for y in (-front, front):
        body.box((0, y, 1.13), (0.24, 0.03, 0.27), denim, blend("Spine", "Chest", 1.08, 1.26), taper=0.92)
    body.lathe((0, 0, 0.9), (0, 0, 1.02), [(0, 0.177), (1, 0.177)], denim, "Spine", sides=12, squash=(torso_w * 0.98, 0.82 * look.build))
    for s in (1, -1):
        for y in (-0.1, 0.1):
            body.box((0.085 * s, y * 1.2, 1.34), (0.04, 0.025, 0.22), denim, "Chest", rot=rot_x(-20 if y < 0 else 20))
        body.ball((0.085 * s, -front - 0.016, 1.25), (0.018, 0.012, 0.018), button, "Chest", sides=6, rings=3)


def visor(body, look):
    orange = look.mats.get("accent") or material("Visor", (0.98, 0.55, 0.1))
    c = HEAD_C
    body.lathe(c + Vector((0, 0, 0.07)), c + Vector((0, 0, 0.12)), [(0, 0.25), (1, 0.245)], orange, "Head", sides=14, squash=(1.0, 0.97))
    body.box(c + Vector((0, -0.27, 0.08)), (0.3, 0.15, 0.022), orange, "Head", rot=rot_x(-12), taper=1.0)


def apron(body, look):
    cloth = material("Apron", (0.97, 0.95, 0.9))
    pocket = look.mats.get("accent") or material("Visor", (0.98, 0.55, 0.1))
    w = blend("Spine", "Chest", 1.08, 1.26)
    front = torso_front(look)
    body.box((0, -front - 0.002, 1.08), (0.27, 0.03, 0.42), cloth, w, taper=0.78)
    body.box((0, -front - 0.02, 0.98), (0.14, 0.012, 0.08), pocket, "Spine")
    # Neck loop and waist ties read as a real apron from the back too.
    body.lathe((0, 0, 0.97), (0, 0, 1.01), [(0, 0.18), (1, 0.18)], cloth, "Spine", sides=12, squash=(1.12 * look.build, 0.84 * look.belly))


def vest(body, look):
    vest_m = look.mats["vest"]
    stripe = material("Stripe", (0.98, 0.9, 0.25))
    w = blend("Spine", "Chest", 1.08, 1.26)
    prof = [(0.0, 0.2), (0.3, 0.205), (0.7, 0.19), (0.92, 0.165), (1.0, 0.11)]
    sq = (1.12 * look.build, 0.84 * look.build * look.belly)
    body.lathe((0, 0, 0.95), (0, 0, 1.45), prof, vest_m, w, sides=12, squash=sq)
    body.lathe((0, 0, 1.1), (0, 0, 1.15), [(0, 0.21), (1, 0.21)], stripe, w, sides=12, squash=sq)


def cap(body, look):
    c_m = look.mats["vest"]
    c = HEAD_C
    body.ball(c + Vector((0, 0.01, 0.03)), grown(0.014), c_m, "Head", sides=14, rings=5, rot=rot_x(-10), cut=0.55)
    body.box(c + Vector((0, -0.26, 0.1)), (0.28, 0.18, 0.025), c_m, "Head", rot=rot_x(-14), taper=1.0)
    body.ball(c + Vector((0, 0.0, 0.255)), (0.025, 0.025, 0.015), c_m, "Head", sides=6, rings=3)


def skirt(body, look):
    body.lathe((0, 0, 0.72), (0, 0, 1.0), [(0, 0.0), (0.02, 0.27), (0.3, 0.245), (1.0, 0.17), (1.0, 0.0)], look.mats["pants"], "Hips", sides=14, squash=(1.05 * look.build, 0.95))
