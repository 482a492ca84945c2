#!/usr/bin/env python3
"""Writes the objects of assets/scenes/Level_1/places.json (the unlockable places and what they build: stations,
staff and pads) and the level manager's allObjectsToSave list in core.json. The templates of places.json are kept
as they stand. Run it after changing the chain, the layout or the prices below (or `make scenes`); --out DIR writes the scene
folder under DIR instead of assets/scenes."""
import argparse
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENE = ROOT / "assets/scenes/Level_1"
PLACES = SCENE / "places.json"
CORE = SCENE / "core.json"
STATION = json.loads((SCENE / "station.json").read_text())
LOOKS = {t["name"]: t for t in STATION["templates"]}

# The level's goal before any level pad; each level pad adds its own share, so the bar can fill at every stage.
START_GOAL = 21

# Most a pile holds before payments are lost: desks take every check-in of a busy line, and level pads raise pay.
PILE_MOST = {"desk": 600, "room": 200, "o2bay": 400}

# Staff tuning. Speeds in metres a second (the player walks 3.3).
STAFF_SPEED = 3.0
LOADER_CARRY = 2
MAX_PACKS = 6  # pack objects in a loader's hands: the start capacity and every capacity pad fit

# The chain, in allObjectsToSave order. Saved places belong to entries by index: only ever append.
# kind, name, position, price, extra. Rooms, desks and the O2 bay build the stations of guests.json; "rater" marks
# the place whose appearance asks for a rating (once per installation).
CHAIN = [
    ("desk", "ReceptionDesk1", (-6, 0), 10, {"n": 1}),
    ("room", "Room1", (5.5, -4.5), 5, {"n": 1}),
    ("room", "Room2", (9.5, -4.5), 20, {"n": 2, "rater": True}),
    ("o2bay", "O2Bay", (16.5, 10.5), 80, {}),
    ("desk", "ReceptionDesk2", (-6, -6), 100, {"n": 2}),
    ("desk", "ReceptionDesk3", (-6, 6), 150, {"n": 3}),
    ("receptionist", "Receptionist1", (-2.5, -2.5), 30, {"n": 1}),
    ("cleaner", "Cleaner1", (0, -3.5), 55, {}),
    ("loader", "Loader1", (8, 5), 110, {}),
    ("pad", "CleanerSpeed1", (0, 4), 140, {"type": "cleanerSpeed", "value": 0.5}),
    ("room", "Room3", (13.5, -4.5), 45, {"n": 3}),
    ("room", "Room4", (17.5, -4.5), 170, {"n": 4}),
    ("receptionist", "Receptionist2", (-2.5, -8.5), 120, {"n": 2}),
    ("receptionist", "Receptionist3", (-2.5, 3.5), 160, {"n": 3}),
    ("cleaner", "Cleaner2", (0, -7), 190, {}),
    ("pad", "LoaderCapacity1", (4, 5.5), 150, {"type": "loaderCapacity", "value": 1}),
    ("pad", "LoaderSpeed1", (11.5, 1), 200, {"type": "loaderSpeed", "value": 0.5}),
    ("room", "Room5", (5.5, -10.5), 220, {"n": 5}),
    ("cleaner", "Cleaner3", (0, -10.5), 250, {}),
    ("level", "Level1", (-6, -11), 400, {"n": 1, "value": 10, "reward": 300, "goal": 8}),
    ("room", "Room6", (9.5, -10.5), 450, {"n": 6}),
    ("loader", "Loader2", (8, 12.5), 480, {}),
    ("pad", "CleanerSpeed2", (0, 7.5), 520, {"type": "cleanerSpeed", "value": 0.5}),
    ("room", "Room7", (13.5, -10.5), 570, {"n": 7}),
    ("cleaner", "Cleaner4", (0, -13.7), 600, {}),
    ("pad", "LoaderCapacity2", (4, 9), 540, {"type": "loaderCapacity", "value": 1}),
    ("room", "Room8", (17.5, -10.5), 680, {"n": 8}),
    ("level", "Level2", (-6, 11), 1000, {"n": 2, "value": 10, "reward": 500, "goal": 6}),
    ("loader", "Loader3", (18, 5), 800, {}),
    ("pad", "CleanerSpeed3", (0, 11), 880, {"type": "cleanerSpeed", "value": 0.5}),
    ("cleaner", "Cleaner5", (3, -13.5), 950, {}),
    ("pad", "LoaderSpeed2", (15, 1), 900, {"type": "loaderSpeed", "value": 0.5}),
    ("pad", "LoaderCapacity3", (4, 12.5), 1000, {"type": "loaderCapacity", "value": 1}),
    ("level", "Level3", (-10.5, -11), 1800, {"n": 3, "value": 10, "reward": 1000, "goal": 0}),
    ("training", "PlayerUpgrades", (3.5, 0), 60, {}),
]

