# An upgrade pad on the floor: a dark purple disc with a glowing ring and a lavender chevron pointing ahead. The
# ring is a "tint" material: each pad's scene colour says what it upgrades.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
base = kit.material("padbase")
arrow = kit.material("lavender", glow=True)
parts = [
    kit.cylinder("Pad", (0, 0.03, 0), 1.8, 0.06, base, bevel=0.02, vertices=20),
    kit.cylinder("Ring", (0, 0.065, 0), 1.6, 0.02, kit.material("tint_ring", glow=True, colour="#ffffff"), bevel=0, vertices=20),
    kit.cylinder("Inner", (0, 0.07, 0), 1.3, 0.02, base, bevel=0, vertices=20),
    # The chevron points ahead (+Z); a turn in the kit goes the other way round from the same turn in a scene.
    kit.box("ArrowL", (-0.17, 0.09, 0.05), (0.12, 0.03, 0.6), arrow, bevel=0, rotation=(0, -45, 0)),
    kit.box("ArrowR", (0.17, 0.09, 0.05), (0.12, 0.03, 0.6), arrow, bevel=0, rotation=(0, 45, 0)),
]
kit.join("UpgradePad", parts)
kit.export()
