# One sliding panel of the dock gate, as the gate's left panel stands (its inner edge toward +Z; the right panel is
# the same turned round): a glass pane in a slate frame with a glowing teal edge where the two panels meet.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
slate = kit.material("slate")
parts = [
    kit.box("Top", (0, 2.29, 0), (0.1, 0.12, 1.18), slate, bevel=0.02),
    kit.box("Bottom", (0, 0.13, 0), (0.1, 0.16, 1.18), slate, bevel=0.02),
    kit.box("Stile", (0, 1.2, -0.55), (0.1, 2.3, 0.08), slate, bevel=0.02),
    kit.box("Edge", (0, 1.2, 0.56), (0.12, 2.3, 0.06), kit.material("teal", glow=True), bevel=0),
    kit.box("Bar", (0, 1.05, 0.0), (0.08, 0.06, 1.06), kit.material("silver"), bevel=0),
    kit.box("Pane", (0, 1.2, -0.01), (0.05, 2.06, 1.06), kit.material("glass", alpha=0.3), bevel=0),
]
kit.join("GateDoor", parts)
kit.export()
