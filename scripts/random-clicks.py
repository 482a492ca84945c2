#!/usr/bin/env python3
"""Random clicks: seeded --input scripts that press every button of the level, open and close its dialogs, switch
languages, delete all and walk the stick about, each played on the game binary (built with the sanitizers in CI).
A run fails on any sanitizer report, a non-zero exit or a hang; the failing seed and its script are kept.

Usage: scripts/random-clicks.py --binary build-asan/orbit-inn [--seconds 150] [--seed N] [--game-seconds 240]
Reproduce one seed: scripts/random-clicks.py --binary ... --seed N --runs 1
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer",
                   "SUMMARY: ")
ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0",
           UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1", ORBIT_LOG_QUIET="1")


def buttons(binary):
    """Every button of the level, from a dump of a short run: the clicks a script can aim at."""
    with tempfile.TemporaryDirectory(prefix="orbit-clicks-") as d:
        dump = os.path.join(d, "dump.json")
        subprocess.run([binary, "--headless", "--scene", "Level_1", "--run-for", "0.5", "--data-dir",
                        os.path.join(d, "data"), "--dump", dump], env=ENV, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(dump) as f:
            objects = json.load(f)["objects"]
    return sorted(o["path"] for o in objects if any(b["type"] == "UiButton" for b in o.get("behaviours", [])))


def script(rng, paths, game_seconds):
    """One script: a random mix of stick moves, single presses and the dialog paths a player takes."""
    def find(suffix):
        return [p for p in paths if p.endswith(suffix)]
    settings = find("/SettingsButton")
    languages = [p for p in paths if "/LanguageWindow/" in p and not p.endswith("CloseButton")]
    language_button = find("/LanguageButton")
    delete_button = find("/DeleteButton")
    yes, no = find("DeleteUI/Panel/YesButton"), find("DeleteUI/Panel/NoButton")
    entries, t = [], 0.5
    while t < game_seconds:
        kind = rng.random()
        if kind < 0.35:
            entries.append({"at": round(t, 3), "horizontal": round(rng.uniform(-1, 1), 3),
                            "vertical": round(rng.uniform(-1, 1), 3)})
        elif kind < 0.40:
            entries.append({"at": round(t, 3), "horizontal": 0, "vertical": 0})
        elif kind < 0.70:
            entries.append({"at": round(t, 3), "click": rng.choice(paths)})
        elif kind < 0.80 and settings and language_button and languages:
            # The steps of a language change, some in the same frame as the one before.
            for p in (rng.choice(settings), rng.choice(language_button), rng.choice(languages)):
                entries.append({"at": round(t, 3), "click": p})
                t += rng.choice((0, 0.05, 0.3))
        elif kind < 0.86 and settings and delete_button and yes and no:
            for p in (rng.choice(settings), rng.choice(delete_button), rng.choice(yes if rng.random() < 0.6 else no)):
                entries.append({"at": round(t, 3), "click": p})
                t += rng.choice((0, 0.05, 0.3))
        elif kind < 0.92:
            entries.append({"at": round(t, 3), "key": "back"})
        else:
            # A burst of presses in one frame, whatever they land on.
            for _ in range(rng.randint(2, 5)):
                entries.append({"at": round(t, 3), "click": rng.choice(paths)})
        t += rng.choice((0, 0.02, 0.1, 0.4, 1.0, 2.5, 6.0))
    return entries


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--seconds", type=float, default=150, help="wall time for all runs; no run starts after it")
    ap.add_argument("--seed", type=int, default=None, help="first seed (default: from the clock, printed)")
    ap.add_argument("--runs", type=int, default=0, help="stop after this many runs (0: until --seconds)")
    ap.add_argument("--game-seconds", type=float, default=240, help="game time of each run")
    ap.add_argument("--keep", default="build-asan/random-clicks", help="where a failing seed's script is kept")
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else int(time.time()) % 100000
    paths = buttons(a.binary)
    if not paths:
        print("random clicks: the level has no buttons to press", file=sys.stderr)
        return 1
    print(f"random clicks: {len(paths)} buttons, first seed {seed}, {a.seconds:.0f} s", flush=True)
    start, runs = time.monotonic(), 0
    while time.monotonic() - start < a.seconds and (a.runs == 0 or runs < a.runs):
        s = seed + runs
        runs += 1
        rng = random.Random(s)
        entries = script(rng, paths, a.game_seconds)
        with tempfile.TemporaryDirectory(prefix="orbit-clicks-") as d:
            input_file = os.path.join(d, "input.json")
            with open(input_file, "w") as f:
                json.dump(entries, f)
            cmd = [a.binary, "--headless", "--seed", str(s), "--input", input_file, "--run-for",
                   str(a.game_seconds), "--data-dir", os.path.join(d, "data")]
            began = time.monotonic()
            try:
                r = subprocess.run(cmd, env=ENV, capture_output=True, text=True, errors="replace",
                                   timeout=max(120.0, a.game_seconds))
                rc, err = r.returncode, r.stderr
            except subprocess.TimeoutExpired as e:
                rc, err = "timeout", (e.stderr or b"").decode("utf-8", "replace") if isinstance(e.stderr, bytes) else (e.stderr or "")
            report = [l for l in err.splitlines() if any(m in l for m in SANITIZER_MARKS)]
            clicks = sum(1 for e in entries if "click" in e)
            if rc != 0 or report:
                os.makedirs(a.keep, exist_ok=True)
                kept = os.path.join(a.keep, f"seed-{s}.json")
                shutil.copy(input_file, kept)
                print(f"random clicks: seed {s} FAILED (exit {rc}); script kept in {kept}", flush=True)
                print(f"  reproduce: {sys.argv[0]} --binary {a.binary} --seed {s} --runs 1 "
                      f"--game-seconds {a.game_seconds:g}")
                print("\n".join("  " + l for l in err.splitlines()[-60:]))
                return 1
            print(f"random clicks: seed {s} ok ({clicks} clicks, {time.monotonic() - began:.1f} s)", flush=True)
    print(f"random clicks: {runs} runs clean, seeds {seed} to {seed + runs - 1}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
