# A concourse bench: two blue cushions on a slate frame with two legs and a teal strip along the front.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
blue, slate = kit.material("bench"), kit.material("slate")
parts = [
    kit.box("CushionL", (-0.45, 0.37, 0), (0.88, 0.14, 0.6), blue, bevel=0.05),
    kit.box("CushionR", (0.45, 0.37, 0), (0.88, 0.14, 0.6), blue, bevel=0.05),
    kit.box("Frame", (0, 0.28, 0), (1.74, 0.05, 0.54), slate, bevel=0),
    kit.box("LegL", (-0.66, 0.13, 0), (0.12, 0.26, 0.46), slate, bevel=0.03),
    kit.box("LegR", (0.66, 0.13, 0), (0.12, 0.26, 0.46), slate, bevel=0.03),
    kit.box("Strip", (0, 0.28, 0.275), (1.6, 0.03, 0.02), kit.material("teal", glow=True), bevel=0),
]
kit.join("Bench", parts)
kit.export()
