# A planter: a white pot with a lip and a glowing teal band, dark soil, and a faceted bush of three greens.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
white, leaf, light = kit.material("white"), kit.material("leaf"), kit.material("leaflight")
parts = [
    kit.cylinder("Pot", (0, 0.28, 0), 0.84, 0.56, white, bevel=0.05, vertices=16),
    kit.cylinder("Lip", (0, 0.57, 0), 0.9, 0.07, white, bevel=0.025, vertices=16),
    kit.cylinder("Band", (0, 0.4, 0), 0.86, 0.06, kit.material("teal", glow=True), bevel=0.01, vertices=16),
    kit.cylinder("Soil", (0, 0.6, 0), 0.78, 0.03, kit.material("dark"), bevel=0, vertices=16),
    kit.sphere("Bush", (0, 0.9, 0), (0.9, 0.72, 0.9), leaf, detail=2),
    kit.sphere("Top", (0.12, 1.22, -0.05), (0.56, 0.48, 0.56), light, detail=2),
    kit.sphere("Side", (-0.26, 1.04, 0.18), (0.42, 0.36, 0.42), light, detail=1),
]
kit.join("Planter", parts)
kit.export()
