# The arrival ferry: a longer white pill than the shuttle with a wide glass bubble at the nose (+Z), a yellow belt,
# a row of lit portholes down each side, stub wings and two engines glowing at the back. Centred on its body.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
white, yellow, slate = kit.material("white"), kit.material("yellow"), kit.material("slate")
glow, port = kit.material("glow", glow=True), kit.material("lamp", glow=True)
parts = [
    kit.capsule("Hull", (0, 0, 0), (2.2, 3.4, 1.2), white, detail=3, rotation=(90, 0, 0)),
    kit.capsule("Belt", (0, -0.14, 0), (2.34, 3.54, 0.2), yellow, detail=2, rotation=(90, 0, 0)),
    kit.box("WingL", (-1.2, -0.14, -0.5), (0.7, 0.1, 0.9), slate, bevel=0.04),
    kit.box("WingR", (1.2, -0.14, -0.5), (0.7, 0.1, 0.9), slate, bevel=0.04),
    kit.cylinder("EngineL", (-0.55, -0.05, -1.45), 0.44, 0.8, slate, bevel=0.06, vertices=12, rotation=(90, 0, 0)),
    kit.cylinder("EngineR", (0.55, -0.05, -1.45), 0.44, 0.8, slate, bevel=0.06, vertices=12, rotation=(90, 0, 0)),
    kit.cylinder("ExhaustL", (-0.55, -0.05, -1.86), 0.32, 0.04, glow, bevel=0.01, vertices=12, rotation=(90, 0, 0)),
    kit.cylinder("ExhaustR", (0.55, -0.05, -1.86), 0.32, 0.04, glow, bevel=0.01, vertices=12, rotation=(90, 0, 0)),
    kit.sphere("Canopy", (0, 0.45, 0.8), (1.0, 0.6, 1.2), kit.material("glass", alpha=0.55), detail=2),
]
for side in (-1, 1):
    for i, z in enumerate((-0.7, -0.2, 0.3)):
        parts.append(kit.box("Port%d%d" % (side + 1, i), (side * 1.0, 0.16, z), (0.2, 0.16, 0.24), port, bevel=0.04))
kit.join("Ferry", parts)
kit.export()
