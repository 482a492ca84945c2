# A stack of bills with a paper band, standing on its origin.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
green, dark = kit.material("green"), kit.material("darkgreen")
parts = [
    kit.box("Bills", (0, 0.07, 0), (0.5, 0.14, 0.28), green, bevel=0.02),
    kit.box("Edge", (0, 0.07, 0), (0.48, 0.1, 0.285), dark, bevel=0.005),
    kit.box("Band", (0, 0.07, 0), (0.1, 0.15, 0.29), kit.material("cream"), bevel=0.01),
]
kit.join("MoneyStack", parts)
kit.export()
