# A post of the dock gate between its panels and the glass wall: a slate pillar with rounded edges, a glowing teal
# strip down each face (toward the dock and the station) and a white cap.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
glow = kit.material("teal", glow=True)
parts = [
    kit.box("Post", (0, 1.17, 0), (0.32, 2.34, 0.16), kit.material("slate"), bevel=0.04),
    kit.box("Foot", (0, 0.08, 0), (0.36, 0.16, 0.16), kit.material("dark"), bevel=0.03),
    kit.box("Cap", (0, 2.36, 0), (0.36, 0.08, 0.16), kit.material("white"), bevel=0.025),
    kit.box("StripW", (-0.165, 1.3, 0), (0.02, 1.7, 0.05), glow, bevel=0.006),
    kit.box("StripE", (0.165, 1.3, 0), (0.02, 1.7, 0.05), glow, bevel=0.006),
]
kit.join("GateJamb", parts)
kit.export()
