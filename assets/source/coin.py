# A gold coin with a raised face and a rim, centred on its origin.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
parts = [
    kit.cylinder("Rim", (0, 0, 0), 0.34, 0.06, kit.material("yellow", glow=True), bevel=0.015, vertices=16),
    kit.cylinder("Face", (0, 0.026, 0), 0.22, 0.012, kit.material("amber", glow=True), bevel=0.004, vertices=16),
    kit.box("Mark", (0, 0.034, 0), (0.05, 0.006, 0.13), kit.material("yellow", glow=True), bevel=0.002),
]
kit.join("Coin", parts)
kit.export()
