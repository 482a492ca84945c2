# The bin beside the O2 service: a red can with two dark bands and a slate lid with a handle.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
red, dark, slate = kit.material("red"), kit.material("dark"), kit.material("slate")
parts = [
    kit.cylinder("Can", (0, 0.48, 0), 0.88, 0.96, red, bevel=0.05, vertices=16),
    kit.cylinder("BandLow", (0, 0.18, 0), 0.9, 0.06, dark, bevel=0, vertices=16),
    kit.cylinder("BandHigh", (0, 0.8, 0), 0.9, 0.06, dark, bevel=0, vertices=16),
    kit.cylinder("Lid", (0, 1.0, 0), 0.98, 0.08, slate, bevel=0.03, vertices=16),
    kit.box("Handle", (0, 1.07, 0), (0.32, 0.06, 0.1), kit.material("silver"), bevel=0.02),
]
kit.join("Bin", parts)
kit.export()
