#!/usr/bin/env python3
"""Writes assets/scenes/Level_1/guests.json: the desks with their queues, the pod rooms, the O2 bay, the dock's
spaceship points and spawner, and the guest pool. Run it after changing the layout or the tuning below (or `make scenes`); --out DIR writes Level_1/guests.json under
DIR instead of assets/scenes."""
import argparse
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "assets/scenes/Level_1/guests.json"
STATION = json.loads((ROOT / "assets/scenes/Level_1/station.json").read_text())
LOOKS = {t["name"]: t for t in STATION["templates"]}

# Tuning: the first guest pays within about 20 s of desk 1 being built, and every job pays.
DESK_SERVICE = 1.0      # seconds a guest stands at the desk before its check-in can be worked
DESK_WORK = 1.5         # work seconds of a check-in
DESK_PRICE = 5          # paid per check-in
POD_SLEEP = 6.0         # seconds in a pod
POD_WORK = 2.0          # cleaning a pod
POD_TIPS = 2            # tips per start of the pod's job (it starts twice: as the pod and as its room's station)
LOCKER_WORK = 1.2       # cleaning a room's locker
O2_USE = 3.0            # seconds in an O2 pod
O2_WORK = 1.2           # loading an O2 pod
O2_TIPS = 3
SHIP_PERIOD = 9.0       # seconds between ships; each brings two guests
FERRY_LANDS = 1.6       # seconds from "shipcome" to the ferry setting down
FERRY_SPAWNS = (1.7, 2.3)  # when its two guests step off
GUEST_SPEED = 2.6
POOL = 21               # the cap: 0 at start and 7 for each of the three desks
QUEUE_POINTS = 8
# Built stations carve the floor so walkers go round them (once the engine has obstacles).
OBSTACLES = (ROOT / "platform/NavObstacle.h").exists()
# Pod rooms, two rows of four in the pod wing, 4 m apart so no two rooms' job spots overlap (Room1 first).
ROOMS = [(5.5, -4.5), (9.5, -4.5), (13.5, -4.5), (17.5, -4.5), (5.5, -10.5), (9.5, -10.5), (13.5, -10.5),
         (17.5, -10.5)]
O2_POINTS = 6


# Effects: the burst where a cleaning or loading job is done and where a room is built (templates in effects.json),
# and the pods' own, played as a guest climbs in: drowsy motes over a pod, a rising mist in an O2 pod.
JOB_DONE = "@Fx_JobDone"
SLEEP_FX = {"type": "ParticleSystem", "fields": {
    "duration": 1.2, "rateOverTime": 12, "burstCount": 10, "lifetime": 1.4, "startSize": 0.14, "endSize": 0.04,
    "startColor": [0.62, 0.72, 1.0, 0.9], "endColor": [0.9, 0.85, 1.0, 0.0], "startSpeed": 0.6, "speedSpread": 0.5,
    "spreadAngle": 35, "gravity": -0.2, "emitRadius": 0.5, "maxParticles": 40}}
O2_FX = {"type": "ParticleSystem", "fields": {
    "duration": 2.0, "rateOverTime": 24, "burstCount": 12, "lifetime": 1.0, "startSize": 0.2, "endSize": 0.05,
    "startColor": [0.55, 0.95, 1.0, 0.85], "endColor": [0.85, 1.0, 1.0, 0.0], "startSpeed": 1.1, "speedSpread": 0.4,
    "spreadAngle": 20, "gravity": -0.3, "emitRadius": 0.35, "maxParticles": 48}}


