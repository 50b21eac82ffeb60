"""The characters' clips, written as functions of the clip's phase t in [0, 1].

Walking clips move the stance foot backward at exactly the clip's ground speed, so a character
moved at that speed keeps its feet planted; the hips drop just enough that a stance leg never
has to stretch past its length. Carry clips hold the wrists at fixed points in model space
(the carried stack does not bob with the body).
"""

import math

from mathutils import Matrix, Vector

from char_rig import ANKLE_Z, FPS, HEAD, Pose, euler, length, rot_x

TAU = 2 * math.pi
SIDES = (("L", 1.0), ("R", -1.0))
FOOT_X = 0.11
LEG = length("UpperLeg.L") + length("LowerLeg.L")

# Wrist targets of the carry clips: the hands then sit at about (+-0.2, 1.05, 0.35) in the
# exported model space (x, up, forward), beside the stack's lowest item.
CARRY_WRIST = {"L": Vector((0.21, -0.29, 1.06)), "R": Vector((-0.21, -0.29, 1.06))}
CARRY_ELBOW = {"L": Vector((1.0, 0.5, -0.8)), "R": Vector((-1.0, 0.5, -0.8))}


def smooth(u):
    return u * u * (3 - 2 * u)


class Gait:
    """frames: one full stride; speed: ground speed in m/s; duty: share of the cycle a foot is
    down (below 0.5 gives a flight phase, a jog); lift: swing height of the ankle."""

    def __init__(self, frames, speed, duty, lift, bob, lean, arm_swing, twist):
        self.frames, self.speed, self.duty, self.lift = frames, speed, duty, lift
        self.bob, self.lean, self.arm_swing, self.twist = bob, lean, arm_swing, twist

    @property
    def seconds(self):
        return self.frames / FPS

    @property
    def half_travel(self):
        return self.speed * self.duty * self.seconds / 2

    def foot(self, side, t):
        """Ankle target and foot rotation for one side at phase t; right foot half a cycle on."""
        p = (t + (0.0 if side == "L" else 0.5)) % 1.0
        a, s = self.half_travel, self.duty
        x = FOOT_X if side == "L" else -FOOT_X
        if p < s:
            fwd = a - 2 * a * (p / s)
            return Vector((x, -fwd, ANKLE_Z)), Matrix.Identity(3), True
        u = (p - s) / (1 - s)
        fwd = -a + 2 * a * smooth(u)
        z = ANKLE_Z + self.lift * math.sin(math.pi * u) ** 1.2
        pitch = 40 * math.sin(math.pi * u) * (1 - 1.5 * u)  # toe trails, then lifts for the strike
        return Vector((x, -fwd, z)), rot_x(pitch), False


def _hip_room(pose, feet, base_z):
    """Largest hips drop-limited height offset so every planted ankle stays in reach."""
    best = base_z
    for side, (target, _, down) in feet.items():
        if not down:
            continue
        hip = HEAD["UpperLeg." + side] + Vector((0, 0, 0))
        dx = target.x - hip.x
        dy = target.y - (hip.y + pose.hips_offset.y)
        reach = 0.975 * LEG
        horiz2 = dx * dx + dy * dy
        need = target.z + math.sqrt(max(reach * reach - horiz2, 0.0)) - hip.z
        best = min(best, need)
    return best


def walk_pose(g, carry=False, push=False, swing_side=None):
    def pose_at(t):
        pose = Pose()
        w = TAU * t
        feet = {side: g.foot(side, t) for side, _ in SIDES}
        # Lowest at each mid-stance, highest between: a bounce per step.
        bob = -0.035 - g.bob * math.cos(2 * w - TAU * g.duty)
        pose.hips_offset = Vector((0, 0, 0))
        pose.hips_offset.z = _hip_room(pose, feet, bob)
        yaw = g.twist * math.sin(w) * (0.4 if push else 1.0)
        lean = g.lean + (12 if push else 0)
        pose.rot["Hips"] = euler(x=lean * 0.4, z=yaw)
        pose.rot["Spine"] = euler(x=lean * 0.4, z=-yaw * 0.6)
        pose.rot["Chest"] = euler(x=lean * 0.3 + 1.5 * math.cos(2 * w), z=-yaw * 0.6)
        pose.rot["Head"] = euler(x=-lean * 0.8 - 2.0 * math.cos(2 * w))
        for side, sign in SIDES:
            target, frot, _ = feet[side]
            pose.foot[side] = (target, frot)
            if carry:
                pose.hand[side] = (CARRY_WRIST[side].copy(), CARRY_ELBOW[side])
                pose.hand_rot[side] = euler(y=-sign * 10)
            elif push:
                # Leaning into the cart's handle, hands forward at hip height.
                pose.hand[side] = (Vector((sign * 0.22, -0.42, 0.92)), Vector((sign * 1.0, 0.8, -0.5)))
                pose.hand_rot[side] = euler(x=20)
            else:
                # Arms swing against the legs: the left arm forward while the right foot is.
                swing = g.arm_swing * math.cos(w) * sign
                pose.rot["UpperArm." + side] = euler(x=swing, y=-sign * 8)
                pose.rot["LowerArm." + side] = euler(x=-25 - max(0.0, -swing) * 0.6)
        return pose

    return pose_at


