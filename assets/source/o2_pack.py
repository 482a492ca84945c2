# An O2 pack: a rounded blue canister block with a white cap and a glowing band, centred on its origin.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
parts = [
    kit.box("Body", (0, 0, 0), (0.44, 0.28, 0.3), kit.material("o2glow"), bevel=0.05),
    kit.box("Band", (0, 0, 0), (0.45, 0.07, 0.31), kit.material("white", glow=True), bevel=0.01),
    kit.cylinder("CapL", (-0.11, 0.16, 0), 0.09, 0.05, kit.material("silver"), bevel=0.01, vertices=12),
    kit.cylinder("CapR", (0.11, 0.16, 0), 0.09, 0.05, kit.material("silver"), bevel=0.01, vertices=12),
]
kit.join("O2Pack", parts)
kit.export()
