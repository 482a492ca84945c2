#!/usr/bin/env python3
"""Writes the second station, assets/scenes/Level_2.json and Level_2/: a round deck with a core in the middle that
guests walk round (desks to the west by the dock, pod rooms on the east arc, the O2 bay on the north arc),
its places in three stages and their balance. It reuses Level 1's looks, HUD, dialogs and effects, and the station
pieces of scripts/level1_guests.py and scripts/level1_places.py. Run it after changing the layout or the prices
below (or `make scenes`); --out DIR writes under DIR instead of assets/scenes."""
import argparse
import json
import math
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import level1_guests as g  # noqa: E402
import level1_places as p  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
L1 = ROOT / "assets/scenes/Level_1"
NAME = "Level_2"

# The deck: an octagon round the core, and the dock's pier on the west where Level 1 has its own.
CENTRE = (2.5, 0.0)
DECK = 17.5        # the octagon's inner radius
CORE_AT = (1.5, 0.0)
CORE = 3.2         # the core's inner radius; nobody walks through it
PIER = (-20.0, -15.0, 9.0)  # west x, east x, half its width

DESKS = {1: 0.0, 2: -6.0, 3: 6.0}  # z of each desk, all at x = -6 facing the dock
# Guests in a desk's line stand far enough apart for a checked-in guest on the wrong side of it to pass between
# them on its way to the rooms (Level 1's rooms lie on one side of every line; here they do not).
LINE_SPACING = 1.2
# Pod rooms in two columns on the east arc, behind the desks as seen from their lines: a guest leaving a desk goes
# round either end of its counter, never across a full line (rooms to the north of the desks left guests pushed to
# the line's south side unable to cross it). From the rooms guests go round the core to the O2 bay in the north
# and back to the dock in the west.
ROOMS = [(10.0, 2.0), (10.0, -2.5), (10.0, 6.5), (10.0, -7.0), (14.5, 2.0), (14.5, -2.5), (14.5, 6.5), (14.5, -7.0)]
O2 = (0.5, -12.5)  # the first O2 pod; the second stands 2.1 m east, the queue 3 m west
PICK = (-5.0, -14.0)  # where O2 packs are picked up
BIN = (-1.5, -16.5)
START = (-3.0, 0.0)  # where the player stands when the station opens

START_GOAL = 21
PILE_MOST = {"desk": 900, "room": 300, "o2bay": 600}

