"""The characters' shared rig and the pose maths behind their clips.

Blender axes: Z up, the character faces -Y, its left side is +X (the Y-up glTF export turns
this into +Y up, facing +Z). Poses are written as rotations in armature axes relative to the
parent bone; arms and legs are placed by two-bone IK on hand and foot targets, so feet stay
planted and hands reach the carried stack exactly.
"""

import math

import bpy
from mathutils import Matrix, Quaternion, Vector

FPS = 24

# name: (head, tail, parent, roll) in armature space, metres.
BONES = [
    ("Hips", (0, 0, 0.95), (0, 0, 1.05), None),
    ("Spine", (0, 0, 1.05), (0, 0, 1.2), "Hips"),
    ("Chest", (0, 0, 1.2), (0, 0, 1.4), "Spine"),
    ("Neck", (0, 0, 1.4), (0, 0, 1.48), "Chest"),
    ("Head", (0, 0, 1.48), (0, 0, 1.82), "Neck"),
    ("UpperArm.L", (0.235, 0, 1.36), (0.275, 0, 1.1), "Chest"),
    ("LowerArm.L", (0.275, 0, 1.1), (0.295, 0, 0.86), "UpperArm.L"),
    ("Hand.L", (0.295, 0, 0.86), (0.3, 0, 0.78), "LowerArm.L"),
    ("UpperArm.R", (-0.235, 0, 1.36), (-0.275, 0, 1.1), "Chest"),
    ("LowerArm.R", (-0.275, 0, 1.1), (-0.295, 0, 0.86), "UpperArm.R"),
    ("Hand.R", (-0.295, 0, 0.86), (-0.3, 0, 0.78), "LowerArm.R"),
    ("UpperLeg.L", (0.1, 0, 0.9), (0.1, 0, 0.5), "Hips"),
    ("LowerLeg.L", (0.1, 0, 0.5), (0.1, 0, 0.1), "UpperLeg.L"),
    ("Foot.L", (0.1, 0, 0.1), (0.1, -0.15, 0.04), "LowerLeg.L"),
    ("UpperLeg.R", (-0.1, 0, 0.9), (-0.1, 0, 0.5), "Hips"),
    ("LowerLeg.R", (-0.1, 0, 0.5), (-0.1, 0, 0.1), "UpperLeg.R"),
    ("Foot.R", (-0.1, 0, 0.1), (-0.1, -0.15, 0.04), "LowerLeg.R"),
]
BONE_NAMES = [b[0] for b in BONES]
HEAD = {b[0]: Vector(b[1]) for b in BONES}
TAIL = {b[0]: Vector(b[2]) for b in BONES}
PARENT = {b[0]: b[3] for b in BONES}
ANKLE_Z = 0.1
FORWARD = Vector((0, -1, 0))


def length(name):
    return (TAIL[name] - HEAD[name]).length


def build_armature():
    arm = bpy.data.armatures.new("Rig")
    obj = bpy.data.objects.new("Rig", arm)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    for name, head, tail, parent in BONES:
        eb = arm.edit_bones.new(name)
        eb.head, eb.tail = head, tail
        # Rolls chosen so every bone's local X points to the character's left: keeps the
        # exported joint axes tidy; the pose maths below does not depend on it.
        eb.align_roll(Vector((0, -1, 0)) if abs(eb.vector.normalized().z) > 0.5 else Vector((0, 0, 1)))
        if parent:
            eb.parent = arm.edit_bones[parent]
            eb.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in obj.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return obj


def rot_x(deg):
    return Matrix.Rotation(math.radians(deg), 3, "X")


def rot_y(deg):
    return Matrix.Rotation(math.radians(deg), 3, "Y")


def rot_z(deg):
    return Matrix.Rotation(math.radians(deg), 3, "Z")


def euler(x=0.0, y=0.0, z=0.0):
    """Rotation in armature axes, degrees: pitch (x, + leans back / lifts forward limbs up),
    roll (y), yaw (z)."""
    return rot_z(z) @ rot_y(y) @ rot_x(x)


def _frame(direction, hint):
    d = direction.normalized()
    h = (hint - d * hint.dot(d)).normalized()
    s = h.cross(d)
    return Matrix((s, h, d)).transposed()


def aim(rest_dir, rest_hint, new_dir, new_hint):
    """Rotation turning a bone from its rest direction to new_dir, its bend side following hint."""
    return _frame(new_dir, new_hint) @ _frame(rest_dir, rest_hint).inverted()


def two_bone(root, target, l1, l2, hint):
    """Joint position and end position for a two-bone chain reaching for target; the middle
    joint bends toward hint. The reach is clamped just short of straight."""
    v = target - root
    d = max(min(v.length, (l1 + l2) * 0.999), abs(l1 - l2) * 1.01 + 1e-4)
    vd = v.normalized()
    cos_a = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)
    a = math.acos(max(-1.0, min(1.0, cos_a)))
    f = (hint - vd * hint.dot(vd)).normalized()
    joint = root + (vd * math.cos(a) + f * math.sin(a)) * l1
    end = root + vd * d
    return joint, end


