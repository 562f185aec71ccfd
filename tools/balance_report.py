#!/usr/bin/env python3
"""Draws the balance report from the tables `brawlbox --headless --balance DIR` writes.

Usage: balance_report.py DIR ASSETS
Reads DIR/matches.csv, DIR/careers.csv, DIR/balance.csv and ASSETS/Brawlbox/Config/EnemyUpdate.json;
writes DIR/*.png and DIR/report.html. Needs matplotlib (Debian: python3-matplotlib).
"""
import csv
import html
import json
import os
import statistics
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SKILLS = ["novice", "casual", "expert"]
COLOURS = {"novice": "#d62728", "casual": "#1f77b4", "expert": "#2ca02c"}


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def skills_in(rows):
    seen = {r["skill"] for r in rows}
    return [s for s in SKILLS if s in seen] + sorted(seen - set(SKILLS))


def win_rate(balance, out):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for skill in skills_in(balance):
        rows = [r for r in balance if r["skill"] == skill]
        ax.plot([int(r["stage"]) for r in rows], [float(r["win_rate"]) for r in rows], "o-",
                color=COLOURS.get(skill), label=skill)
    ax.axhline(0.8, color="grey", ls=":", lw=1)
    ax.axhline(0.35, color="grey", ls="--", lw=1)
    ax.set_ylim(0, 1.05)
    ax.set_xlabel("stage")
    ax.set_ylabel("win rate")
    ax.set_title("Win rate per stage (tutorial matches left out)")
    ax.legend()
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    plt.close(fig)


def match_length(matches, out):
    skills = skills_in(matches)
    fig, axes = plt.subplots(len(skills), 1, figsize=(9, 2.6 * len(skills)), sharex=True, squeeze=False)
    stages = sorted({int(m["stage"]) for m in matches})
    for ax, skill in zip(axes[:, 0], skills):
        data, where = [], []
        for s in stages:
            v = [float(m["seconds"]) for m in matches
                 if m["skill"] == skill and int(m["stage"]) == s and m["tutorial"] == "0" and m["finished"] == "1"]
            if v:
                data.append(v)
                where.append(s)
        if data:
            ax.boxplot(data, positions=where, widths=0.6, showfliers=True)
        ax.axhspan(40, 90, color="#cccccc", alpha=0.3)
        ax.set_ylabel(f"{skill}\nseconds")
    axes[-1, 0].set_xlabel("stage")
    axes[0, 0].set_title("Match length per stage (shaded: 40-90 s)")
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    plt.close(fig)


def trophies(matches, out):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    careers = defaultdict(list)
    for m in matches:
        careers[(m["skill"], m["seed"])].append((int(m["match"]), float(m["trophies"])))
    labelled = set()
    for (skill, _), pts in sorted(careers.items()):
        pts.sort()
        ax.plot([p[0] for p in pts], [p[1] for p in pts], color=COLOURS.get(skill), lw=1, alpha=0.7,
                label=None if skill in labelled else skill)
        labelled.add(skill)
    ax.set_xlabel("matches played")
    ax.set_ylabel("trophies")
    ax.set_title("Trophies over matches played, one line a career")
    ax.legend()
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    plt.close(fig)


def gold(matches, upgrades, out):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for skill in skills_in(matches):
        by_career = defaultdict(list)
        for m in matches:
            if m["skill"] == skill:
                by_career[m["seed"]].append((int(m["match"]), int(m["gold_earned"])))
        curves = []
        for pts in by_career.values():
            pts.sort()
            total, curve = 0, []
            for _, g in pts:
                total += g
                curve.append(total)
            curves.append(curve)
        length = max(len(c) for c in curves)
        median = [statistics.median([c[i] for c in curves if i < len(c)]) for i in range(length)]
        ax.plot(range(1, length + 1), median, color=COLOURS.get(skill), label=f"{skill}: gold earned (median)")
    # What buying every upgrade up to a level costs (both kinds; rows offered for a video cost nothing).
    total = 0
    for i, row in enumerate(upgrades[:-1]):
        total += int(row["Nmoney"]) + int(row["Pmoney"])
        if (i + 1) % 4 == 0 or i == len(upgrades) - 2:
            ax.axhline(total, color="grey", ls=":", lw=1)
            ax.text(1, total, f" both upgrades to level {i + 1}: {total}", va="bottom", fontsize=7, color="grey")
    ax.set_xlabel("matches played")
    ax.set_ylabel("gold")
    ax.set_title("Gold income against upgrade prices")
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    plt.close(fig)


def faces(matches, out):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    skills = skills_in(matches)
    width = 0.8 / max(1, len(skills))
    for k, skill in enumerate(skills):
        counts = [sum(int(m[f"face{f}"]) for m in matches if m["skill"] == skill) for f in range(1, 7)]
        n = sum(counts) or 1
        ax.bar([f + (k - (len(skills) - 1) / 2) * width for f in range(1, 7)], [c / n for c in counts], width,
               color=COLOURS.get(skill), label=f"{skill} ({n} dice)")
    ax.axhline(1 / 6, color="black", ls="--", lw=1)
    ax.set_xlabel("upper face")
    ax.set_ylabel("share of settled dice")
    ax.set_title("Die face distribution (both camps)")
    ax.legend()
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    plt.close(fig)


def table(rows, columns):
    head = "".join(f"<th>{html.escape(c)}</th>" for c in columns)
    body = "".join("<tr>" + "".join(f"<td>{html.escape(r[c])}</td>" for c in columns) + "</tr>" for r in rows)
    return f"<table><tr>{head}</tr>{body}</table>"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, assets = sys.argv[1], sys.argv[2]
    matches = read(os.path.join(folder, "matches.csv"))
    careers = read(os.path.join(folder, "careers.csv"))
    balance = read(os.path.join(folder, "balance.csv"))
    with open(os.path.join(assets, "Brawlbox", "Config", "EnemyUpdate.json")) as f:
        upgrades = json.load(f)
    plots = [
        ("winrate.png", "Win rate per stage per skill", lambda p: win_rate(balance, p)),
        ("match_length.png", "Match length distribution per stage", lambda p: match_length(matches, p)),
        ("trophies.png", "Trophies over matches played per skill", lambda p: trophies(matches, p)),
        ("gold.png", "Gold income against upgrade prices", lambda p: gold(matches, upgrades, p)),
        ("faces.png", "Die face distribution", lambda p: faces(matches, p)),
    ]
    for name, _, draw in plots:
        draw(os.path.join(folder, name))
    parts = [
        "<!doctype html><html><head><meta charset='utf-8'><title>Brawlbox balance report</title>",
        "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;margin-bottom:2em}"
        "td,th{border:1px solid #ccc;padding:2px 8px;text-align:right}img{display:block;margin-bottom:2em}</style>",
        "</head><body><h1>Brawlbox balance report</h1>",
        f"<p>{len(careers)} careers, {len(matches)} matches.</p>",
        "<h2>Per stage and skill</h2>",
        table(balance, list(balance[0].keys()) if balance else []),
        "<h2>Careers</h2>",
        table(careers, list(careers[0].keys()) if careers else []),
    ]
    for name, title, _ in plots:
        parts.append(f"<h2>{html.escape(title)}</h2><img src='{name}' alt='{html.escape(title)}'>")
    parts.append("</body></html>")
    with open(os.path.join(folder, "report.html"), "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()
