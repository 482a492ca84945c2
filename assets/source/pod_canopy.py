# The sleep pod's canopy: a glass pill with a white frame band, modelled lying along its own Y (the pod turns it flat).
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
glass = kit.capsule("Glass", (0, 0, 0), (1.25, 2.3, 0.9), kit.material("glass", alpha=0.3))
band = kit.cylinder("Band", (0, 0.55, 0), 1.28, 0.07, kit.material("white"), bevel=0.015, vertices=16, depth=0.93)
kit.join("PodCanopy", [band, glass])
kit.export()
