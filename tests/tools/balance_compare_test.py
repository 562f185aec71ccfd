#!/usr/bin/env python3
"""tools/balance_compare.py on made-up balance runs: two samples of one game agree, a game whose win
rate or match length moved does not, a broken table is refused."""
import csv
import os
import random
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "balance_compare.py")
COLUMNS = ("skill,seed,match,stage,tutorial,finished,won,seconds,dice_player,dice_opponent,soldiers_player,"
           "soldiers_opponent,gold_earned,gold,trophies,army_level,power_level,obstacles,touched_player,"
           "touched_opponent,face1,face2,face3,face4,face5,face6,contacts").split(",")
WIN = {1: 0.8, 2: 0.65, 3: 0.55, 4: 0.45}


def write_run(folder, seed, win=WIN, length=1.0, crowd=1.0, drop=None):
    rng = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "matches.csv"), "w", newline="") as f:
        out = csv.writer(f)
        out.writerow([c for c in COLUMNS if c != drop])
        n = 0
        for skill in ("novice", "casual"):
            # A tutorial match and an unfinished one, which the comparison leaves out.
            for tutorial, finished in ((1, 1), (0, 0)):
                row = dict.fromkeys(COLUMNS, 0)
                row.update(skill=skill, seed=seed, match=n, stage=1, tutorial=tutorial, finished=finished,
                           won=1, seconds=999)
                out.writerow([row[c] for c in COLUMNS if c != drop])
            for stage, p in win.items():
                for _ in range(150):
                    n += 1
                    seconds = max(5.0, rng.gauss(60, 20)) * length
                    row = dict.fromkeys(COLUMNS, 0)
                    row.update(skill=skill, seed=seed, match=n, stage=stage, tutorial=0, finished=1,
                               won=int(rng.random() < p), seconds=f"{seconds:.2f}",
                               dice_player=int(seconds / 5), dice_opponent=int(seconds / 6),
                               soldiers_player=int(seconds), soldiers_opponent=int(seconds),
                               contacts=f"{max(1.0, rng.gauss(50, 8)) * crowd:.2f}")
                    out.writerow([row[c] for c in COLUMNS if c != drop])


def run(before, after):
    p = subprocess.run([sys.executable, SCRIPT, before, after], capture_output=True, text=True)
    return p.returncode, p.stdout


class BalanceCompare(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.base = os.path.join(self.tmp.name, "base")
        write_run(self.base, seed=1)

    def tearDown(self):
        self.tmp.cleanup()

    def test_verdicts(self):
        moved_stage = {**WIN, 3: 0.15}
        cases = [
            # name, how the second run is made, exit code, verdict
            ("another sample of the same game", dict(seed=2), 0, "agree"),
            ("one stage's win rate fell", dict(seed=2, win=moved_stage), 1, "differ"),
            ("every match a third longer", dict(seed=2, length=1.33), 1, "differ"),
            ("crowds a tenth denser", dict(seed=2, crowd=1.1), 1, "differ"),
        ]
        for name, how, code, verdict in cases:
            with self.subTest(name):
                other = os.path.join(self.tmp.name, name.replace(" ", "-"))
                write_run(other, **how)
                got, text = run(self.base, other)
                self.assertEqual(got, code, text)
                self.assertIn("verdict: " + verdict, text)
        # The stage that moved is the one furthest off in its win rate, and marked.
        _, text = run(self.base, os.path.join(self.tmp.name, "one-stage's-win-rate-fell"))
        for skill in ("novice", "casual"):
            rate_z = {line.split()[1]: float(line.split("z")[1].split()[0].rstrip("*"))
                      for line in text.splitlines() if line.startswith(skill) and "too few" not in line}
            self.assertEqual(min(rate_z, key=rate_z.get), "3", text)
            self.assertLess(rate_z["3"], -2, text)

    def test_a_run_against_itself_marks_nothing(self):
        code, text = run(self.base, os.path.join(self.base, "matches.csv"))
        self.assertEqual(code, 0, text)
        self.assertIn("0 of 30 comparisons", text)  # 2 skills x (4 stages + all) x 3 figures
        self.assertNotIn("999", text)  # the tutorial and the unfinished match are left out

    def test_a_table_from_before_the_contacts_column_is_compared_without_it(self):
        older = os.path.join(self.tmp.name, "older")
        write_run(older, seed=2, drop="contacts")
        code, text = run(self.base, older)
        self.assertEqual(code, 0, text)
        self.assertNotIn("contacts", text)
        self.assertIn("of 20 comparisons", text)

    def test_a_table_without_its_columns_is_refused(self):
        broken = os.path.join(self.tmp.name, "broken")
        write_run(broken, seed=2, drop="won")
        code, _ = run(self.base, broken)
        self.assertEqual(code, 2)
        self.assertEqual(run(self.base, os.path.join(self.tmp.name, "missing"))[0], 2)


if __name__ == "__main__":
    unittest.main()
