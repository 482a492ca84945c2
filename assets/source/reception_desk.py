# The reception desk: a white counter with a teal top, a glowing stripe toward the queue, a screen and a bell.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
white, panel, teal = kit.material("white"), kit.material("panel"), kit.material("teal")
parts = [
    kit.box("Counter", (0, 0.5, 0), (2.6, 1.0, 0.9), white, bevel=0.06),
    kit.box("Front", (0, 0.45, 0.46), (2.3, 0.6, 0.04), panel, bevel=0.015),
    kit.box("Plinth", (0, 0.04, 0), (2.5, 0.08, 0.82), kit.material("slate"), bevel=0.02),
    kit.box("Top", (0, 1.04, 0), (2.8, 0.08, 1.05), teal, bevel=0.035),
    kit.box("Stripe", (0, 0.82, 0.465), (2.32, 0.07, 0.03), kit.material("yellow", glow=True), bevel=0.01),
    kit.box("Stand", (-0.6, 1.14, -0.3), (0.08, 0.16, 0.06), kit.material("slate"), bevel=0.01),
    kit.box("Screen", (-0.6, 1.34, -0.26), (0.62, 0.42, 0.06), kit.material("navy"), bevel=0.02),
    kit.box("Glow", (-0.6, 1.34, -0.225), (0.52, 0.32, 0.01), kit.material("glow", glow=True), bevel=0.004),
    kit.cylinder("BellBase", (0.7, 1.09, 0.15), 0.18, 0.02, kit.material("dark"), bevel=0.005, vertices=16),
    kit.sphere("Bell", (0.7, 1.12, 0.15), (0.15, 0.11, 0.15), kit.material("yellow")),
]
kit.join("ReceptionDesk", parts)
kit.export()
