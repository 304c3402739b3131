#!/usr/bin/env python3
"""Compares the Auto fits of two korvalin-cli builds on real spectra.

    tools/compare_fit_results.py OLD_CLI NEW_CLI [SPECTRUM ...] [--try N]

Runs `korvalin-cli fit --auto --json` (and the plain table) of each build on
each spectrum (default: the real spectra of the shared data folder that the
speed work is checked on) and tells, per spectrum, whether the two give the
same regions (IL, IR, attempts, exit, number of peaks) and the same peaks to
the digits the table prints (position, FWHM and area with their
uncertainties, chi2r). Also prints the largest relative difference of the
unrounded JSON values, to show how far rounding has moved them.
Exits 1 when any spectrum differs in what is printed. Run each korvalin-cli
where it was built: its defaults come from the qelt.ini beside it.
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "data", "spectra"))
DEFAULT_SPECTRA = [
    "iaea1995/CALIB.CHN",
    "naas-saani/eu152p1.mca",
    "naas-saani/fn100a.mca",
    "naas-saani/cau.mca",
    "naas-saani/zr.mca",
    "iaea2002/Co57BIG.Chn",
]

# Digits after the point as the table prints them.
PRINTED = {
    "position": 3, "position_unc": 3, "fwhm": 3, "fwhm_unc": 3,
    "area": 0, "area_unc": 0, "amplitude": 1, "energy": 3, "energy_unc": 3,
}
REGION_EXACT = ("il", "ir", "attempts", "exit")


def run(cli, spectrum, tries, json_out):
    args = [cli, "fit", "--auto"]
    if tries:
        args += ["--try", str(tries)]
    if json_out:
        args.append("--json")
    args.append(spectrum)
    r = subprocess.run(args, capture_output=True, text=True, check=False)
    return r.returncode, r.stdout


def table_lines(text):
    # The plain table without lines that carry times.
    return [l for l in text.splitlines() if "second" not in l.lower()]


def compare(old, new):
    """Returns (differences in printed digits, largest relative difference)."""
    diffs = []
    worst = 0.0
    ro, rn = old.get("regions", []), new.get("regions", [])
    if len(ro) != len(rn):
        diffs.append(f"{len(ro)} regions before, {len(rn)} after")
    for k, (a, b) in enumerate(zip(ro, rn)):
        for key in REGION_EXACT:
            if a.get(key) != b.get(key):
                diffs.append(f"region {k + 1}: {key} {a.get(key)} -> {b.get(key)}")
        if round(a["chi2r"], 2) != round(b["chi2r"], 2):
            diffs.append(f"region {k + 1}: chi2r {a['chi2r']:.4f} -> {b['chi2r']:.4f}")
        worst = max(worst, abs(a["chi2r"] - b["chi2r"]) / max(abs(a["chi2r"]), 1e-300))
        pa, pb = a.get("peaks", []), b.get("peaks", [])
        if len(pa) != len(pb):
            diffs.append(f"region {k + 1}: {len(pa)} peaks before, {len(pb)} after")
        for j, (x, y) in enumerate(zip(pa, pb)):
            for key, digits in PRINTED.items():
                if key not in x:
                    continue
                if round(x[key], digits) != round(y[key], digits):
                    diffs.append(f"region {k + 1} peak {j + 1}: {key} {x[key]!r} -> {y[key]!r}")
                if x[key] != 0.0:
                    worst = max(worst, abs(x[key] - y[key]) / abs(x[key]))
    return diffs, worst


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("old_cli")
    p.add_argument("new_cli")
    p.add_argument("spectra", nargs="*")
    p.add_argument("--try", dest="tries", type=int, default=0, help="attempts per region (default: the configuration's)")
    a = p.parse_args()
    spectra = a.spectra or [os.path.join(SHARED, s) for s in DEFAULT_SPECTRA]
    failed = False
    for s in spectra:
        if not os.path.exists(s):
            print(f"{s}: not found, skipped")
            continue
        (co, jo), (cn, jn) = run(a.old_cli, s, a.tries, True), run(a.new_cli, s, a.tries, True)
        (_, to), (_, tn) = run(a.old_cli, s, a.tries, False), run(a.new_cli, s, a.tries, False)
        name = os.path.relpath(s, SHARED) if s.startswith(SHARED) else s
        if co != cn:
            print(f"{name}: exit code {co} -> {cn}")
            failed = True
            continue
        try:
            old, new = json.loads(jo), json.loads(jn)
        except json.JSONDecodeError:
            print(f"{name}: no JSON (exit {co})")
            failed = True
            continue
        diffs, worst = compare(old, new)
        same_table = table_lines(to) == table_lines(tn)
        regions = len(new.get("regions", []))
        peaks = sum(len(r.get("peaks", [])) for r in new.get("regions", []))
        verdict = "same" if not diffs and same_table else "DIFFERENT"
        print(f"{name}: {verdict}: {regions} regions, {peaks} peaks; table {'identical' if same_table else 'differs'}; "
              f"largest relative difference of the raw values {worst:.1e}")
        for d in diffs[:20]:
            print("   ", d)
        failed = failed or verdict != "same"
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
