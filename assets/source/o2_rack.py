# The O2 rack where packs are picked up: a steel cabinet with a darker front and a glowing O2 strip, three blue
# tanks standing on it with white bands and silver valves.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
o2, white, silver = kit.material("o2"), kit.material("white"), kit.material("silver")
parts = [
    kit.box("Cabinet", (0, 0.45, 0), (1.6, 0.9, 0.7), kit.material("steel"), bevel=0.05),
    kit.box("Front", (0, 0.42, -0.355), (1.44, 0.66, 0.02), kit.material("slate"), bevel=0),
    kit.box("Strip", (0, 0.82, -0.36), (1.44, 0.05, 0.02), kit.material("o2glow", glow=True), bevel=0),
]
for i, x in enumerate((-0.5, 0, 0.5)):
    parts += [
        kit.cylinder("Tank%d" % i, (x, 1.18, 0), 0.3, 0.56, o2, bevel=0.07, vertices=12),
        kit.cylinder("Band%d" % i, (x, 1.2, 0), 0.32, 0.06, white, bevel=0, vertices=12),
        kit.cylinder("Valve%d" % i, (x, 1.5, 0), 0.1, 0.08, silver, bevel=0, vertices=8),
    ]
kit.join("O2Rack", parts)
kit.export()
