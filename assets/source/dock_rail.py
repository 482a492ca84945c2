# The rail at each end of the dock, 5 m along X: a yellow top bar and a grey mid rail on five posts with round feet.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
steel, dark = kit.material("slate"), kit.material("dark")
parts = [
    kit.box("Bar", (0, 0.8, 0), (5.0, 0.07, 0.1), kit.material("hazard"), bevel=0.025),
    kit.box("Mid", (0, 0.42, 0), (4.9, 0.05, 0.06), steel, bevel=0),
]
for i in range(5):
    x = -2.45 + 1.225 * i
    parts.append(kit.cylinder("Post%d" % i, (x, 0.4, 0), 0.09, 0.78, steel, bevel=0, vertices=8))
    parts.append(kit.cylinder("Foot%d" % i, (x, 0.02, 0), 0.2, 0.04, dark, bevel=0, vertices=8))
kit.join("DockRail", parts)
kit.export()