# The player's own upgrade pads, built together by the training place: each sells steps of one saved level
# (GlobalControl's playerSpeedLevel, playerCapacityLevel, playerProfitsLevel) at rising prices. The step counts
# match core/PlayerUpgrades.h. Offsets are from the training place.
PLAYER_PADS = [
    ("SpeedPad", "speed", -1, [120, 300, 650, 1300, 2500], "#7bd389", "up_speed", "Speed"),
    ("CapacityPad", "capacity", 0, [200, 600, 1400], "#c77dff", "up_capacity", "Carry"),
    ("ProfitsPad", "profits", 1, [250, 700, 1500, 3000, 5500], "#ff9f1c", "up_profits", "Profit"),
]
PAD_SPACING = 2.6  # metres between the pads' centres, along z

# What each built place reveals next. A stage's level pad is revealed last in its stage and costs the most in it,
# so the bar is full when it is bought; after the stage-3 pad the coming-soon dialog follows.
NEXT = {
    "ReceptionDesk1": ["Room1"],
    "Room1": ["Room2", "Receptionist1"],
    "Receptionist1": ["Cleaner1", "PlayerUpgrades"],
    "Room2": ["Room3"],
    "Room3": ["O2Bay"],
    "Cleaner1": ["ReceptionDesk2"],
    "ReceptionDesk2": ["Receptionist2", "ReceptionDesk3"],
    "O2Bay": ["Loader1"],
    "ReceptionDesk3": ["Receptionist3", "Room4"],
    "Loader1": ["CleanerSpeed1", "LoaderCapacity1"],
    "Room4": ["Cleaner2"],
    "Cleaner2": ["Room5", "LoaderSpeed1"],
    "Room5": ["Cleaner3"],
    "Cleaner3": ["Level1"],
    "Level1": ["Room6", "Loader2"],
    "Room6": ["CleanerSpeed2", "Room7"],
    "Loader2": ["LoaderCapacity2"],
    "Room7": ["Cleaner4", "Room8"],
    "Room8": ["Level2"],
    "Level2": ["Loader3", "CleanerSpeed3"],
    "Loader3": ["LoaderSpeed2", "Cleaner5"],
    "Cleaner5": ["LoaderCapacity3"],
    "LoaderCapacity3": ["Level3"],
}

# Pad looks: ring colour by kind, so a pad says what it does at a glance.
PAD_COLORS = {"cleanerSpeed": "#4cc9f0", "loaderSpeed": "#f7c531", "loaderCapacity": "#ff8c1a", "level": "#ffd166"}
LOOK_OF = {"cleaner": "Look_Cleaner", "loader": "Look_Loader", "receptionist": "Look_Receptionist"}
RING_OF = {"cleaner": "#4cc9f080", "loader": "#f7c53180", "receptionist": "#d9445280"}


def effect(name):
    """An effect template of the level by that name, or null while there is none."""
    for f in sorted(SCENE.glob("*.json")):
        doc = json.loads(f.read_text())
        if any(t.get("name") == name for t in doc.get("templates", [])):
            return "@" + name
    return None


def price_text(p):
    return "%gK" % round(p / 1000, 1) if p >= 1000 else str(p)


def shape(mesh, size, color, shadow=False, emissive=False):
    f = {"mesh": mesh, "size": size, "color": color, "shadow": shadow}
    if emissive:
        f["emissive"] = True
    return {"type": "Shape", "fields": f}


def retarget(node, base):
    node = json.loads(json.dumps(node))

    def fix(n):
        for b in n.get("behaviours", []):
            if b["type"] == "Animator":
                for p in b["fields"].get("poses", []):
                    if p.get("target"):
                        p["target"] = base + "/" + p["target"]
        for c in n.get("children", []):
            fix(c)
    fix(node)
    return node


