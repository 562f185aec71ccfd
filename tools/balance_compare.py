#!/usr/bin/env python3
"""Compares two balance runs (the matches.csv that `brawlbox --headless --balance DIR` writes).

Usage: balance_compare.py BEFORE AFTER     (each a DIR or its matches.csv)

Careers diverge after their first different step, so two runs on the same seeds are two samples of
the game, not two copies: a change agrees with the game before it when its figures differ from the
earlier run's no more than samples of one game differ among themselves. Per skill and stage (tutorial
and unfinished matches left out) it compares the win rate (two-proportion z), the mean match
length and the touching collider pairs per fixed step (Welch z), and the same per skill over all
stages; dice thrown and soldiers spawned per match are shown beside them but not counted, as they
follow the length. Each figure comes with its z, and |z| > 2 is marked. By chance about one
comparison in twenty is marked; the verdict is "differ" only when the marks are more than chance
explains (binomial tail below 1 %) or a skill's counted figure over all stages is off by |z| > 3.
Tables written before the contacts column are compared without it. Exit code 0 for "agree", 1 for
"differ", 2 for a bad input.
"""
import csv
import math
import os
import statistics
import sys
from collections import defaultdict

FIGURES = [
    ("length", lambda r: float(r["seconds"])),
    ("contacts", lambda r: float(r["contacts"])),
    ("dice", lambda r: float(r["dice_player"]) + float(r["dice_opponent"])),
    ("soldiers", lambda r: float(r["soldiers_player"]) + float(r["soldiers_opponent"])),
]
COUNTED = 3  # win rate, length and contacts; the figures after them are shown only
MIN_MATCHES = 10
NEEDED = ["skill", "stage", "tutorial", "finished", "won", "seconds", "dice_player", "dice_opponent",
          "soldiers_player", "soldiers_opponent"]  # a stage with fewer matches on either side is listed, not compared


def read(path):
    if os.path.isdir(path):
        path = os.path.join(path, "matches.csv")
    with open(path, newline="") as f:
        table = csv.DictReader(f)
        missing = set(NEEDED) - set(table.fieldnames or [])
        if missing:
            raise ValueError(f"{path} has no column {', '.join(sorted(missing))}")
        rows = [r for r in table if r["tutorial"] == "0" and r["finished"] == "1"]
    groups = defaultdict(list)
    for r in rows:
        groups[(r["skill"], int(r["stage"]))].append(r)
        groups[(r["skill"], None)].append(r)
    return groups, set(table.fieldnames)


def rate_z(a, b):
    wa, wb = sum(r["won"] == "1" for r in a), sum(r["won"] == "1" for r in b)
    pa, pb = wa / len(a), wb / len(b)
    pooled = (wa + wb) / (len(a) + len(b))
    se = math.sqrt(pooled * (1 - pooled) * (1 / len(a) + 1 / len(b)))
    return pa, pb, (pb - pa) / se if se > 0 else 0.0


def mean_z(a, b, value):
    va, vb = [value(r) for r in a], [value(r) for r in b]
    ma, mb = statistics.fmean(va), statistics.fmean(vb)
    se = math.sqrt(statistics.variance(va) / len(va) + statistics.variance(vb) / len(vb))
    return ma, mb, (mb - ma) / se if se > 0 else 0.0


def binomial_tail(k, n, p):
    """P(X >= k) for X ~ Binomial(n, p)."""
    return sum(math.comb(n, i) * p**i * (1 - p) ** (n - i) for i in range(k, n + 1))


def compare(before, after, out, columns):
    figures = [(i, name, value) for i, (name, value) in enumerate(FIGURES, 1) if name != "contacts" or
               "contacts" in columns]
    keys = sorted(set(before) | set(after), key=lambda k: (k[0], -1 if k[1] is None else k[1]))
    compared = marked = 0
    overall_off = []
    out.write(f"{'skill':8} {'stage':>5} {'n':>9}  {'win rate':>19}  " +
              "  ".join(f"{name:>22}" for _, name, _ in figures) + "\n")
    for key in keys:
        a, b = before.get(key, []), after.get(key, [])
        stage = "all" if key[1] is None else str(key[1])
        if len(a) < MIN_MATCHES or len(b) < MIN_MATCHES:
            out.write(f"{key[0]:8} {stage:>5} {len(a):>4}/{len(b):<4}  (too few to compare)\n")
            continue
        cells = []
        results = [(0, rate_z(a, b))] + [(i, mean_z(a, b, value)) for i, _, value in figures]
        for i, (x, y, z) in results:
            off = abs(z) > 2
            if i < COUNTED:
                compared += 1
                marked += off
                if key[1] is None and abs(z) > 3:
                    overall_off.append(key[0])
            fmt = "{:.2f}" if i == 0 else "{:.1f}"
            cells.append(f"{fmt.format(x):>6}>{fmt.format(y):<6} z{z:+5.1f}{'*' if off else ' '}")
        out.write(f"{key[0]:8} {stage:>5} {len(a):>4}/{len(b):<4}  " + "  ".join(f"{c:>22}" for c in cells) + "\n")
    chance = binomial_tail(marked, compared, 0.0455) if compared else 1.0
    differ = chance < 0.01 or bool(overall_off)
    out.write(f"{marked} of {compared} comparisons beyond 2 standard errors (about {compared * 0.0455:.1f} by "
              f"chance; chance of {marked} or more: {chance:.3f})")
    if overall_off:
        out.write(f"; over all stages beyond 3 for: {', '.join(sorted(set(overall_off)))}")
    out.write("\nverdict: " + ("differ" if differ else "agree") + "\n")
    return 1 if differ else 0


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        (before, columns), (after, more) = read(argv[1]), read(argv[2])
    except (OSError, KeyError, ValueError) as e:
        sys.stderr.write(f"balance_compare: {e}\n")
        return 2
    return compare(before, after, sys.stdout, columns & more)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
