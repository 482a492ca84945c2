#!/usr/bin/env python3
"""Kill -9 storm: runs the real game on one data directory, kills it at random moments (often while it saves),
and checks after every run that each save file is a complete version and that progress never goes back. Longer
runs are killed just after a minute of their report and check that the kill lost at most one save period: the
files hold at least what the report said a minute earlier."""
import argparse
import functools
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PLAYER_KEYS = ["savedLevel", "removeAds", "coins", "playedGamesCount", "fucker", "tutorialPointNumber",
               "tutorialPointActive", "openedLevels", "unlockedLevel", "appVersion"]
LEVEL_KEYS = ["places", "unlockedObjects", "watchedAds", "watchedISAds", "playerSpeedLevel", "playerCapacityLevel",
              "playerProfitsLevel", "npcSpeedLevel", "npcCapacityLevel", "helpersAmount",
              # written after the old keys, for the coins earned while away
              "lastSaveTime", "staffedCoinsPerHour"]


def read_json(path, keys):
    """The file's object, or None when absent; raises when it is not a complete save file."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    obj = json.loads(text)
    if keys is not None and list(obj.keys()) != keys:
        raise ValueError(f"{path}: keys {list(obj.keys())} are not the save layout")
    return obj


SCENES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes")
PAD_LEVELS = {"speed": "playerSpeedLevel", "capacity": "playerCapacityLevel", "profits": "playerProfitsLevel"}


# Read once per level: the storm checks progress after each of hundreds of runs.
@functools.lru_cache(maxsize=None)
def pad_prices(saved_level):
    """upgrade type -> the prices of its steps, from the player's upgrade pads of the level's scene."""
    found = {}

    def walk(node):
        if isinstance(node, dict):
            if node.get("type") == "PlayerUpgrade":
                fields = node.get("fields", {})
                found[fields.get("upgradeType")] = fields.get("prices", [])
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    # A saved level of 0 plays the first station.
    path = os.path.join(SCENES, f"Level_{max(saved_level, 1)}", "places.json")
    if os.path.exists(path):
        with open(path) as f:
            walk(json.load(f))
    return found


def progress(data_dir):
    """(games started, coins plus coins paid into places and the player's upgrade steps, places built), from a
    consistent pair of files."""
    player = read_json(os.path.join(data_dir, "PlayerData.json"), PLAYER_KEYS)
    if player is None:
        return None
    read_json(os.path.join(data_dir, "preferences.json"), None)
    # Every station's file counts: the bot flies on from a finished one, whose file stays as it was left.
    paid = built = 0
    numbers = {player["savedLevel"]} | {int(n[len("LevelData"):-len(".json")]) for n in os.listdir(data_dir)
                                        if re.fullmatch(r"LevelData\d+\.json", n)}
    for number in sorted(numbers):
        level = read_json(os.path.join(data_dir, f"LevelData{number}.json"), LEVEL_KEYS)
        if not level:
            continue
        paid += sum(p["currentPaid"] for p in level["places"])
        built += sum(1 for p in level["places"] if p["activated"])
        # Coins spent on an upgrade step leave the balance for good, and the step is the progress they bought.
        for kind, prices in pad_prices(number).items():
            paid += sum(prices[:max(0, level.get(PAD_LEVELS.get(kind, ""), 0))])
    return player["playedGamesCount"], player["coins"] + paid, built


# The level saves every 30 s of play (periodToNextSave in assets/scenes/Level_1/core.json). Report lines come each
# minute, so a kill just after the line of minute T must leave at least the progress of minute T - 1: the save
# before the one that may still be on its way to the disk was made after it.
SAVE_PERIOD = 30


def report_lines(path):
    """The complete lines of a report so far; a line the kill cut short is left out."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
    except FileNotFoundError:
        return []
    lines = []
    for raw in text.split("\n")[:-1]:
        try:
            lines.append(json.loads(raw))
        except ValueError:
            pass
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--binary", default="build/orbit-inn")
    ap.add_argument("--seconds", type=float, default=120, help="wall-clock budget of the storm")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", action="store_true", help="keep the data directory")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    data = tempfile.mkdtemp(prefix="orbit-storm-")
    env = dict(os.environ, ORBIT_LOG_QUIET="1")
    base = [args.binary, "--headless", "--autoplay", "--data-dir", data]

    def run(extra, kill_after=None, kill_when=None):
        p = subprocess.Popen(base + extra, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        if kill_after is None and kill_when is None:
            _, err = p.communicate()
            return p.returncode, err.decode(errors="replace")
        if kill_when is not None:
            while p.poll() is None and not kill_when():
                time.sleep(0.002)
        else:
            time.sleep(kill_after)
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
        _, err = p.communicate()
        return p.returncode, err.decode(errors="replace")

    # How long a whole run takes, so kills can land anywhere in it, the save at its end included.
    start = time.monotonic()
    rc, err = run(["--run-for", "20"])
    if rc != 0:
        print(f"kill-storm: the first run failed ({rc}): {err}", file=sys.stderr)
        return 1
    full = time.monotonic() - start
    last = progress(data)
    runs = kills = completed = mid_save = period_checks = 0
    failures = []
    report_dir = tempfile.mkdtemp(prefix="orbit-storm-report-")
    deadline = time.monotonic() + args.seconds
    while time.monotonic() < deadline and not failures:
        runs += 1
        seed_args = ["--seed", str(rng.randrange(1 << 31))]
        minute = None
        if rng.random() < 0.3:
            # A longer run, killed as soon as its report has the line of minute 2 or 3.
            minute = rng.choice([120, 180])
            report = os.path.join(report_dir, f"run{runs}.jsonl")
            # The report counts coins spent from the run's start; what places held before comes from the files.
            player = read_json(os.path.join(data, "PlayerData.json"), PLAYER_KEYS)
            paid_before = last[1] - player["coins"] if last and player else 0

            def reached():
                lines = report_lines(report)
                return bool(lines) and lines[-1].get("time", 0) >= minute

            rc, err = run(["--run-for", str(minute + 30), "--report", report] + seed_args, kill_when=reached)
        else:
            game_time = rng.choice([5, 10, 20, 30])
            expected = full * game_time / 20
            # Half of the kills aim at the last fifth of the run, where the save happens.
            at = rng.uniform(0.8, 1.1) * expected if rng.random() < 0.5 else rng.uniform(0, expected)
            rc, err = run(["--run-for", str(game_time)] + seed_args, kill_after=at)
        killed = rc == -signal.SIGKILL
        if killed:
            kills += 1
            if any(n.endswith(".next") or ".tmp-" in n or n == "SaveCommit.json" for n in os.listdir(data)):
                mid_save += 1
        elif rc == 0:
            completed += 1
        else:
            failures.append(f"run {runs} ended with status {rc}: {err.strip()}")
            break
        # A run that does not reach the level (no save) finishes any interrupted commit at start-up.
        rc, err = run(["--run-for", "0"])
        if rc != 0:
            failures.append(f"recovery run after run {runs} ended with status {rc}: {err.strip()}")
            break
        try:
            now = progress(data)
        except Exception as e:  # a torn or half-written file
            failures.append(f"after run {runs}: {e}")
            break
        aside = [n for n in os.listdir(data) if ".corrupt-" in n]
        if aside:
            failures.append(f"after run {runs}: files moved aside as unreadable: {aside}")
        leftovers = [n for n in os.listdir(data) if n.endswith(".next") or ".tmp-" in n or n == "SaveCommit.json"]
        if leftovers:
            failures.append(f"after run {runs}: leftovers after recovery: {leftovers}")
        if last is not None and (now is None or any(n < l for n, l in zip(now, last))):
            failures.append(f"after run {runs}: progress went back from {last} to {now}")
        if minute is not None and killed:
            period_checks += 1
            # The minute before the last line: coins then, plus what had been paid into places by then.
            earlier = [l for l in report_lines(report) if abs(l.get("time", 0) - (minute - 60)) < 1e-6]
            if not earlier:
                failures.append(f"run {runs}: its report has no line at {minute - 60} s")
            else:
                e = earlier[0]
                floor = (e["coins"] + e["spent"] + paid_before, e["placesBuilt"])
                if now is None or now[1] < floor[0] or now[2] < floor[1]:
                    failures.append(f"run {runs}, killed at its minute {minute // 60}: the files hold (coins+paid, "
                                    f"built) {now and now[1:]}, less than the {floor} of {minute - 60} s: more "
                                    f"than one {SAVE_PERIOD} s save period lost")
        last = now
    shutil.rmtree(report_dir, ignore_errors=True)
    print(f"kill-storm: seed {seed}, {runs} runs ({kills} killed, {mid_save} of them mid-save, {completed} completed, "
          f"{period_checks} killed after a report minute and checked for at most one save period lost) in "
          f"{args.seconds:.0f} s; last progress (games, coins+paid, built) {last}")
    for f in failures:
        print(f"kill-storm: FAIL {f}", file=sys.stderr)
    if args.keep or failures:
        print(f"kill-storm: data directory kept at {data}")
    else:
        shutil.rmtree(data, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
