# The O2 pod's sliding glass: an open tube centred on its own origin.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
glass = kit.cylinder("Glass", (0, 0, 0), 1.2, 2.0, kit.material("glass", alpha=0.23), bevel=0.0, vertices=20)
rim = kit.cylinder("Rim", (0, -0.96, 0), 1.24, 0.08, kit.material("white"), bevel=0.02, vertices=20)
kit.join("O2Glass", [rim, glass])
kit.export()
