# The shared modelling kit of every model script: palette, bevelled parts placed in game axes, and the export.
#
# Each model script runs in Blender without a window:
#   blender -b --factory-startup -P assets/source/<name>.py -- assets/models/<name>.glb
# Positions and sizes are written in the game's axes (+X right, +Y up, +Z toward the camera's side, the way a
# station faces its queue); the kit turns them into Blender's Z-up axes so the exporter's Y-up conversion lands
# them back where they were written.
import math
import os
import sys

import bpy
import bmesh
from mathutils import Vector

# One small palette for the whole station: soft whites, a teal accent, warm yellow, glowing cyan.
PALETTE = {
    "white": "#eef2f8",
    "panel": "#dfe6f0",
    "teal": "#26b5a8",
    "yellow": "#ffd166",
    "navy": "#1b2a4a",
    "glow": "#59d8ff",
    "sky": "#8fb8ff",
    "pillow": "#ffffff",
    "green": "#34c46b",
    "darkgreen": "#1f8a4a",
    "cream": "#f4f1de",
    "gold": "#f7c531",
    "amber": "#e09a1a",
    "o2": "#2f7fe0",
    "o2glow": "#36c8f0",
    "silver": "#d8dde6",
    "slate": "#596279",
    "dark": "#23262e",
    "glass": "#8fe3ff",
    "skin": "#f1c9a5",
    # The props' own: pads, the bin, the O2 rack, the dock's hazard yellow and the ships' engine glow.
    "padbase": "#3b2a6b",
    "lavender": "#e2c6ff",
    "red": "#c0392b",
    "steel": "#8a94a6",
    "hazard": "#f2c230",
    "beacon": "#ff8a3d",
    "lamp": "#fff2c4",
    "bench": "#5a7bd8",
    "leaf": "#4caf50",
    "leaflight": "#66c86a",
    "locker": "#c9d3e3",
}


