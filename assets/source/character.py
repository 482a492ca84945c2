# Rigged characters: one skeleton and one set of clips for everyone; roles and species differ in colours and props.
#
#   blender -b -P assets/source/character.py -- assets/models/guest.glb
# The output's name picks the character (guest, guest_hair, guest_alien, guest_robot, player, receptionist, cleaner,
# loader).
# Every part is a rigid piece bound wholly to one bone, so the chunky toy-like look bends at the joints only.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bpy
import kit

ROLE = os.path.splitext(os.path.basename(kit.output_path()))[0]

# Bones in game axes (+X the character's right, +Y up, +Z where it faces): name, parent, head, tail.
BONES = [
    ("Hips", None, (0, 0.78, 0), (0, 0.95, 0)),
    ("Chest", "Hips", (0, 0.95, 0), (0, 1.3, 0)),
    ("Head", "Chest", (0, 1.32, 0), (0, 1.72, 0)),
    ("UpperArm.R", "Chest", (0.33, 1.27, 0), (0.36, 0.99, 0)),
    ("ForeArm.R", "UpperArm.R", (0.36, 0.99, 0), (0.37, 0.74, 0)),
    ("UpperArm.L", "Chest", (-0.33, 1.27, 0), (-0.36, 0.99, 0)),
    ("ForeArm.L", "UpperArm.L", (-0.36, 0.99, 0), (-0.37, 0.74, 0)),
    ("Thigh.R", "Hips", (0.13, 0.8, 0), (0.13, 0.43, 0)),
    ("Shin.R", "Thigh.R", (0.13, 0.43, 0), (0.13, 0.06, 0)),
    ("Thigh.L", "Hips", (-0.13, 0.8, 0), (-0.13, 0.43, 0)),
    ("Shin.L", "Thigh.L", (-0.13, 0.43, 0), (-0.13, 0.06, 0)),
]

LOOKS = {
    #              suit       pants      skin      hat
    "guest":        ("#ffffff", "#596279", "#f1c9a5", "#ffffff"),
    "guest_alien":  ("#ffffff", "#3d4250", "#8ee06a", None),
    "guest_hair":   ("#ffffff", "#5b4636", "#a86f45", None),
    "guest_robot":  ("#ffffff", "#4a5060", "#d9955a", None),
    "player":       ("#f08a24", "#2f3e66", "#f3cfb0", None),
    "receptionist": ("#d94452", "#23262e", "#f1c9a5", "#d94452"),
    "cleaner":      ("#9b5de5", "#4a3a6b", "#e0b08a", "#4cc9f0"),
    "loader":       ("#f7c531", "#3d4250", "#c98e68", "#ff8c1a"),
}
suit_hex, pants_hex, skin_hex, hat_hex = LOOKS[ROLE]
guest = ROLE.startswith("guest")

kit.reset()
# Guests' suits are "tint" materials: the scene's colour for each traveller multiplies their white.
suit = kit.material("suit", colour=suit_hex) if not guest else kit.material("tint_suit", colour=suit_hex)
pants = kit.material("pants", colour=pants_hex)
skin = kit.material("skin", colour=skin_hex)
dark = kit.material("dark")
shoe = kit.material("shoe", colour="#2a2f3a")

parts = {}


def part(bone, obj):
    group = obj.vertex_groups.new(name=bone)
    group.add([v.index for v in obj.data.vertices], 1.0, "REPLACE")
    parts.setdefault(bone, []).append(obj)
    return obj