def obj(name, position=None, behaviours=None, children=None, active=True, rotation=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if behaviours:
        o["behaviours"] = behaviours
    if children:
        o["children"] = children
    return o


def shape(mesh, size, color, offset=None, emissive=False, shadow=False):
    f = {"mesh": mesh, "size": size, "color": color, "shadow": shadow}
    if offset:
        f["offset"] = offset
    if emissive:
        f["emissive"] = True
    return {"type": "Shape", "fields": f}


def model(name, size, offset=None, shadow=True):
    """A made model of assets/models/, fitted to the extents it was made at, so a re-export cannot resize it in the scene."""
    f = {"model": name, "size": size}
    if offset:
        f["offset"] = offset
    if not shadow:
        f["shadow"] = False
    return {"type": "Model", "fields": f}


def obstacle(size, center=None, cylinder=False):
    """Behaviours that make walkers go round a station: none where the engine has no obstacles yet."""
    if not OBSTACLES:
        return []
    f = {"shape": "cylinder" if cylinder else "box", "center": center or [0, size[1] / 2, 0], "size": size}
    return [{"type": "NavObstacle", "fields": f}]


def trigger_box(center, size):
    return {"type": "Collider", "fields": {"shape": "box", "isTrigger": True, "center": center, "size": size}}


def trigger_sphere(radius, y=0.9):
    return {"type": "Collider", "fields": {"shape": "sphere", "isTrigger": True, "center": [0, y, 0], "radius": radius}}


def look(template, name, **keys):
    """A scene instance of one of station.json's Look_* templates: written once there, placed here."""
    assert template in LOOKS, template
    o = {"instance": template, "name": name}
    o.update(keys)
    return o


def job(path, station, work, price, pile, bar_height=2.1, projectile=None, sign=None, done=None, helper=None):
    """A job object: its trigger where the worker stands, a fill bar above, a floor marker."""
    bar = look("Look_JobBar", "Bar", active=False, position=[0, bar_height, 0])
    place = obj("Place", [0, 0.015, 0], [shape("box", [1.3, 0.02, 1.3], "#59d8ff55", emissive=True)], active=False)
    fields = {"fillImage": path + "/Bar/Fill", "totalTime": work, "myTransform": path, "myAnim": None,
              "myCollider": path, "canvas": path + "/Bar", "place": path + "/Place", "myUseObject": station,
              "myHelper": helper, "myPayment": pile, "myPrice": price, "projectilePrefab": projectile,
              "finishVFX": done, "noRoomsSign": sign, "tutorialArrow": None}
    return [{"type": "Job", "fields": fields}, trigger_box([0, 1, 0], [1.3, 2, 1.3])], [bar, place]


def queue(base, points, queue_type):
    children = []
    for i, p in enumerate(points):
        children.append(obj("P%d" % i, p, [
            {"type": "QueuePoint", "fields": {"queueType": queue_type, "firstPoint": i == 0,
                                              "lastPoint": i == len(points) - 1}},
            trigger_sphere(0.35),
            shape("cylinder", [0.5, 0.01, 0.5], "#ffffff22" if i else "#ffd16655", offset=[0, 0.012, 0])]))
    return children


def desk(n, z, spacing=0.85):
    """Desk n at z, its line's points spacing metres apart."""
    base = "Guests/Desk%d" % n
    # The desk turns like its counter (a quarter turn, its front to the dock in the west); below, local +z is west.
    # The head stands in front of the counter and the line runs straight back toward the gate's opening.
    pts = [[0, 0, round(1.45 + spacing * i, 4)] for i in range(QUEUE_POINTS)]
    # The desk's receptionist (hired by a place) works this job; the link comes from the scene.
    jb, jc = job(base + "/Job", base, DESK_WORK, DESK_PRICE, "Hotel/ReceptionDesk%d/Pile" % n,
                 sign=base + "/NoRooms", helper="Hotel/Receptionist%d" % n)
    # The plate says why the check-in stopped, in the player's language: pods must be cleaned or built.
    label = obj("Label", [0, 0.6, 0], [{"type": "Canvas", "fields": {"renderMode": "worldSpace",
                                                                      "referenceResolution": [460, 104],
                                                                      "worldPixelsPerUnit": 115}}], children=[
        obj("Panel", None, [{"type": "UiRect", "fields": {"stretch": True}},
                            {"type": "UiImage", "fields": {"color": "#ff4d6df0", "cornerRadius": 30,
                                                           "raycastTarget": False}}]),
        obj("Text", None, [{"type": "UiRect", "fields": {"size": [430, 92]}},
                           {"type": "UiText", "fields": {"text": "No free rooms!", "localizationKey": "norooms",
                                                         "fontSize": 44, "bold": True, "color": "#ffffff"}}])])
    sign = obj("NoRooms", [0, 2.2, 0], [shape("box", [1.3, 0.05, 0.45], "#ff4d6d", emissive=True)], active=False,
               children=[obj("Bar", [0, 0.03, 0], [shape("box", [0.9, 0.02, 0.1], "#ffffff", emissive=True)]), label])
    job_obj = obj("Job", [-0.4, 0, -1.25], jb, jc)
    job_obj["children"][0]["rotation"] = [0, 90, 0]  # the bar keeps the world's axes
    children = [
        obj("Seat", [0, 0, 1.35], rotation=[0, 180, 0]),
        obj("After", [0, 0, 1.45], rotation=[0, 180, 0]),
        job_obj,
        sign,
        obj("Queue", [0, 0, 0], children=queue(base + "/Queue", pts, "receptionQueue_%d" % n)),
    ]
    use = {"type": "UseObject", "fields": {"useType": "reception%d" % n, "startTime": DESK_SERVICE,
                                           "myJob": base + "/Job", "myRoom": None, "myAnim": None,
                                           "clientTargetPositionPoint": base + "/Seat",
                                           "clientTargetAfterJobPoint": base + "/After", "capsule": None}}
    # Only the head guest, standing on point 0, reaches this volume in front of the counter. The counter's carve sits
    # a little toward the front, so the player who stood on the place when it was built is put behind it, at work.
    return obj("Desk%d" % n, [-6.0, 0, z], [use, trigger_box([0, 0.9, 1.0], [1.0, 1.8, 0.4])] +
               obstacle([2.6, 1.1, 0.9], center=[0, 0.55, 0.1]), children,
               active=False, rotation=[0, -90, 0])


def room(n, x, z):
    base = "Guests/Room%d" % n
    pj, pc = job(base + "/Pod/Job", base + "/Pod", POD_WORK, POD_TIPS, "Hotel/Room%d/Pile" % n, done=JOB_DONE)
    lj, lc = job(base + "/Locker/Job", base + "/Locker", LOCKER_WORK, 0, None, done=JOB_DONE)
    pod = obj("Pod", [0, 0, 0], [
        {"type": "UseObject", "fields": {"useType": "pod", "startTime": POD_SLEEP, "myJob": base + "/Pod/Job",
                                         "myRoom": base, "myAnim": "Hotel/Room%d/Look" % n, "myPS": base + "/Pod/Fx",
                                         "clientTargetPositionPoint": base + "/Pod/Seat",
                                         "clientTargetAfterJobPoint": None, "capsule": None}},
        trigger_sphere(1.45)] + obstacle([1.3, 0.8, 2.3]),
        [obj("Seat", [0, 0, 0]), obj("Job", [1.3, 0, 1.6], pj, pc), obj("Fx", [0, 0.9, 0], [SLEEP_FX])])
    locker = obj("Locker", [-1.1, 0, -0.6], [
        {"type": "UseObject", "fields": {"useType": "other", "startTime": 1, "myJob": base + "/Locker/Job",
                                         "myRoom": base}},
        # its door stands 2 cm proud of the cabinet toward the room
        model("locker", [0.45, 1.1, 0.47], offset=[0, 0, 0.01])] + obstacle([0.45, 1.1, 0.45]),
        [obj("Job", [-0.2, 0, 2.2], lj, lc)])
    r = {"type": "Room", "fields": {"myUseObjects": [base + "/Pod", base + "/Locker"],
                                    "myMainUseObject": base + "/Pod", "createVFX": "@Fx_RoomCreate", "center": base,
                                    "tutCreate": None, "tutArrow": None}}
    return obj("Room%d" % n, [x, 0, z], [r], [pod, locker], active=False)


def o2bay(x0=16.5, z0=10.5):
    """The two O2 pods from (x0, z0) east, the first in the look its place builds, and their queue to the west."""
    base = "Guests/O2Bay"
    pods = []
    for i, (x, z, look_path, core) in enumerate([(x0, z0, "Hotel/O2Bay/Look", "Hotel/O2Bay/Look/Core"),
                                            (round(x0 + 2.1, 4), z0, None, None)]):
        p = base + "/O2Pod%d" % (i + 1)
        children = [obj("Seat", [0, 0, 0])]
        if look_path is None:
            children.append(look("Look_O2Pod", "Look"))
            look_path, core = p + "/Look", p + "/Look/Core"
        jb, jc = job(p + "/Job", p, O2_WORK, O2_TIPS, "Hotel/O2Bay/Pile", projectile="@O2PackFlying", done=JOB_DONE)
        children.append(obj("Job", [0, 0, -1.45], jb, jc))
        children.append(obj("Fx", [0, 1.2, 0], [O2_FX]))
        pods.append(obj("O2Pod%d" % (i + 1), [x, 0, z], [
            {"type": "UseObject", "fields": {"useType": "o2pod", "startTime": O2_USE, "myJob": p + "/Job",
                                             "myAnim": look_path, "myPS": p + "/Fx", "clientTargetPositionPoint": p + "/Seat",
                                             "capsule": core}},
            trigger_sphere(1.45)] + obstacle([1.2, 2.3, 1.2], cylinder=True), children))
    pts = [[x0 - 3.0, 0, z0 + 1.5 - 0.85 * i] for i in range(O2_POINTS)]
    pods.append(obj("Queue", [0, 0, 0], children=queue(base + "/Queue", pts, "o2Queue_1")))
    return obj("O2Bay", [0, 0, 0], children=pods, active=False)


def motion(state, target, keys):
    """A keyframed flight that starts wherever the target stands, so a state played again mid-flight carries on."""
    return {"state": state, "target": target, "fromCurrent": True,
            "keys": [dict({"time": t, "position": pos, "rotation": [0, yaw, 0]}, **({"ease": e} if e else {}))
                     for t, pos, yaw, e in keys]}


def dock():
    base = "Guests/Dock"
    points = []
    # The shuttle waits out in space. Each "pickupcome" brings it to hover over its point and set down on the pad,
    # where its body enters the point's volume and takes the waiting guests; then it lifts off and flies back out.
    # Played again while it stands on the pad (a guest who came late), it lifts to the hover point first and sets
    # down again, so that guest is taken too.
    for name, z, side in (("ShipPoint_N", -6.0, -1), ("ShipPoint_S", 6.0, 1)):
        p = base + "/" + name
        parked = [-26.0, 10.0, 5.0 * side]
        shuttle = obj("Shuttle", parked, [
            {"type": "Collider", "fields": {"shape": "box", "center": [0, 0, 0], "size": [2.0, 1.0, 2.6]}},
            model("shuttle", [1.845, 1.125, 2.74])], tag="Ship", rotation=[0, 90, 0])
        hover, pad = [0, 3.6, 0], [0, 0.9, 0]
        anim = {"type": "Animator", "fields": {"states": ["pickupcome"], "motions": [motion("pickupcome", p + "/Shuttle", [
            (0, parked, 90, None), (1.8, hover, 0, "easeOut"), (2.6, pad, 0, "easeInOut"), (3.4, pad, 0, None),
            (4.2, hover, 0, "easeInOut"), (5.8, parked, 90, "easeIn")])]}}
        points.append(obj(name, [-17.8, 0, z], [
            {"type": "UseObject", "fields": {"useType": "spaceShip", "startTime": 1, "myJob": None, "myAnim": p}},
            trigger_sphere(0.9), anim],
            [shuttle, obj("Pad", [0, 0.012, 0], [model("landing_pad", [1.4, 0.036, 1.4], shadow=False)])]))
    sp = base + "/Spawner"
    # The ferry comes in from space, sets down beside the spawn point, lets two guests off and flies on.
    parked, landed = [-30.0, 12.0, -12.0], [-1.2, 1.2, 0]
    ferry = obj("Ferry", parked, [model("ferry", [3.1, 1.35, 3.65])], rotation=[0, 60, 0])
    spawner = obj("Spawner", [-18.5, 0, 0], [
        {"type": "ClientSpawner", "fields": {
            "clients": ["Guests/Pool/Guest_%02d" % i for i in range(POOL)], "periodToNextSpawn": SHIP_PERIOD,
            "myAnim": sp, "spawnSpot": sp}},
        {"type": "Animator", "fields": {"states": ["shipcome"], "motions": [motion("shipcome", sp + "/Ferry", [
            (0, parked, 60, None), (FERRY_LANDS, landed, 0, "easeOut"), (FERRY_LANDS + 1.3, landed, 0, None),
            (FERRY_LANDS + 2.4, [-12.0, 7.0, 10.0], -40, "easeIn"), (FERRY_LANDS + 3.4, parked, 60, None)])],
            "events": [{"state": "shipcome", "time": t,
                        "call": {"object": sp, "behaviour": "ClientSpawner", "method": "Spawn"}}
                       for t in FERRY_SPAWNS]}}],
        [ferry])
    return obj("Dock", [0, 0, 0], children=points + [spawner])


SPECIES = ["guest", "guest_alien", "guest_hair", "guest_robot"]
COLORS = ["#7ed957", "#ff8c42", "#59d8ff", "#c77dff", "#ffd166", "#ff5d8f", "#4cc9f0"]


def guest(i):
    # References inside an instance resolve below it: "." is the guest itself.
    client = {"type": "Client", "fields": {"myTransform": ".", "agent": ".", "clientFixedSpeed": GUEST_SPEED,
                                           "myAnim": ".", "headTransform": "Body/Head"}}
    agent = {"type": "NavAgent", "fields": {"speed": GUEST_SPEED, "acceleration": 12, "radius": 0.3, "height": 1.8,
                                            "avoidancePriority": 50}}
    body = {"type": "Collider", "fields": {"shape": "capsule", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}}
    return look("Look_Guest", "Guest_%02d" % i, tag="Client", active=False, position=[-18.5, 0, 0],
                rotation=[0, 90, 0], behaviours=[client, agent, body],
                # the suit takes the colour; four kinds of traveller
                set={"Body/Model/Model.color": COLORS[i % len(COLORS)],
                     "Body/Model/Model.model": SPECIES[i % len(SPECIES)]})


def main(out_root=None):
    out = pathlib.Path(out_root) / "Level_1/guests.json" if out_root else OUT
    out.parent.mkdir(parents=True, exist_ok=True)
    doc = {
        "comment": "Level 1 guests: the desks with their queues, the pod rooms, the O2 bay (built by the places), the "
                   "dock's spaceship points and the spawner with its pool of guests. Generated by "
                   "scripts/level1_guests.py; edit the script, not this file.",
        "objects": [obj("Guests", children=[desk(1, 0.0), desk(2, -6.0), desk(3, 6.0)] +
                                           [room(i + 1, x, z) for i, (x, z) in enumerate(ROOMS)] + [o2bay(), dock(),
                                            obj("Pool", children=[guest(i) for i in range(POOL)])])]}
    # Arrays of numbers (positions, sizes, colours) stay on one line.
    text = re.sub(r"\[\s*(-?[\d.e-]+(?:,\s*-?[\d.e-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", json.dumps(doc, indent=1))
    out.write_text(text + "\n")
    print("wrote", out, len(text), "bytes")


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="folder to write Level_1/ into (default: assets/scenes)")
    main(ap.parse_args().out)