def add_poses(kind, base, body, anim, torso):
    # Arms at the shoulders, swung forward to hold packs while carrying; work and cleaning poses on top.
    arm_color = torso["behaviours"][0]["fields"]["color"]
    for side, x in (("ArmL", -0.34), ("ArmR", 0.34)):
        body["children"].append({"name": side, "position": [x, 1.22, 0], "children": [
            {"name": "Sleeve", "position": [0, -0.26, 0], "behaviours": [shape("capsule", [0.16, 0.5, 0.16], arm_color)]}]})
    poses = anim["fields"].setdefault("poses", [])
    for side in ("ArmL", "ArmR"):
        poses.append({"target": base + "/Body/" + side, "parameter": "carry", "rotation": [-80, 0, 0], "blendTime": 0.15})
        poses.append({"target": base + "/Body/" + side, "parameter": "work", "rotation": [-45, 0, 0], "blendTime": 0.15})
    if kind == "cleaner":  # leans on the mop and scrubs
        poses.append({"target": base + "/Body/Mop", "parameter": "work", "rotation": [30, 0, 0], "blendTime": 0.15,
                      "bobHeight": 0.1, "bobFrequency": 3})
        poses.append({"target": base + "/Body/Torso", "parameter": "work", "rotation": [14, 0, 0], "blendTime": 0.15})
    elif kind == "receptionist":  # nods over the counter
        poses.append({"target": base + "/Body/Head", "parameter": "work", "rotation": [12, 0, 0], "blendTime": 0.2})
    else:
        poses.append({"target": base + "/Body/Torso", "parameter": "work", "rotation": [16, 0, 0], "blendTime": 0.15})
    anim["fields"]["poses"] = poses


def staff(kind, name, pos):
    base = "Hotel/" + name
    look = retarget(LOOKS[LOOK_OF[kind]], base)
    anim = look["behaviours"][0]
    body = look["children"][0]
    # Shape looks get arms that hold packs while carrying and working and cleaning poses; a model look (rigged) plays
    # its own clips from the same "Speed", "carry" and "work" parameters.
    torso = next((c for c in body["children"] if c["name"] == "Torso"), None)
    if torso:
        add_poses(kind, base, body, anim, torso)
    # A loader's packs stand one above the other, apart, the lowest held at its sides by the carry pose's hands.
    packs = [] if kind != "loader" else [{"name": "Pack%d" % i, "active": False,
                                          "position": [0, round(1.03 + 0.35 * i, 2), 0.4],
                                          "behaviours": [{"type": "Model", "fields": {"model": "o2_pack", "shadow": False}}]}
                                         for i in range(MAX_PACKS)]
    ring = {"name": "Ring", "position": [0, 0.02, 0], "behaviours": [
        shape("cylinder", [0.9, 0.01, 0.9], RING_OF[kind], emissive=True)]}
    helper = {"helperType": kind, "myTransform": "/" + base, "agent": "/" + base,
              "startCarryAmount": LOADER_CARRY if kind == "loader" else 1, "helperStartSpeed": STAFF_SPEED,
              "myAnim": "/" + base, "o2Packs": ["/%s/Pack%d" % (base, i) for i in range(len(packs))],
              "createVFX": effect("Fx_StaffCreate"), "upgradeVFX": effect("Fx_StaffUpgrade"),
              "highlighter": "/%s/Ring" % base}
    if kind == "receptionist":
        helper["behaviour"] = "wait"
    return {"name": name, "tag": "Helper", "active": False, "position": [pos[0], 0, pos[1]], "behaviours": [
        {"type": "Helper", "fields": helper},
        {"type": "NavAgent", "fields": {"speed": STAFF_SPEED, "acceleration": 100, "radius": 0.3, "height": 1.8}},
        {"type": "Collider", "fields": {"shape": "capsule", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}},
        anim], "children": [body, ring] + packs}


def pad(name, pos, extra, kind):
    f = {"upgradeType": "level" if kind == "level" else extra["type"], "upgradeValue": extra.get("value", 0)}
    if kind == "level":
        f.update({"levelNumber": extra["n"], "levelUpReward": extra["reward"], "maxObjectToUnlock": extra["goal"]})
    # The pad models' ring (and the level pad's star) take the colour; the level pad has a star for a chevron.
    look = "Look_LevelPad" if kind == "level" else "Look_UpgradePad"
    children = [{"instance": look, "name": "Look", "set": {"Model/Model.color": PAD_COLORS[f["upgradeType"]]}}]
    return {"name": name, "active": False, "position": [pos[0], 0, pos[1]],
            "behaviours": [{"type": "Upgrade", "fields": f}], "children": children}


def ui(name, rect, **behaviours):
    """A UI element: its UiRect fields and further behaviours by type."""
    bs = [{"type": "UiRect", "fields": rect}] + [{"type": t, "fields": f} for t, f in behaviours.items()]
    return {"name": name, "behaviours": bs}


