# The landing pad of a dock's ship point: a dark disc ringed in glowing yellow with four hazard marks toward the
# middle, where the shuttle sets down.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
yellow = kit.material("yellow", glow=True)
parts = [
    kit.cylinder("Disc", (0, 0.01, 0), 1.4, 0.02, kit.material("dark"), bevel=0, vertices=24),
    kit.cylinder("Ring", (0, 0.016, 0), 1.34, 0.02, yellow, bevel=0, vertices=24),
    kit.cylinder("Inner", (0, 0.02, 0), 1.16, 0.02, kit.material("navy"), bevel=0, vertices=24),
]
for i, (x, z) in enumerate(((0.42, 0), (-0.42, 0), (0, 0.42), (0, -0.42))):
    size = (0.16, 0.02, 0.06) if x else (0.06, 0.02, 0.16)
    parts.append(kit.box("Mark%d" % i, (x, 0.026, z), size, yellow, bevel=0))
kit.join("LandingPad", parts)
kit.export()
