# A dock bollard: a squat white post with a yellow cap, a dark band and an orange beacon glowing on top.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
parts = [
    kit.cylinder("Post", (0, 0.3, 0), 0.44, 0.6, kit.material("silver"), bevel=0.05, vertices=14),
    kit.cylinder("Band", (0, 0.42, 0), 0.46, 0.08, kit.material("dark"), bevel=0.01, vertices=14),
    kit.cylinder("Cap", (0, 0.64, 0), 0.5, 0.08, kit.material("hazard"), bevel=0.025, vertices=14),
    kit.sphere("Beacon", (0, 0.75, 0), (0.18, 0.18, 0.18), kit.material("beacon", glow=True), detail=1),
]
kit.join("Bollard", parts)
kit.export()