# Body
part("Hips", kit.capsule("Pelvis", (0, 0.84, 0), (0.46, 0.3, 0.32), pants, detail=1))
part("Chest", kit.capsule("Torso", (0, 1.1, 0), (0.56, 0.56, 0.38), suit, detail=2))
for side, x in (("R", 1), ("L", -1)):
    part("UpperArm." + side, kit.capsule("Upper" + side, (0.35 * x, 1.12, 0), (0.15, 0.36, 0.15), suit, detail=1))
    part("ForeArm." + side, kit.capsule("Fore" + side, (0.365 * x, 0.88, 0), (0.13, 0.28, 0.13), suit, detail=1))
    part("ForeArm." + side, kit.sphere("Hand" + side, (0.37 * x, 0.72, 0), (0.13, 0.13, 0.13), skin, detail=1))
    part("Thigh." + side, kit.capsule("Thigh" + side, (0.13 * x, 0.61, 0), (0.19, 0.42, 0.2), pants, detail=1))
    part("Shin." + side, kit.capsule("Shin" + side, (0.13 * x, 0.27, 0), (0.17, 0.38, 0.18), pants, detail=1))
    part("Shin." + side, kit.box("Shoe" + side, (0.13 * x, 0.05, 0.04), (0.18, 0.1, 0.28), shoe, bevel=0.04))

# Head and face
if ROLE == "guest_robot":
    part("Head", kit.box("Skull", (0, 1.55, 0), (0.4, 0.36, 0.36), skin, bevel=0.08))
    part("Head", kit.box("Visor", (0, 1.57, 0.17), (0.3, 0.08, 0.04), kit.material("glow", glow=True), bevel=0.02))
    part("Head", kit.cylinder("Aerial", (0, 1.79, 0), 0.03, 0.14, kit.material("silver"), vertices=6))
    part("Head", kit.sphere("AerialTip", (0, 1.88, 0), (0.07, 0.07, 0.07), kit.material("yellow", glow=True), detail=1))
else:
    part("Head", kit.sphere("Face", (0, 1.55, 0), (0.42, 0.42, 0.42), skin, detail=2))
    big = 1.6 if ROLE == "guest_alien" else 1.0
    for x in (-0.08, 0.08):
        part("Head", kit.sphere("Eye", (x, 1.58, 0.185), (0.06 * big, 0.08 * big, 0.03), dark, detail=1))
    if ROLE == "guest_alien":
        for x in (-0.1, 0.1):
            part("Head", kit.cylinder("Antenna", (x * 1.2, 1.82, 0), 0.025, 0.2, skin, vertices=6, rotation=(0, 0, 20 * (1 if x > 0 else -1))))
            part("Head", kit.sphere("Bulb", (x * 1.9, 1.93, 0), (0.08, 0.08, 0.08), kit.material("yellow", glow=True), detail=1))

if ROLE == "player":
    part("Head", kit.box("Visor", (0, 1.58, 0.17), (0.3, 0.12, 0.08), kit.material("navy"), bevel=0.03))
    part("Head", kit.box("VisorGlow", (0, 1.58, 0.208), (0.24, 0.05, 0.01), kit.material("glow", glow=True), bevel=0.005))
    part("Chest", kit.box("Badge", (0.12, 1.2, 0.19), (0.12, 0.1, 0.03), kit.material("yellow"), bevel=0.01))
elif ROLE == "receptionist":
    part("Head", kit.cylinder("Hat", (0, 1.76, 0), 0.3, 0.12, kit.material("hat", colour=hat_hex), bevel=0.02))
    part("Chest", kit.box("Collar", (0, 1.33, 0.1), (0.26, 0.08, 0.12), kit.material("white"), bevel=0.02))
    part("Chest", kit.box("Tie", (0, 1.18, 0.19), (0.07, 0.22, 0.03), kit.material("yellow"), bevel=0.01))
elif ROLE == "cleaner":
    part("Head", kit.sphere("Cap", (0, 1.67, -0.01), (0.44, 0.22, 0.44), kit.material("hat", colour=hat_hex), detail=2))
    part("Head", kit.box("Brim", (0, 1.66, 0.2), (0.3, 0.03, 0.14), kit.material("hat", colour=hat_hex), bevel=0.01))
    part("ForeArm.R", kit.cylinder("MopStick", (0.37, 0.75, 0.12), 0.045, 1.5, kit.material("silver"), vertices=6))
    part("ForeArm.R", kit.box("MopHead", (0.37, 0.04, 0.12), (0.34, 0.1, 0.16), kit.material("hat", colour=hat_hex), bevel=0.03))