# The chain, in allObjectsToSave order (only ever append). kind, name, position, price, extra: as Level 1's.
# Players arrive with coins from Level 1 and spend them at once, so the second stage climbs in small steps (each
# within about 90 s of its income, even just after a player upgrade) and the third, cheap to enter, carries the length.
CHAIN = [
    ("desk", "ReceptionDesk1", (-6, 0), 10, {"n": 1}),
    ("room", "Room1", ROOMS[0], 5, {"n": 1}),
    ("room", "Room2", ROOMS[1], 30, {"n": 2}),
    ("receptionist", "Receptionist1", (-3.5, -2.5), 40, {"n": 1}),
    ("room", "Room3", ROOMS[2], 60, {"n": 3}),
    ("cleaner", "Cleaner1", (7, -9.5), 70, {}),
    ("o2bay", "O2Bay", O2, 105, {}),
    ("desk", "ReceptionDesk2", (-6, -6), 85, {"n": 2}),
    ("loader", "Loader1", (-6, -12.5), 90, {}),
    ("room", "Room4", ROOMS[3], 100, {"n": 4}),
    ("receptionist", "Receptionist2", (-8.5, -9.5), 110, {"n": 2}),
    ("desk", "ReceptionDesk3", (-6, 6), 110, {"n": 3}),
    ("receptionist", "Receptionist3", (-3.5, 3.5), 120, {"n": 3}),
    ("cleaner", "Cleaner2", (7, 9.5), 140, {}),
    ("pad", "CleanerSpeed1", (-6, 11), 150, {"type": "cleanerSpeed", "value": 0.5}),
    ("room", "Room5", ROOMS[4], 155, {"n": 5}),
    ("pad", "LoaderCapacity1", (-2.5, 11), 170, {"type": "loaderCapacity", "value": 1}),
    ("room", "Room6", ROOMS[5], 170, {"n": 6}),
    ("cleaner", "Cleaner3", (17.5, -3), 175, {}),
    ("level", "Level1", (-10, 10), 225, {"n": 1, "value": 14, "reward": 500, "goal": 9}),
    ("room", "Room7", ROOMS[6], 320, {"n": 7}),
    ("loader", "Loader2", (-4, -9.5), 360, {}),
    ("pad", "LoaderSpeed1", (1, 11), 400, {"type": "loaderSpeed", "value": 0.5}),
    ("room", "Room8", ROOMS[7], 430, {"n": 8}),
    ("cleaner", "Cleaner4", (17.5, 3), 450, {}),
    ("pad", "CleanerSpeed2", (4.5, 11), 470, {"type": "cleanerSpeed", "value": 0.5}),
    ("pad", "LoaderCapacity2", (8, 11.5), 490, {"type": "loaderCapacity", "value": 1}),
    ("cleaner", "Cleaner5", (12.3, -9.5), 520, {}),
    ("level", "Level2", (4.5, 14.5), 650, {"n": 2, "value": 14, "reward": 800, "goal": 7}),
    ("loader", "Loader3", (5, -9), 1350, {}),
    ("pad", "CleanerSpeed3", (-6, 14.5), 2300, {"type": "cleanerSpeed", "value": 0.5}),
    ("cleaner", "Cleaner6", (12.3, 9.5), 2450, {}),
    ("pad", "LoaderSpeed2", (-2.5, 14.5), 2600, {"type": "loaderSpeed", "value": 0.5}),
    ("loader", "Loader4", (1.5, -8), 2750, {}),
    ("pad", "LoaderCapacity3", (1, 14.5), 2900, {"type": "loaderCapacity", "value": 1}),
    ("level", "Level3", (8, 14.5), 4300, {"n": 3, "value": 14, "reward": 1500, "goal": 0}),
    ("training", "PlayerUpgrades", (4.5, 6.7), 70, {}),  # the player's own upgrade pads, a column on the east side
]

NEXT = {
    "ReceptionDesk1": ["Room1"],
    "Room1": ["Room2", "Receptionist1"],
    "Room2": ["Room3"],
    "Receptionist1": ["Cleaner1", "PlayerUpgrades"],
    "Room3": ["O2Bay"],
    "Cleaner1": ["ReceptionDesk2"],
    "O2Bay": ["Loader1"],
    "ReceptionDesk2": ["Receptionist2", "Room4"],
    "Room4": ["ReceptionDesk3"],
    "ReceptionDesk3": ["Receptionist3", "Cleaner2"],
    "Loader1": ["CleanerSpeed1", "LoaderCapacity1"],
    "Cleaner2": ["Room5"],
    "Room5": ["Room6"],
    "Room6": ["Cleaner3"],
    "Cleaner3": ["Level1"],
    "Level1": ["Room7", "Loader2"],
    "Room7": ["LoaderSpeed1", "Room8"],
    "Room8": ["Cleaner4"],
    "Loader2": ["LoaderCapacity2"],
    "Cleaner4": ["CleanerSpeed2", "Cleaner5"],
    "Cleaner5": ["Level2"],
    "Level2": ["Loader3", "CleanerSpeed3"],
    "Loader3": ["Cleaner6", "LoaderSpeed2"],
    "Cleaner6": ["Loader4"],
    "Loader4": ["LoaderCapacity3"],
    "LoaderCapacity3": ["Level3"],
}