def _linear(hex_colour):
    h = hex_colour.lstrip("#")
    out = []
    for i in (0, 2, 4):
        c = int(h[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return out


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


_materials = {}


def material(name, glow=False, alpha=1.0, colour=None):
    """A flat material from the palette; `glow` makes it emissive, `alpha` below 1 makes it glass."""
    key = (name, glow, alpha, colour)
    if key in _materials:
        return _materials[key]
    m = bpy.data.materials.new(name + ("_glow" if glow else "") + ("_glass" if alpha < 1 else ""))
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    rgb = _linear(colour or PALETTE[name])
    bsdf.inputs["Base Color"].default_value = (*rgb, 1.0)
    bsdf.inputs["Roughness"].default_value = 0.6
    if glow:
        bsdf.inputs["Emission"].default_value = (*rgb, 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if alpha < 1:
        bsdf.inputs["Alpha"].default_value = alpha
        m.blend_method = "BLEND"
    _materials[key] = m
    return m


def _game_to_blender(p):
    x, y, z = p
    return Vector((-x, -z, y))


def _size_to_blender(s):
    x, y, z = s
    return Vector((x, z, y))


def _finish(obj, mat, bevel, segments=1):
    obj.data.materials.append(mat)
    if bevel > 0:
        mod = obj.modifiers.new("bevel", "BEVEL")
        mod.width = bevel
        mod.segments = segments
        mod.limit_method = "ANGLE"
        bpy.context.view_layer.objects.active = obj
        bpy.ops.object.modifier_apply(modifier=mod.name)
    # Smooth across the bevels, sharp at the corners they leave.
    for poly in obj.data.polygons:
        poly.use_smooth = True
    obj.data.use_auto_smooth = True
    obj.data.auto_smooth_angle = math.radians(35)
    return obj


def _place(obj, centre, rotation_deg):
    obj.location = _game_to_blender(centre)
    rx, ry, rz = rotation_deg
    # Game Euler (x, y, z) about game axes; game X is Blender -X, game Y is Blender Z, game Z is Blender -Y.
    # That mapping is a mirror, so a turn written here comes out the other way round from the same turn in a scene
    # (a yaw of +45 here is a scene's -45); symmetric parts don't mind, the upgrade pad's chevron writes its yaws so.
    obj.rotation_mode = "XYZ"
    obj.rotation_euler = (math.radians(-rx), math.radians(-rz), math.radians(ry))


def _apply_scale(obj, size):
    obj.scale = _size_to_blender(size)
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    obj.select_set(False)


def box(name, centre, size, mat, bevel=0.03, rotation=(0, 0, 0)):
    bpy.ops.mesh.primitive_cube_add(size=1.0)
    obj = bpy.context.active_object
    obj.name = name
    _apply_scale(obj, size)
    _place(obj, centre, rotation)
    return _finish(obj, mat, min(bevel, min(size) * 0.45))


def cylinder(name, centre, diameter, height, mat, bevel=0.03, vertices=16, rotation=(0, 0, 0), depth=None):
    """Upright (along game Y) unless turned; `depth` makes it elliptical along game Z."""
    bpy.ops.mesh.primitive_cylinder_add(vertices=vertices, radius=0.5, depth=1.0)
    obj = bpy.context.active_object
    obj.name = name
    _apply_scale(obj, (diameter, height, depth if depth is not None else diameter))
    _place(obj, centre, rotation)
    return _finish(obj, mat, min(bevel, height * 0.45, diameter * 0.45))


def _round_normals(obj, normal_of):
    """Normals written out from the shape itself: Blender's own smoothing of round parts is not the same bits run to
    run, these are."""
    me = obj.data
    me.use_auto_smooth = True
    normals = []
    for v in me.vertices:
        n = normal_of(Vector(v.co))
        n = n.normalized() if n.length > 1e-9 else Vector((0, 0, 1))
        normals.append(tuple(round(c, 4) for c in n))
    me.normals_split_custom_set_from_vertices(normals)


def sphere(name, centre, size, mat, detail=2, rotation=(0, 0, 0)):
    # An icosphere: UV spheres' pole fans smooth to different last bits run to run.
    bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=detail, radius=0.5)
    obj = bpy.context.active_object
    obj.name = name
    _apply_scale(obj, size)
    s = _size_to_blender(size)
    _finish(obj, mat, 0)
    _round_normals(obj, lambda p: Vector((p.x / (s.x * s.x), p.y / (s.y * s.y), p.z / (s.z * s.z))))
    _place(obj, centre, rotation)
    return obj


def capsule(name, centre, size, mat, detail=3, rotation=(0, 0, 0)):
    """A pill whose full extents are `size`; its long axis is game Y."""
    w, h, d = size
    bm = bmesh.new()
    # A stretched icosphere: UV spheres' pole fans smooth to different last bits run to run.
    bmesh.ops.create_icosphere(bm, subdivisions=detail, radius=0.5)
    half = max(h / max(w, 1e-6) - 1.0, 0.0) * 0.5  # in a unit-wide pill
    for v in bm.verts:
        v.co.z += half if v.co.z > 1e-6 else (-half if v.co.z < -1e-6 else 0.0)
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    obj = bpy.data.objects.new(name, me)
    bpy.context.collection.objects.link(obj)
    sx, sy, sz = w, d, (w if h >= w else h)
    obj.scale = Vector((sx, sy, sz))
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    obj.select_set(False)
    _finish(obj, mat, 0)
    end = half * sz  # centres of the two end caps along Blender Z

    def normal(p):
        z = p.z - end if p.z > end else (p.z + end if p.z < -end else 0.0)
        return Vector((p.x / (sx * sx), p.y / (sy * sy), z / (sz * sz)))
    _round_normals(obj, normal)
    _place(obj, centre, rotation)
    return obj


def join(name, objects):
    """Joins parts into one object, so a static prop exports as one mesh with a primitive per material."""
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.object.join()
    obj = bpy.context.active_object
    obj.name = name
    obj.data.name = name
    settle(obj)
    return obj


def settle(obj):
    """Applies any modifiers left and snaps every vertex to a tenth of a millimetre, so that float noise in Blender's
    operators never reaches the file: `make models` writes the same bytes every run."""
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    for mod in list(obj.modifiers):
        bpy.ops.object.modifier_apply(modifier=mod.name)
    for v in obj.data.vertices:
        v.co = Vector(tuple(round(c, 4) for c in v.co))
    obj.select_set(False)


def output_path():
    argv = sys.argv
    if "--" in argv and len(argv) > argv.index("--") + 1:
        return os.path.abspath(argv[argv.index("--") + 1])
    here = os.path.dirname(os.path.abspath(__file__))
    name = os.path.splitext(os.path.basename(bpy.context.space_data.text.filepath if bpy.context.space_data else ""))[0]
    return os.path.join(here, "..", "models", name + ".glb")


def export(animations=False):
    path = output_path()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_apply=True,
        export_yup=True,
        export_texcoords=False,
        export_normals=True,
        export_colors=False,
        export_materials="EXPORT",
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_animations=animations,
        export_skins=animations,
        export_def_bones=True,
        export_nla_strips=True,
        export_morph=False,
    )
    print("wrote", path)
