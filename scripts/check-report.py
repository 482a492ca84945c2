#!/usr/bin/env python3
"""Checks the coins of an autoplay --report: on every line the balance is the start balance plus what was
collected and rewarded less what was spent, what jobs paid is what was collected plus what lies in the piles
(after flying to another station, plus what the piles left behind held, which stays in that station's file),
and the bot bought something and was paid. Usage: check-report.py REPORT"""
import json
import sys


def main():
    path = sys.argv[1]
    try:
        with open(path) as f:
            lines = [json.loads(line) for line in f if line.strip()]
    except (OSError, ValueError) as e:
        print(f"{path}: {e}", file=sys.stderr)
        return 1
    faults = []
    if not lines:
        faults.append("no lines")
    start = None
    level, leftInPiles = None, 0
    for d in lines:
        if d.get("level") != level:
            if level is not None:
                leftInPiles = d["earned"] - d["collected"] - d["inPiles"]
            level = d.get("level")
        s = d["coins"] - d["collected"] - d.get("rewarded", 0) + d["spent"]
        if start is None:
            start = s
        if s != start:
            faults.append(f"at {d['time']} s the balance {d['coins']} is not start {start} + collected "
                          f"{d['collected']} + rewarded {d.get('rewarded', 0)} - spent {d['spent']}")
        if d["coins"] < 0:
            faults.append(f"at {d['time']} s the balance is negative ({d['coins']})")
        if d["earned"] - d["collected"] - leftInPiles != d["inPiles"]:
            faults.append(f"at {d['time']} s earned {d['earned']} - collected {d['collected']} - left in the piles of "
                          f"stations flown from {leftInPiles} != in piles {d['inPiles']}")
    if lines:
        last = lines[-1]
        print(f"{path}: {len(lines)} lines; at {last['time']} s coins {last['coins']}, earned {last['earned']}, "
              f"collected {last['collected']}, spent {last['spent']}, places built {last['placesBuilt']}")
        if last["placesBuilt"] < 1 or last["earned"] <= 0:
            faults.append("the bot bought nothing or was never paid")
    for fault in faults:
        print(f"{path}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
