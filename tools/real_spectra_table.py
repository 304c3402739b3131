#!/usr/bin/env python3
"""Auto fit of the real spectra in the shared data with korvalin-cli: per
spectrum the regions, peaks, regions above the chi-square limit, peaks whose
area shows as 0 (below 1 count) and peaks with an uncertainty that shows as 0
(position or FWHM below 0.0005 channel, area below 0.5 count), and the CPU
seconds of the fit.

    tools/real_spectra_table.py BUILD/bin/korvalin-cli [--try N] [--config FILE]

The spectra are those of ../shared/data/spectra that the program reads (its
own type guess); the command is run with an argument vector, never a shell.
"""
import json
import os
import subprocess
import sys

SPECTRA = [
    "iaea1995/CALIB.CHN", "iaea2002/Co57BIG.Chn", "iaea2002/Cs137SMALL.Chn", "iaea2002/Mn54BIG.Chn",
    "iaea2002/BGSMALLPOINT.Chn", "naas-saani/eu152p1.mca", "naas-saani/fn100a.mca", "naas-saani/cau.mca",
    "naas-saani/cfe.mca", "naas-saani/c1gsn.mca", "naas-saani/ls1-1.mca", "naas-saani/zr.mca",
    "naas-saani/MT4-B.CHN", "becquerel/1110C_NAA_cave_pottery.CHN", "becquerel/Alcatraz14.CHN",
    "becquerel/Mendocino_07-10-13_Acq-10-10-13.CHN", "rid-delft/OA0413-OA03-0.spe", "sanderson/TEST33.DAT",
]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    cli = sys.argv[1]
    extra = sys.argv[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.environ.get("KORVALIN_SHARED_DATA_DIR", os.path.join(here, "..", "..", "shared", "data"))
    if not os.path.isdir(data):
        data = "/work/shared/data"
    print(f"{'spectrum':48} {'regions':>7} {'peaks':>6} {'>limit':>6} {'area=0':>7} {'unc=0':>6} {'fit s':>7}")
    totals = [0, 0, 0, 0, 0, 0.0]
    for rel in SPECTRA:
        path = os.path.join(data, "spectra", rel)
        if not os.path.exists(path):
            continue
        run = subprocess.run([cli, "fit", path, "--auto", "--json", *extra], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{rel:48} not fitted (exit {run.returncode})")
            continue
        result = json.loads(run.stdout)
        regions = result["regions"]
        peaks = [p for r in regions for p in r["peaks"]]
        row = [len(regions), len(peaks), sum(1 for r in regions if r["chi2r"] > r["chi2_limit"]),
               sum(1 for p in peaks if p["area"] < 1.0),
               sum(1 for p in peaks if p["area_unc"] < 0.5 or p["position_unc"] < 5e-4 or p["fwhm_unc"] < 5e-4),
               result.get("fit_seconds", 0.0)]
        totals = [a + b for a, b in zip(totals, row)]
        print(f"{rel:48} {row[0]:7d} {row[1]:6d} {row[2]:6d} {row[3]:7d} {row[4]:6d} {row[5]:7.3f}")
    print(f"{'all':48} {totals[0]:7d} {totals[1]:6d} {totals[2]:6d} {totals[3]:7d} {totals[4]:6d} {totals[5]:7.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
