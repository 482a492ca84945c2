# The satellite drifting in the backdrop: a gold-wrapped body with a white dish and a red light, and two blue solar
# wings on short booms, each wing split into panels so it reads as one from far off.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
wing, frame = kit.material("o2"), kit.material("silver")
parts = [
    kit.box("Body", (0, 0, 0), (1.2, 1.2, 1.6), kit.material("gold"), bevel=0.08),
    kit.box("Band", (0, 0, 0), (1.24, 0.2, 1.64), kit.material("slate"), bevel=0.03),
    kit.cylinder("Dish", (0, 0.66, -0.3), 0.7, 0.1, kit.material("white"), bevel=0.03, vertices=14),
    kit.sphere("Light", (0, 0.7, 0.5), (0.3, 0.3, 0.3), kit.material("red", glow=True, colour="#ff5a5a"), detail=1),
]
for side in (-1, 1):
    parts.append(kit.cylinder("Boom%d" % (side + 1), (side * 0.7, 0, 0), 0.08, 0.3, frame, bevel=0, vertices=6,
                              rotation=(0, 0, 90)))
    for i in range(3):
        x = side * (1.26 + i * 0.96)
        parts.append(kit.box("Panel%d%d" % (side + 1, i), (x, 0, 0), (0.92, 0.06, 1.2), wing, bevel=0.02))
kit.join("Satellite", parts)
kit.export()