class Pose:
    """One frame: hips offset and rotation, spine rotations, IK targets for hands and feet."""

    def __init__(self):
        self.hips_offset = Vector((0, 0, 0))
        self.rot = {}  # bone -> rotation relative to parent (armature axes)
        self.foot = {}  # side -> (ankle target, foot rotation in armature space)
        self.hand = {}  # side -> (wrist target, elbow hint)
        self.hand_rot = {}  # side -> rotation of the hand relative to the forearm


def solve(pose):
    """Global rotations and positions of every bone for a Pose."""
    G = {}
    P = {}

    def place(name, parent):
        P[name] = P[parent] + G[parent] @ (HEAD[name] - HEAD[parent])

    G["Hips"] = pose.rot.get("Hips", Matrix.Identity(3))
    P["Hips"] = HEAD["Hips"] + pose.hips_offset
    for name in ("Spine", "Chest", "Neck", "Head"):
        par = PARENT[name]
        place(name, par)
        G[name] = G[par] @ pose.rot.get(name, Matrix.Identity(3))

    for side in ("L", "R"):
        ul, ll, ft = "UpperLeg." + side, "LowerLeg." + side, "Foot." + side
        place(ul, "Hips")
        rest_ul = TAIL[ul] - HEAD[ul]
        rest_ll = TAIL[ll] - HEAD[ll]
        if side in pose.foot:
            target, foot_rot = pose.foot[side]
            hint = G["Hips"] @ FORWARD
            knee, ankle = two_bone(P[ul], target, length(ul), length(ll), hint)
            G[ul] = aim(rest_ul, FORWARD, knee - P[ul], hint)
            P[ll] = knee
            G[ll] = aim(rest_ll, FORWARD, ankle - knee, hint)
        else:
            G[ul] = G["Hips"] @ pose.rot.get(ul, Matrix.Identity(3))
            place(ll, ul)
            G[ll] = G[ul] @ pose.rot.get(ll, Matrix.Identity(3))
            foot_rot = G[ll]
        place(ft, ll)
        G[ft] = foot_rot

        ua, la, hd = "UpperArm." + side, "LowerArm." + side, "Hand." + side
        place(ua, "Chest")
        rest_ua = TAIL[ua] - HEAD[ua]
        rest_la = TAIL[la] - HEAD[la]
        back = Vector((0, 1, 0))
        if side in pose.hand:
            target, hint = pose.hand[side]
            elbow, wrist = two_bone(P[ua], target, length(ua), length(la), hint)
            G[ua] = aim(rest_ua, back, elbow - P[ua], hint)
            P[la] = elbow
            G[la] = aim(rest_la, back, wrist - elbow, hint)
        else:
            G[ua] = G["Chest"] @ pose.rot.get(ua, Matrix.Identity(3))
            place(la, ua)
            G[la] = G[ua] @ pose.rot.get(la, Matrix.Identity(3))
        place(hd, la)
        G[hd] = G[la] @ pose.hand_rot.get(side, Matrix.Identity(3))
    return G, P


def _rest_rot(rig):
    return {b.name: b.matrix_local.to_3x3() for b in rig.data.bones}


def keyframe_clip(rig, name, frames, pose_at):
    """Bake pose_at(t in [0,1]) at frames+1 evenly spaced keys (the last repeats the first for
    looping clips) into an action pushed onto its own NLA track, so the exporter writes it as
    an animation of that name."""
    rest = _rest_rot(rig)
    action = bpy.data.actions.new(name)
    rig.animation_data_create()
    rig.animation_data.action = action
    prev = {}
    for f in range(frames + 1):
        G, _ = solve(pose_at(f / frames))
        for bname in BONE_NAMES:
            par = PARENT[bname]
            D = G[bname] if par is None else G[par].inverted() @ G[bname]
            r = rest[bname]
            q = (r.inverted() @ D @ r).to_quaternion()
            if bname in prev and prev[bname].dot(q) < 0:
                q.negate()
            prev[bname] = q
            pb = rig.pose.bones[bname]
            pb.rotation_quaternion = q
            pb.keyframe_insert("rotation_quaternion", frame=f, group=bname)
            if par is None:
                pb.location = r.inverted() @ pose_at(f / frames).hips_offset
                pb.keyframe_insert("location", frame=f, group=bname)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "LINEAR"
    action.use_frame_range = True
    action.frame_start, action.frame_end = 0, frames
    action.use_fake_user = True
    track = rig.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, 0, action)
    rig.animation_data.action = None
    for pb in rig.pose.bones:
        pb.rotation_quaternion = Quaternion()
        pb.location = Vector()
    return action


def ground_point(pose_fn, t, bone="Foot.L"):
    """World-space (armature) head of a bone at time t: used by the checks and previews."""
    _, P = solve(pose_fn(t))
    return P[bone]