def idle_pose(carry=False):
    def pose_at(t):
        pose = Pose()
        w = TAU * t
        breath = math.sin(w)
        pose.hips_offset = Vector((0.006 * math.sin(w), 0, -0.02 + 0.006 * math.cos(2 * w)))
        pose.rot["Hips"] = euler(y=1.0 * math.sin(w))
        pose.rot["Spine"] = euler(x=1.0 * breath)
        pose.rot["Chest"] = euler(x=-1.5 * breath, y=-1.0 * math.sin(w))
        pose.rot["Head"] = euler(x=2.0 * math.sin(w + 1.0), z=4.0 * math.sin(w * 1.0 + 0.5))
        for side, sign in SIDES:
            pose.foot[side] = (Vector((sign * (FOOT_X + 0.01), 0.01, ANKLE_Z)), euler(z=sign * 6))
            if carry:
                pose.hand[side] = (CARRY_WRIST[side] + Vector((0, 0, 0.008 * breath)), CARRY_ELBOW[side])
                pose.hand_rot[side] = euler(y=-sign * 10)
            else:
                pose.rot["UpperArm." + side] = euler(x=2.0 * breath, y=-sign * (6 + 2.0 * breath))
                pose.rot["LowerArm." + side] = euler(x=-12 - 3 * breath)
        return pose

    return pose_at


def _key(t, keys):
    """Piecewise smooth interpolation of (time, value) keys; values are tuples of floats."""
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            u = smooth((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
            return tuple(a + (b - a) * u for a, b in zip(v0, v1))
    return keys[-1][1]


def cut_pose(arm_side="L"):
    """A one-handed harvest / chop swing with the arm on the given side: wind up high beside
    the head, strike down and forward to the tool's side at hip height, recover. The hand
    follows keyed targets by IK so it never passes through the head. Starts and ends in a
    ready stance so it loops while the game holds it and blends from idle when triggered once."""
    sign = 1.0 if arm_side == "L" else -1.0
    other = "R" if arm_side == "L" else "L"
    # (t, (hand x, hand y (- is forward), hand z, chest yaw, chest pitch, hips z))
    keys = [
        (0.0, (0.33, -0.3, 1.0, 0, 4, -0.04)),
        (0.35, (0.4, 0.12, 1.72, 24, -6, -0.03)),
        (0.55, (0.38, -0.42, 0.72, -20, 20, -0.09)),
        (0.7, (0.36, -0.36, 0.82, -10, 12, -0.07)),
        (1.0, (0.33, -0.3, 1.0, 0, 4, -0.04)),
    ]

    def pose_at(t):
        pose = Pose()
        hx, hy, hz, yaw, pitch, lift = _key(t, keys)
        pose.hips_offset = Vector((0, 0, lift))
        pose.rot["Hips"] = euler(z=yaw * 0.3)
        pose.rot["Spine"] = euler(x=pitch * 0.5, z=yaw * 0.4)
        pose.rot["Chest"] = euler(x=pitch * 0.5, z=yaw * 0.4)
        pose.rot["Head"] = euler(x=-pitch * 0.4 + 8, z=-yaw * 0.5)
        pose.hand[arm_side] = (Vector((sign * hx, hy, hz)), Vector((sign * 1.0, 0.6, -0.4)))
        pose.hand_rot[arm_side] = euler(x=-20)
        pose.rot["UpperArm." + other] = euler(x=-25 + yaw * 0.5, y=sign * 15)
        pose.rot["LowerArm." + other] = euler(x=-50)
        for side, s in SIDES:
            # Wide stance, the swing side's foot a little back.
            back = 0.1 if side == arm_side else -0.12
            pose.foot[side] = (Vector((s * 0.16, back, ANKLE_Z)), euler(z=s * 15))
        return pose

    return pose_at


def work_pose():
    """Scanning at the till: both hands on the counter, the right one passes goods over the
    scanner and back while the head follows; loops."""

    def pose_at(t):
        pose = Pose()
        w = TAU * t
        sweep = math.sin(w)
        lift = max(0.0, math.sin(w * 2)) * 0.04
        pose.hips_offset = Vector((0, 0, -0.025 + 0.005 * math.cos(2 * w)))
        pose.rot["Hips"] = euler(z=-3 * sweep)
        pose.rot["Spine"] = euler(x=6, z=-4 * sweep)
        pose.rot["Chest"] = euler(x=6, z=-5 * sweep)
        pose.rot["Head"] = euler(x=14, z=-10 * sweep)
        pose.hand["R"] = (Vector((-0.12 + 0.16 * sweep, -0.38, 1.0 + lift)), Vector((-1.0, 0.6, -0.6)))
        pose.hand["L"] = (Vector((0.24, -0.34, 0.98)), Vector((1.0, 0.6, -0.6)))
        pose.hand_rot["R"] = euler(x=10, y=10 * sweep)
        pose.hand_rot["L"] = euler(x=25)
        for side, s in SIDES:
            pose.foot[side] = (Vector((s * (FOOT_X + 0.02), 0.0, ANKLE_Z)), euler(z=s * 8))
        return pose

    return pose_at