def player_pads(name, spacing=PAD_SPACING):
    base = "/Hotel/" + name
    pads = []
    for pad_name, kind, row, prices, color, key, word in PLAYER_PADS:
        off = (0, round(row * spacing, 2) if row else 0)
        at = base + "/" + pad_name
        tag = at + "/Label"
        # Beside the pad, not in front of it, so the column of pads does not hide one label behind another.
        label = {"name": "Label", "position": [2.1, 0.35, 0], "behaviours": [
            {"type": "Canvas", "fields": {"renderMode": "worldSpace", "referenceResolution": [240, 150],
                                          "worldPixelsPerUnit": 100}},
            {"type": "StayClearOfPlayer"}], "children": [
            ui("Panel", {"stretch": True}, UiImage={"color": "#1b2340e6", "cornerRadius": 26}),
            ui("Title", {"anchor": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 6], "size": [150, 40]},
               UiText={"text": word, "fontSize": 32, "bold": True, "alignment": "middleLeft", "color": "#ffffff",
                       "localizationKey": key}),
            ui("Level", {"anchor": [1, 0], "pivot": [1, 0], "anchoredPosition": [-12, 6], "size": [70, 40]},
               UiText={"text": "", "fontSize": 32, "bold": True, "alignment": "middleRight", "color": color}),
            ui("Coin", {"anchor": [0, 0.5], "pivot": [0, 0.5], "anchoredPosition": [14, 8], "size": [50, 50]},
               UiImage={"sprite": "coin"}),
            ui("Price", {"anchor": [1, 0.5], "pivot": [1, 0.5], "anchoredPosition": [-16, 8], "size": [150, 60]},
               UiText={"text": "", "fontSize": 50, "bold": True, "alignment": "middleRight", "color": "#ffd166"}),
            ui("BarBack", {"anchor": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -12], "size": [210, 14]},
               UiImage={"color": "#0b1026", "cornerRadius": 7}),
            ui("BarFill", {"anchor": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -12], "size": [210, 14]},
               UiImage={"color": color, "cornerRadius": 7, "fillMethod": "horizontal"})]}
        burst = {"name": "Burst", "position": [0, 0.3, 0], "behaviours": [{"type": "ParticleSystem", "fields": {
            "burstCount": 40, "lifetime": 0.7, "startSize": 0.2, "endSize": 0.04, "startColor": [1, 1, 1, 1],
            "endColor": [1, 0.82, 0.4, 0], "startSpeed": 4.5, "speedSpread": 0.4, "spreadAngle": 35, "gravity": 8,
            "emitRadius": 0.5, "maxParticles": 48}}]}
        pads.append({"name": pad_name, "position": [off[0], 0, off[1]], "behaviours": [
            {"type": "PlayerUpgrade", "fields": {"upgradeType": kind, "prices": prices, "levelText": tag + "/Level",
                                                 "priceText": tag + "/Price", "fillImage": tag + "/BarFill",
                                                 "burst": at + "/Burst"}},
            {"type": "Collider", "fields": {"shape": "box", "isTrigger": True, "center": [0, 1, 0], "size": [2, 2, 2]}}],
            "children": [{"instance": "Look_UpgradePad", "name": "Look", "set": {"Model/Model.color": color}},
                         burst, label]})
    return pads


def training(name, pos, spacing=PAD_SPACING):
    """What the training place builds: the player's three upgrade pads in a column."""
    return {"name": name, "active": False, "position": [pos[0], 0, pos[1]], "children": player_pads(name, spacing)}


def station(kind, name, pos, extra):
    if kind == "desk":
        return {"instance": "ReceptionDesk", "name": name, "position": [pos[0], 0, pos[1]],
                "set": {"Pile/Payment.dataToSave": "/Places/Place_" + name,
                        "Pile/Payment.maxItemAmount": PILE_MOST["desk"]}}
    if kind == "room":
        return {"instance": "PodRoom", "name": name, "position": [pos[0], 0, pos[1]],
                "set": {"Pile/Payment.dataToSave": "/Places/Place_" + name,
                        "Pile/Payment.maxItemAmount": PILE_MOST["room"]}}
    return {"name": "O2Bay", "active": False, "position": [pos[0], 0, pos[1]], "rotation": [0, 0, 0], "children": [
        {"instance": "Look_O2Pod", "name": "Look"},
        {"instance": "MoneyPile", "name": "Pile", "position": [0.5, 0, -2.8],
         "set": {"Payment.dataToSave": "/Places/Place_O2Bay", "Payment.maxItemAmount": PILE_MOST["o2bay"]}}]}


GUESTS_OF = {"desk": "/Guests/Desk%d", "room": "/Guests/Room%d"}