elif ROLE == "loader":
    part("Head", kit.sphere("HardHat", (0, 1.68, 0), (0.46, 0.26, 0.46), kit.material("hat", colour=hat_hex), detail=2))
    part("Chest", kit.box("Stripe", (0, 1.12, 0.19), (0.5, 0.06, 0.03), kit.material("white", glow=True), bevel=0.01))
    part("Chest", kit.box("StripeBack", (0, 1.12, -0.19), (0.5, 0.06, 0.03), kit.material("white", glow=True), bevel=0.01))
elif guest:
    # Seen from the game's camera a traveller is mostly the top of a head: a white cap, dark hair, a green alien
    # or a copper robot tell them apart at a glance.
    if hat_hex:
        part("Head", kit.sphere("Cap", (0, 1.67, -0.02), (0.43, 0.2, 0.43), kit.material("white"), detail=2))
    elif ROLE == "guest_hair":
        part("Head", kit.sphere("Hair", (0, 1.66, -0.04), (0.45, 0.28, 0.44), kit.material("hair", colour="#3a2418"), detail=2))
    part("ForeArm.R", kit.box("Case", (0.42, 0.52, 0), (0.14, 0.34, 0.46), kit.material("case", colour="#a0673a"), bevel=0.04))
    part("ForeArm.R", kit.box("Handle", (0.4, 0.71, 0), (0.05, 0.05, 0.2), kit.material("handle", colour="#4a3020"), bevel=0.01))

# One mesh, one vertex group per bone.
everything = [o for group in parts.values() for o in group]
body = kit.join("Character", everything)

bpy.ops.object.armature_add(enter_editmode=True)
rig = bpy.context.active_object
rig.name = "Rig"
rig.data.name = "Rig"
edit = rig.data.edit_bones
for b in list(edit):
    edit.remove(b)
for name, parent, head, tail in BONES:
    b = edit.new(name)
    b.head = kit._game_to_blender(head)
    b.tail = kit._game_to_blender(tail)
    b.roll = 0.0
    if parent:
        b.parent = edit[parent]
        b.use_connect = False
bpy.ops.object.mode_set(mode="OBJECT")

body.parent = rig
mod = body.modifiers.new("rig", "ARMATURE")
mod.object = rig

# Clips. Angles are degrees about each bone's own X (a limb swings forward with a positive value: the sign is
# found once from the rest pose, so the clips read the same for bones pointing up or down).
for pb in rig.pose.bones:
    pb.rotation_mode = "XYZ"


def forward_sign(name):
    pb = rig.pose.bones[name]
    pb.rotation_euler = (0.3, 0, 0)
    bpy.context.view_layer.update()
    moved = rig.matrix_world @ pb.tail
    pb.rotation_euler = (0, 0, 0)
    bpy.context.view_layer.update()
    rest = rig.matrix_world @ pb.tail
    # Forward is game +Z, Blender -Y; a bone whose tail rises (points up) counts lean forward as forward.
    return 1.0 if (moved - rest).y < 0 else -1.0


SIGN = {name: forward_sign(name) for name, *_ in BONES}


def key(frame, pose):
    """pose: bone -> (forward swing, side swing, twist) in degrees, or for 'lift' the hips' rise in metres."""
    bpy.context.scene.frame_set(frame)
    for pb in rig.pose.bones:
        x, y, z = pose.get(pb.name, (0, 0, 0))
        s = SIGN[pb.name]
        pb.rotation_euler = (math.radians(x) * s, math.radians(z), math.radians(y) * s)
        pb.keyframe_insert("rotation_euler", frame=frame)
        pb.location = (0, pose.get("lift", 0.0) if pb.name == "Hips" else 0, 0)
        pb.keyframe_insert("location", frame=frame)


FPS = 24
bpy.context.scene.render.fps = FPS


def clip(name, keys):
    """keys: list of (seconds, pose); the last pose should repeat the first for a clean loop."""
    action = bpy.data.actions.new(name)
    rig.animation_data_create()
    rig.animation_data.action = action
    for t, pose in keys:
        key(int(round(t * FPS)) + 1, pose)
    track = rig.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, int(action.frame_range[0]), action)
    rig.animation_data.action = None


