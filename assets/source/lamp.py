# A lounge lamp: a round slate foot, a thin silver pole and a warm glowing globe under a small cap.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
slate, silver = kit.material("slate"), kit.material("silver")
parts = [
    kit.cylinder("Foot", (0, 0.04, 0), 0.36, 0.08, slate, bevel=0.025, vertices=12),
    kit.cylinder("Pole", (0, 1.1, 0), 0.08, 2.1, silver, bevel=0.01, vertices=8),
    kit.cylinder("Collar", (0, 2.16, 0), 0.16, 0.06, slate, bevel=0.015, vertices=12),
    kit.sphere("Globe", (0, 2.3, 0), (0.28, 0.26, 0.28), kit.material("lamp", glow=True), detail=2),
    kit.cylinder("Cap", (0, 2.44, 0), 0.18, 0.04, slate, bevel=0.01, vertices=12),
]
kit.join("Lamp", parts)
kit.export()