# Its own look: a teal ring walk on a violet-grey deck, a mauve reception, a dark core with a glowing band.
COLORS = {"deck": "#7d86a8", "ring": "#4fa9a0", "ringEdge": "#8ff3e6", "reception": "#a9789f", "pier": "#3a4257",
          "core": "#262d44", "coreBand": "#7cf2e0", "wall": "#e6e9f2", "trim": "#b98cff", "pods": "#8e9fc9",
          "o2": "#5d8fb0"}


def r4(v):
    return round(v, 4)


def box(name, pos, size, color, yaw=0, emissive=False, nav=None):
    o = {"name": name, "position": [r4(v) for v in pos]}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    o["behaviours"] = [g.shape("box", size, color, emissive=emissive)]
    if nav:
        o["behaviours"].append({"type": "NavSurface", "fields": {"kind": nav, "center": [0, 0, 0], "size": size}})
    return o


def octagon_edges(radius):
    """Centre, yaw and length of each of the eight sides, the west side first, going round through the north."""
    side = 2 * radius * math.tan(math.radians(22.5))
    for k in range(8):
        a = math.radians(180 - 45 * k)  # west, then north-west (-z is north on screen)...
        yield k, (CENTRE[0] + radius * math.cos(a), -radius * math.sin(a)), 90 - 45 * k, side


