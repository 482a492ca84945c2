# The sleep pod's bed: a rounded white base with a blue mattress, a pillow and a glowing strip at its foot.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
parts = [
    kit.box("Base", (0, 0.25, 0), (1.3, 0.5, 2.3), kit.material("white"), bevel=0.1),
    kit.box("Rail", (0, 0.47, 0), (1.34, 0.06, 2.34), kit.material("teal"), bevel=0.03),
    kit.box("Plinth", (0, 0.03, 0), (1.2, 0.06, 2.2), kit.material("slate"), bevel=0.02),
    kit.box("Mattress", (0, 0.55, 0.02), (1.1, 0.12, 2.06), kit.material("sky"), bevel=0.05),
    kit.box("Pillow", (0, 0.66, -0.75), (0.7, 0.12, 0.4), kit.material("pillow"), bevel=0.05),
    kit.box("Light", (0, 0.2, 1.155), (0.8, 0.08, 0.02), kit.material("glow", glow=True), bevel=0.01),
]
kit.join("SleepPod", parts)
kit.export()
