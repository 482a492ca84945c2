#!/usr/bin/env python3
"""Regenerates every generated scene file under assets/scenes (`make scenes`). With --check, writes them into a
temporary folder instead and fails, naming each file, when any differs from the committed one or is missing."""
import argparse
import difflib
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "assets/scenes"
# Each writes its files under the folder given by --out, as they sit under assets/scenes.
GENERATORS = ["level1_places.py", "level1_guests.py", "level2.py"]


def generate(out):
    for script in GENERATORS:
        run = subprocess.run([sys.executable, str(ROOT / "scripts" / script), "--out", str(out)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stdout + run.stderr)
            raise SystemExit("scripts/%s failed (exit %d)" % (script, run.returncode))


def check():
    with tempfile.TemporaryDirectory(prefix="orbit-scenes-") as tmp:
        out = pathlib.Path(tmp)
        generate(out)
        made = sorted(p for p in out.rglob("*") if p.is_file())
        if not made:
            raise SystemExit("the generators wrote nothing")
        bad = []
        for p in made:
            rel = p.relative_to(out)
            committed = SCENES / rel
            if not committed.exists():
                bad.append("assets/scenes/%s: generated but not committed" % rel)
                continue
            new, old = p.read_text(), committed.read_text()
            if new != old:
                diff = difflib.unified_diff(old.splitlines(), new.splitlines(), "committed", "generated", lineterm="",
                                            n=0)
                shown = "\n".join(line[:300] for line in list(diff)[:12])
                bad.append("assets/scenes/%s differs from what the scripts write:\n%s" % (rel, shown))
        if bad:
            print("\n".join(bad))
            print("Run `make scenes` and commit the result (or fix the script).")
            return 1
        print("%d generated scene files match the committed ones" % len(made))
        return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed files instead of writing them")
    args = ap.parse_args()
    if args.check:
        return check()
    generate(SCENES)
    print("regenerated the scenes of", ", ".join(GENERATORS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