def stride(t, carry=False):
    """A walk pose at phase t (0..1)."""
    s = math.sin(t * 2 * math.pi)
    c = math.cos(t * 2 * math.pi)
    pose = {
        "Thigh.R": (28 * s, 0, 0), "Thigh.L": (-28 * s, 0, 0),
        "Shin.R": (-22 * max(0.0, -c) - 8, 0, 0), "Shin.L": (-22 * max(0.0, c) - 8, 0, 0),
        "Chest": (6 if carry else 3, 0, 4 * s), "Head": (-3 if carry else 0, 0, -3 * s),
        "lift": 0.035 * abs(math.cos(t * 2 * math.pi)),
    }
    if carry:
        # Both hands at the sides of the lowest pack of a stack held in front of the chest.
        pose.update({"UpperArm.R": (25, 10, 0), "ForeArm.R": (70, 0, 0), "UpperArm.L": (25, -10, 0), "ForeArm.L": (70, 0, 0)})
    else:
        pose.update({"UpperArm.R": (-24 * s, 4, 0), "UpperArm.L": (24 * s, -4, 0),
                     "ForeArm.R": (12 + 10 * max(0.0, -s), 0, 0), "ForeArm.L": (12 + 10 * max(0.0, s), 0, 0)})
    return pose


def cycle(seconds, pose_at, steps=8):
    return [(seconds * i / steps, pose_at(i / steps)) for i in range(steps + 1)]


clip("idle", cycle(2.4, lambda t: {"Chest": (1.5 * math.sin(t * 2 * math.pi), 0, 0),
                                  "Head": (-1.5 * math.sin(t * 2 * math.pi), 0, 2 * math.sin(t * 2 * math.pi)),
                                  "UpperArm.R": (2 * math.sin(t * 2 * math.pi), 3, 0), "UpperArm.L": (2 * math.sin(t * 2 * math.pi), -3, 0),
                                  "ForeArm.R": (8, 0, 0), "ForeArm.L": (8, 0, 0)}, steps=4))
clip("walk", cycle(0.8, stride))
clip("carry", cycle(0.8, lambda t: stride(t, carry=True)))
# Lying on its back is the look's own pose in the pod; the clip relaxes the limbs and breathes.
clip("sleep", cycle(3.0, lambda t: {"Chest": (-2 - 2 * math.sin(t * 2 * math.pi), 0, 0), "Head": (-10, 0, 15),
                                   "UpperArm.R": (8, 12, 0), "UpperArm.L": (8, -12, 0),
                                   "ForeArm.R": (30, 0, 0), "ForeArm.L": (30, 0, 0),
                                   "Thigh.R": (4, 3, 0), "Thigh.L": (4, -3, 0)}, steps=4))
clip("work", cycle(0.6, lambda t: {"Chest": (8, 0, 5 * math.sin(t * 2 * math.pi)), "Head": (6, 0, 0),
                                  "UpperArm.R": (45 + 20 * math.sin(t * 2 * math.pi), 8, 0),
                                  "UpperArm.L": (45 - 20 * math.sin(t * 2 * math.pi), -8, 0),
                                  "ForeArm.R": (50, 0, 0), "ForeArm.L": (50, 0, 0),
                                  "lift": -0.02 * abs(math.sin(t * 2 * math.pi))}, steps=6))
clip("bored", cycle(3.0, lambda t: {"Head": (12, 0, 14 + 4 * math.sin(t * 2 * math.pi)), "Chest": (-3, 0, 3),
                                   "UpperArm.R": (-10, 35, 0), "ForeArm.R": (95, 0, 0),
                                   "UpperArm.L": (-10, -35, 0), "ForeArm.L": (95, 0, 0),
                                   "Thigh.R": (6 * max(0.0, math.sin(t * 4 * math.pi)), 0, 0),
                                   "lift": 0.0}, steps=8))
bpy.context.scene.frame_set(1)
kit.export(animations=True)
