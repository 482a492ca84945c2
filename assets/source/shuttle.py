# The pick-up shuttle: a flat white pill with a glass bubble at the nose (+Z), a teal belt, two engine pods
# whose backs glow, a tail fin and the warm landing glow underneath. Centred on its body, as the scene flies it.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
white, teal, slate = kit.material("white"), kit.material("teal"), kit.material("slate")
glow = kit.material("glow", glow=True)
parts = [
    kit.capsule("Hull", (0, 0, 0), (1.8, 2.6, 0.9), white, detail=3, rotation=(90, 0, 0)),
    kit.capsule("Belt", (0, -0.08, 0), (1.94, 2.74, 0.16), teal, detail=2, rotation=(90, 0, 0)),
    kit.cylinder("EngineL", (-0.62, -0.12, -0.85), 0.36, 0.9, slate, bevel=0.06, vertices=12, rotation=(90, 0, 0)),
    kit.cylinder("EngineR", (0.62, -0.12, -0.85), 0.36, 0.9, slate, bevel=0.06, vertices=12, rotation=(90, 0, 0)),
    kit.cylinder("ExhaustL", (-0.62, -0.12, -1.31), 0.26, 0.04, glow, bevel=0.01, vertices=12, rotation=(90, 0, 0)),
    kit.cylinder("ExhaustR", (0.62, -0.12, -1.31), 0.26, 0.04, glow, bevel=0.01, vertices=12, rotation=(90, 0, 0)),
    kit.box("Fin", (0, 0.42, -0.85), (0.08, 0.34, 0.6), teal, bevel=0.03),
    kit.cylinder("Glow", (0, -0.5, 0), 1.2, 0.05, kit.material("yellow", glow=True), bevel=0.01, vertices=20),
    kit.sphere("Canopy", (0, 0.35, 0.5), (0.9, 0.5, 1.0), kit.material("glass", alpha=0.55), detail=2),
]
kit.join("Shuttle", parts)
kit.export()
