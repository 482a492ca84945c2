# A room's locker: a pale cabinet with a glowing cyan door panel toward the room (+Z), a handle and a vent.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
slate = kit.material("slate")
parts = [
    kit.box("Body", (0, 0.55, 0), (0.45, 1.1, 0.45), kit.material("locker"), bevel=0.04),
    kit.box("Foot", (0, 0.03, 0), (0.4, 0.06, 0.4), slate, bevel=0),
    kit.box("Door", (0, 0.58, 0.226), (0.34, 0.74, 0.02), kit.material("glow", glow=True), bevel=0),
    kit.box("Handle", (0.12, 0.6, 0.24), (0.03, 0.16, 0.03), kit.material("white"), bevel=0),
    kit.box("Vent", (0, 1.02, 0.226), (0.26, 0.05, 0.02), slate, bevel=0),
]
kit.join("Locker", parts)
kit.export()
