# The level pad: the upgrade pad's disc and ring with a six-pointed star of three crossed bars instead of the
# chevron. Ring and star are "tint" materials, so the scene colours the pad.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
base = kit.material("padbase")
tint = kit.material("tint_ring", glow=True, colour="#ffffff")
parts = [
    kit.cylinder("Pad", (0, 0.03, 0), 1.8, 0.06, base, bevel=0.02, vertices=20),
    kit.cylinder("Ring", (0, 0.065, 0), 1.6, 0.02, tint, bevel=0, vertices=20),
    kit.cylinder("Inner", (0, 0.07, 0), 1.3, 0.02, base, bevel=0, vertices=20),
]
for i, yaw in enumerate((0, 60, 120)):
    parts.append(kit.box("Star%d" % i, (0, 0.095, 0), (0.9, 0.03, 0.16), tint, bevel=0, rotation=(0, yaw, 0)))
kit.join("LevelPad", parts)
kit.export()