def station():
    l1 = json.loads((L1 / "station.json").read_text())
    cx, cz = CENTRE
    kx, kz = CORE_AT
    floor = [
        # One walkable square under the octagon (overlapping walkable boxes would stack two layers, and a station
        # built on one would carve only that one); the diagonal walls shut off its corners. The pier joins on the west.
        {"name": "Nav", "behaviours": [{"type": "NavSurface", "fields": {"kind": "walkable", "center": [cx, -0.175, cz],
                                                                          "size": [2 * DECK, 0.25, 2 * DECK]}}]},
        {"name": "NavPier", "behaviours": [{"type": "NavSurface", "fields": {
            "kind": "walkable", "center": [(PIER[0] + PIER[1]) / 2, -0.175, 0], "size": [PIER[1] - PIER[0] + 0.5, 0.25, 2 * PIER[2]]}}]},
        box("Deck", (cx, -0.15, cz), [2 * DECK, 0.3, 2 * DECK], COLORS["deck"]),
        box("DeckTurned", (cx, -0.15, cz), [2 * DECK, 0.3, 2 * DECK], COLORS["deck"], yaw=45),
        box("Pier", ((PIER[0] + PIER[1]) / 2, -0.15, 0), [PIER[1] - PIER[0], 0.3, 2 * PIER[2]], COLORS["pier"]),
        box("Reception", (-8.5, 0.005, 0), [9, 0.01, 17], COLORS["reception"]),
        # The ring walk round the core, with a glowing edge on each side.
        {"name": "RingEdge", "position": [kx, 0.008, kz], "behaviours": [
            g.shape("cylinder", [2 * 6.2, 0.01, 2 * 6.2], COLORS["ringEdge"], emissive=True)]},
        {"name": "Ring", "position": [kx, 0.012, kz], "behaviours": [
            g.shape("cylinder", [2 * 6.0, 0.01, 2 * 6.0], COLORS["ring"])]},
        {"name": "RingInner", "position": [kx, 0.016, kz], "behaviours": [
            g.shape("cylinder", [2 * 4.2, 0.01, 2 * 4.2], COLORS["ringEdge"], emissive=True)]},
        {"name": "RingHub", "position": [kx, 0.02, kz], "behaviours": [
            g.shape("cylinder", [2 * 4.0, 0.01, 2 * 4.0], COLORS["deck"])]},
        box("Pods", (12.4, 0.005, 0.2), [9.6, 0.01, 18.5], COLORS["pods"]),
        box("Lounge", (1, 0.005, 12.5), [18, 0.01, 7], COLORS["reception"]),
        box("O2Deck", (O2[0] - 1, 0.005, O2[1] - 1), [10, 0.01, 6], COLORS["o2"]),
    ]
    core = [
        {"name": "Block", "position": [kx, 0, kz], "behaviours": [
            {"type": "NavSurface", "fields": {"kind": "blocking", "center": [0, 1.5, 0], "size": [2 * CORE, 3, 2 * CORE]}}]},
        {"name": "BlockTurned", "position": [kx, 0, kz], "rotation": [0, 45, 0], "behaviours": [
            {"type": "NavSurface", "fields": {"kind": "blocking", "center": [0, 1.5, 0], "size": [2 * CORE, 3, 2 * CORE]}}]},
        # Low enough that the camera sees the rooms behind it.
        {"name": "Base", "position": [kx, 0.4, kz], "behaviours": [
            g.shape("cylinder", [2 * CORE + 0.2, 0.8, 2 * CORE + 0.2], COLORS["core"], shadow=True)]},
        {"name": "Band", "position": [kx, 0.85, kz], "behaviours": [
            g.shape("cylinder", [2 * CORE - 0.4, 0.12, 2 * CORE - 0.4], COLORS["coreBand"], emissive=True)]},
        {"name": "Tower", "position": [kx, 1.25, kz], "behaviours": [
            g.shape("cylinder", [2 * CORE - 2.4, 0.8, 2 * CORE - 2.4], COLORS["core"], shadow=True)]},
        {"name": "Beacon", "position": [kx, 1.95, kz], "behaviours": [
            g.shape("sphere", [1.0, 1.0, 1.0], COLORS["trim"], emissive=True)]},
    ]
    walls = []
    for k, (x, z), yaw, side in octagon_edges(DECK + 0.15):
        if k == 0:
            continue  # the west side opens onto the pier
        # The camera looks from the north: the near (northern) walls stay low so they hide nothing.
        tall = 2.7 if z > 1 else 1.0
        walls.append({"name": "Wall_%d" % k, "position": [r4(x), 0, r4(z)], "rotation": [0, r4(yaw), 0], "children": [
            {"name": "Block", "position": [0, tall / 2, 0], "behaviours": [
                {"type": "NavSurface", "fields": {"kind": "blocking", "center": [0, 0, 0], "size": [r4(side + 0.4), tall, 0.3]}}]},
            {"name": "Sill", "position": [0, 0.3, 0], "behaviours": [
                g.shape("box", [r4(side + 0.4), 0.6, 0.3], COLORS["wall"])]},
            {"name": "Trim", "position": [0, 0.62, 0], "behaviours": [
                g.shape("box", [r4(side + 0.4), 0.04, 0.34], COLORS["trim"], emissive=True)]}]})
    # Short walls from the deck to the pier's sides, and rails along the pier.
    wz = 2 * (DECK + 0.15) * math.tan(math.radians(22.5)) / 2
    for name, z0, z1 in (("PierWallN", -wz, -PIER[2]), ("PierWallS", PIER[2], wz)):
        walls.append(box(name, (PIER[1], 0.5, (z0 + z1) / 2), [0.3, 1.0, abs(z1 - z0)], COLORS["wall"], nav="blocking"))
    for name, z in (("RailN", -PIER[2] - 0.1), ("RailS", PIER[2] + 0.1)):
        walls.append({"name": name, "position": [(PIER[0] + PIER[1]) / 2, 0, z], "behaviours": [
            {"type": "NavSurface", "fields": {"kind": "blocking", "center": [0, 0.5, 0], "size": [PIER[1] - PIER[0], 1, 0.2]}}],
            "children": [{"instance": "Dock_Rail", "name": "Model"}]})
    walls.append(box("RailW", (PIER[0] - 0.1, 0.5, 0), [0.2, 1.0, 2 * PIER[2]], COLORS["wall"], nav="blocking"))
    decor = []
    planters = [(-13.5, -10.5), (-13.5, 10.5), (14.5, -10.5), (14.5, 10.5), (-8.5, -14.5), (-8.5, 14.5)]
    for i, (x, z) in enumerate(planters):
        decor.append({"name": "Planter_%d" % i, "position": [x, 0, z], "behaviours": [
            {"type": "NavSurface", "fields": {"kind": "blocking", "center": [0, 0.4, 0], "size": [0.9, 0.8, 0.9]}}],
            "children": [{"instance": "Decor_Planter", "name": "Model"}]})
    for i, (x, z, yaw) in enumerate([(-4.0, 16.4, 0), (7.0, 16.4, 0)]):
        decor.append({"name": "Bench_%d" % i, "position": [x, 0, z], "rotation": [0, yaw, 0], "behaviours": [
            {"type": "NavSurface", "fields": {"kind": "blocking", "center": [0, 0.25, 0], "size": [1.8, 0.45, 0.6]}}],
            "children": [{"instance": "Decor_Bench", "name": "Model"}]})
    for i in range(8):
        a = math.radians(22.5 + 45 * i)
        x, z = CORE_AT[0] + (CORE + 0.9) * math.cos(a), CORE_AT[1] + (CORE + 0.9) * math.sin(a)
        decor.append({"instance": "Decor_Lamp", "name": "Lamp_%d" % i, "position": [r4(x), 0, r4(z)]})
    background = json.loads(json.dumps(l1["objects"][1]))

    def tint(node):  # the same sky in other colours: a teal and rose nebula instead of violet and blue
        for b in node.get("behaviours", []):
            c = b.get("fields", {}).get("color")
            if isinstance(c, str) and c.startswith("#7a46b8"):
                b["fields"]["color"] = "#2fb8a0" + c[7:]
            elif isinstance(c, str) and c.startswith("#2a9fc4"):
                b["fields"]["color"] = "#c4487a" + c[7:]
        for ch in node.get("children", []):
            tint(ch)
    tint(background)
    return {
        "comment": "Level 2 station, written by scripts/level2.py: an octagonal deck round a core that nobody walks "
                   "through, the pier to the west, walls (low on the camera's side), decoration and the sky. The "
                   "look templates are Level 1's, copied as they stand.",
        "templates": l1["templates"],
        "objects": [{"name": "Station", "children": [
            {"name": "Floor", "children": floor}, {"name": "Core", "children": core},
            {"name": "Walls", "children": walls}, {"name": "Decor", "children": decor}]}, background]}


