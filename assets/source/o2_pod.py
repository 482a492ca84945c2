# The O2 pod without its glass: a round base and cap joined by a glowing core, with a blue tank and valve beside.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
white, o2 = kit.material("white"), kit.material("o2")
parts = [
    kit.cylinder("Base", (0, 0.1, 0), 1.4, 0.2, white, bevel=0.05, vertices=20),
    kit.cylinder("Ring", (0, 0.21, 0), 1.24, 0.03, kit.material("o2glow", glow=True), bevel=0.01, vertices=20),
    kit.cylinder("Core", (0, 1.2, 0), 0.16, 2.0, kit.material("o2glow", glow=True), bevel=0.02, vertices=12),
    kit.cylinder("Cap", (0, 2.25, 0), 1.4, 0.14, white, bevel=0.05, vertices=20),
    kit.cylinder("Tank", (0.8, 0.6, 0), 0.34, 1.0, o2, bevel=0.08, vertices=16),
    kit.cylinder("TankBand", (0.8, 0.75, 0), 0.36, 0.06, kit.material("silver"), bevel=0.01, vertices=16),
    kit.sphere("Valve", (0.8, 1.14, 0), (0.18, 0.12, 0.18), kit.material("silver")),
    kit.box("Pipe", (0.66, 1.5, 0), (0.2, 0.06, 0.06), kit.material("silver"), bevel=0.01),
]
kit.join("O2Pod", parts)
kit.export()
