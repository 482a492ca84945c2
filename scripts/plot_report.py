#!/usr/bin/python3
"""Turns --report files into a PNG chart: the coin balance, the income per minute and the places built against the
progress bar's goal over game time, with a line at each stage reached and a bold one, named, where the run
arrives at another level (a bot that finishes one station flies on to the next).

    scripts/plot_report.py r.jsonl [more.jsonl ...] -o chart.png [--title TEXT]

Several reports (seeds) are drawn over each other, the first one boldest. Needs Debian's python3-matplotlib."""
import argparse
import json
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    lines = []
    with open(path) as f:
        for n, text in enumerate(f, 1):
            text = text.strip()
            if not text:
                continue
            try:
                lines.append(json.loads(text))
            except json.JSONDecodeError as e:
                sys.exit("%s:%d: not a report line: %s" % (path, n, e))
    if not lines:
        sys.exit("%s: no report lines" % path)
    for key in ("time", "coins", "earned", "placesBuilt"):
        if key not in lines[0]:
            sys.exit("%s: report lines lack %r" % (path, key))
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("reports", nargs="+")
    ap.add_argument("-o", "--output", required=True, help="PNG file to write")
    ap.add_argument("--title", default="Played by the bot")
    ap.add_argument("--minutes", type=float, help="draw only the first this many game minutes")
    args = ap.parse_args()

    fig, (ax_coins, ax_income, ax_places) = plt.subplots(3, 1, figsize=(10, 9), sharex=True)
    for i, path in enumerate(args.reports):
        lines = load(path)
        if args.minutes:
            lines = [l for l in lines if l["time"] <= args.minutes * 60 + 1e-6] or lines[:1]
        minutes = [l["time"] / 60 for l in lines]
        label = path.rsplit("/", 1)[-1]
        width, alpha = (2.0, 1.0) if i == 0 else (1.0, 0.55)
        ax_coins.plot(minutes, [l["coins"] for l in lines], lw=width, alpha=alpha, label=label)
        # Income: what jobs paid since the previous line, per minute of game time.
        income, prev_t, prev_e = [], 0.0, 0
        for l in lines:
            dt = max(l["time"] - prev_t, 1e-9) / 60
            income.append((l["earned"] - prev_e) / dt)
            prev_t, prev_e = l["time"], l["earned"]
        ax_income.plot(minutes, income, lw=width, alpha=alpha, label=label)
        built = [l.get("unlocked", l["placesBuilt"]) for l in lines]
        line, = ax_places.plot(minutes, built, lw=width, alpha=alpha, label=label + " built")
        if "goal" in lines[0]:
            ax_places.plot(minutes, [l["goal"] for l in lines], lw=1, ls="--", color=line.get_color(), alpha=alpha,
                           label=label + " goal")
        last = lines[-1]
        # Arrivals at another level: where the line's level changes (reports from before levels were named have one).
        arrivals = [(l["levelSince"], l["level"]) for prev, l in zip(lines, lines[1:])
                    if l.get("level") and l.get("level") != prev.get("level")]
        for ax in (ax_coins, ax_income, ax_places):
            for up in last.get("levelUps", []):
                ax.axvline(up["time"] / 60, color=line.get_color(), lw=0.8, ls=":", alpha=alpha)
            for at, _ in arrivals:
                ax.axvline(at / 60, color=line.get_color(), lw=1.6, alpha=alpha)
        if i == 0:
            for at, name in arrivals:
                ax_coins.annotate(name.replace("_", " "), (at / 60, 0), textcoords="offset points", xytext=(4, 4),
                                  fontsize=8)
            starts = [0.0] + [at for at, _ in arrivals]
            for up in last.get("levelUps", []):
                since = max(a for a in starts if a <= up["time"])
                stage = sum(1 for u in last["levelUps"] if since <= u["time"] <= up["time"])
                ax_places.annotate("stage %d" % stage, (up["time"] / 60, up["unlocked"]),
                                   textcoords="offset points", xytext=(-44, 6), fontsize=8)

    if args.minutes:
        ax_places.set_xlim(0, args.minutes)
    ax_coins.set_ylabel("coins (balance)")
    ax_income.set_ylabel("income (coins / min)")
    ax_places.set_ylabel("places")
    ax_places.set_xlabel("game minutes")
    for ax in (ax_coins, ax_income, ax_places):
        ax.grid(alpha=0.3)
    ax_coins.legend(fontsize=8, loc="upper left")
    ax_places.legend(fontsize=7, loc="lower right", ncol=2)
    fig.suptitle(args.title)
    fig.tight_layout()
    fig.savefig(args.output, dpi=100)
    print("wrote", args.output)


if __name__ == "__main__":
    main()