def player():
    doc = json.loads((L1 / "player.json").read_text())
    spots = {"Player": START, "CameraRig": START, "O2PickSpot": PICK, "Bin": BIN}
    for o in doc["objects"]:
        if o["name"] in spots:
            x, z = spots[o["name"]]
            o["position"] = [x, 0, z]
    doc["comment"] = "Level 2 player and items, written by scripts/level2.py from Level 1's with this station's spots."
    return doc


def guests():
    rooms = [g.room(i + 1, x, z) for i, (x, z) in enumerate(ROOMS)]
    return {
        "comment": "Level 2 guests, written by scripts/level2.py: the desks with their queues, the pod rooms on both "
                   "arcs, the O2 bay, the dock and the guest pool.",
        "objects": [g.obj("Guests", children=[g.desk(n, z, LINE_SPACING) for n, z in DESKS.items()] + rooms +
                          [g.o2bay(*O2), g.dock(), g.obj("Pool", children=[g.guest(i) for i in range(g.POOL)])])]}


def places():
    names = [c[1] for c in CHAIN]
    assert len(set(names)) == len(names)
    for k, v in NEXT.items():
        assert k in names and all(n in names for n in v), k
    revealed = [n for v in NEXT.values() for n in v]
    assert len(revealed) == len(set(revealed)) and set(revealed) | {names[0]} == set(names), "each place revealed once"
    assert START_GOAL + sum(c[4].get("goal", 0) for c in CHAIN if c[0] == "level") == len(CHAIN)
    saved_next, saved_most = p.NEXT, p.PILE_MOST
    p.NEXT, p.PILE_MOST = NEXT, PILE_MOST  # the Level 1 builders read these
    try:
        place_objs, hotel = [], []
        for i, (kind, name, pos, price, extra) in enumerate(CHAIN):
            place_objs.append(p.place(kind, name, pos, price, extra, i == 0))
            if kind == "receptionist":  # bought beside the desk, works behind its counter
                pos = (-4.75, DESKS[extra["n"]] - 0.4)
            if kind in ("desk", "room", "o2bay"):
                hotel.append(p.station(kind, name, pos, extra))
            elif kind in ("pad", "level"):
                hotel.append(p.pad(name, pos, extra, kind))
            elif kind == "training":
                hotel.append(p.training(name, pos, spacing=2.3))  # closer than Level 1's: a pad row lies north
            else:
                hotel.append(p.staff(kind, name, pos))
    finally:
        p.NEXT, p.PILE_MOST = saved_next, saved_most
    templates = json.loads((L1 / "places.json").read_text())["templates"]
    lines = ['{', ' "comment": ' + json.dumps(
        "Level 2 unlockable places and what they build, written by scripts/level2.py; the templates are Level 1's. "
        "Three stages, each ended by a level pad; the third leads on to the next station or to coming soon.") + ',',
        ' "templates": [', ",\n".join("  " + json.dumps(t) for t in templates), ' ],', ' "objects": [',
        '  {"name": "Places", "children": [', ",\n".join("    " + json.dumps(o) for o in place_objs), '  ]},',
        '  {"name": "Hotel", "children": [', ",\n".join("    " + json.dumps(h) for h in hotel), '  ]}]', '}']
    core = (L1 / "core.json").read_text().replace("Level 1 core", "Level 2 core (written by scripts/level2.py)")
    core, n = re.subn(r'"allObjectsToSave": \[[^\]]*\]',
                      '"allObjectsToSave": ' + json.dumps(["Places/Place_" + n for n in names]), core)
    assert n == 1
    core, n = re.subn(r'"maxObjectToUnlock": \d+', '"maxObjectToUnlock": %d' % START_GOAL, core)
    assert n == 1
    return "\n".join(lines) + "\n", core