def place(kind, name, pos, price, extra, first):
    reveals = ["/Places/Place_" + n for n in NEXT.get(name, [])]
    if kind in GUESTS_OF:
        reveals.append(GUESTS_OF[kind] % extra["n"])
    elif kind == "o2bay":
        reveals.append("/Guests/O2Bay")
    s = {"ObjectsToCreate.targetObjectPrefab": "/Hotel/" + name, "ObjectsToCreate.objectsToCreateNext": reveals,
         "ObjectsToCreate.startPrice": price, "Display/PriceTag/Price/UiText.text": price_text(price)}
    if not first:
        s["ObjectsToCreate.dontMoveCamera"] = False
    if extra.get("rater"):
        s["ObjectsToCreate.gameRater"] = True
    if kind in ("desk", "room", "o2bay"):
        s["ObjectsToCreate.myPayment"] = "/Hotel/%s/Pile" % name
        s["Animator.poses"] = [{"target": "/Hotel/" + name, "state": "IconPop", "duration": 0.18,
                                "scale": [1.18, 1.18, 1.18], "blendTime": 0.12}]
    return {"instance": "Place", "name": "Place_" + name, "active": first, "position": [pos[0], 0, pos[1]], "set": s}


def main(out_root=None):
    out_dir = pathlib.Path(out_root) / SCENE.name if out_root else SCENE
    out_dir.mkdir(parents=True, exist_ok=True)
    names = [c[1] for c in CHAIN]
    assert len(set(names)) == len(names)
    for k, v in NEXT.items():
        assert k in names and all(n in names for n in v), k
    revealed = [n for v in NEXT.values() for n in v]
    assert len(revealed) == len(set(revealed)) and set(revealed) | {names[0]} == set(names), "each place revealed once"
    goal = START_GOAL + sum(c[4].get("goal", 0) for c in CHAIN if c[0] == "level")
    assert goal == len(CHAIN), "the last stage's goal is every place: %d of %d" % (goal, len(CHAIN))

    places, hotel = [], []
    for i, (kind, name, pos, price, extra) in enumerate(CHAIN):
        places.append(place(kind, name, pos, price, extra, i == 0))
        if kind in ("desk", "room", "o2bay"):
            hotel.append(station(kind, name, pos, extra))
        elif kind in ("pad", "level"):
            hotel.append(pad(name, pos, extra, kind))
        elif kind == "training":
            hotel.append(training(name, pos))
        else:
            spot = pos
            if kind == "receptionist":  # inside desk n's check-in volume, behind the counter
                spot = (-4.75, {1: 0, 2: -6, 3: 6}[extra["n"]] - 0.4)
            hotel.append(staff(kind, name, spot))

    doc = json.loads(PLACES.read_text())
    doc["comment"] = (
        "Level 1 unlockable places and what they build, written by scripts/level1_places.py (edit the script for the "
        "chain, layout and prices; the templates here are kept as they stand). Places: a priced spot each, chained "
        "through objectsToCreateNext in three stages, each ended by a level pad; only the first is active, the rest "
        "appear when an earlier one is built or when the save says they had appeared. Hotel: the stations they build, "
        "kept inactive until then, each with the money pile its job will pay into, the staff they hire and the pads. "
        "Templates: the coin that flies into a place and the money pack that flies to and from a pile.")
    doc["objects"] = [{"name": "Places", "children": places}, {"name": "Hotel", "children": hotel}]
    lines = ['{', ' "comment": ' + json.dumps(doc["comment"]) + ',', ' "templates": [']
    lines.append(",\n".join("  " + json.dumps(t) for t in doc["templates"]))
    lines.append(' ],')
    lines.append(' "objects": [')
    lines.append('  {"name": "Places", "children": [')
    lines.append(",\n".join("    " + json.dumps(p) for p in places))
    lines.append('  ]},')
    lines.append('  {"name": "Hotel", "children": [')
    lines.append(",\n".join("    " + json.dumps(h) for h in hotel))
    lines.append('  ]}]')
    lines.append('}')
    (out_dir / PLACES.name).write_text("\n".join(lines) + "\n")

    core = CORE.read_text()
    listed = json.dumps(["Places/Place_" + n for n in names])
    core, n = re.subn(r'"allObjectsToSave": \[[^\]]*\]', '"allObjectsToSave": ' + listed, core)
    assert n == 1
    core, n = re.subn(r'"maxObjectToUnlock": \d+', '"maxObjectToUnlock": %d' % START_GOAL, core)
    assert n == 1
    (out_dir / CORE.name).write_text(core)
    print("wrote", out_dir / PLACES.name, "and", out_dir / CORE.name, "with", len(CHAIN), "places")


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="folder to write the scene folder into (default: assets/scenes)")
    main(ap.parse_args().out)