def dock():
    return {"comment": "Level 2 dock, written by scripts/level2.py: the background layers drift against the camera.",
            "objects": [{"name": "Dock", "children": [{"name": "Backdrop", "behaviours": [{"type": "ParallaxBackGround", "fields": {
                "layers": ["Background/Layer_Nebula", "Background/Layer_Planet", "Background/Layer_Debris"],
                "parallaxFactors": [0.12, 0.04, 0.3], "smoothing": 60}}]}]}]}


def text(doc):
    # Arrays of numbers (positions, sizes, colours) stay on one line, as in Level 1's generated files.
    return re.sub(r"\[\s*(-?[\d.e-]+(?:,\s*-?[\d.e-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]",
                  json.dumps(doc, indent=1, ensure_ascii=False)) + "\n"


def main(out_root=None):
    root = pathlib.Path(out_root) if out_root else ROOT / "assets/scenes"
    out = root / NAME
    out.mkdir(parents=True, exist_ok=True)
    places_text, core_text = places()
    files = {"core": core_text, "station": text(station()), "player": text(player()), "places": places_text,
             "guests": text(guests()), "dock": text(dock())}
    for name, body in files.items():
        (out / (name + ".json")).write_text(body)
    include = ["Level_2/core", "Level_2/player", "Level_2/station", "Level_1/hud", "Level_1/dialogs", "Level_2/places",
               "Level_2/guests", "Level_2/dock", "Level_1/feedback", "Level_1/effects", "Level_1/notices", "Level_1/welcome"]
    (root / (NAME + ".json")).write_text(json.dumps({
        "comment": "Level 2, the second station (written by scripts/level2.py). Its own fragments under Level_2/; the "
                   "HUD, dialogs, feedback, effects, notices and welcome-back dialog are Level 1's.", "include": include}, indent=2) + "\n")
    print("wrote", out, "with", len(CHAIN), "places")


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="folder to write Level_2.json and Level_2/ into (default: assets/scenes)")
    main(ap.parse_args().out)
