#!/usr/bin/env python3
"""Writes the text sources of the standard gamma library (data/library/naa.txt and
data/library/pgaa.txt) from public nuclear data:

  NAA:  periodictable activation.dat (target -> product, reaction, half-life, the
        short-lived (n,gamma) parent of products made by capture and beta decay)
        with the gamma lines, half-lives and uncertainties of the LNHB/DDEP
        Nucleide-Lara tables; a few natural-background, decay-series and fission
        nuclides are added from the same tables.
  PGAA: the Budapest IKI 2000 prompt-gamma library (partial cross sections per
        line) with the molar masses of elements.dat.

Usage: make_library_sources.py NUCLEAR_DATA_DIR OUT_DIR
The library compiler (tools/gamma_library) turns the sources into Standard.BHL.
"""
import csv
import math
import os
import re
import sys
import textwrap

# Decay codes of the NAA sublibrary (shown in hexadecimal in the report).
CODE_CAPTURE = 0x01            # (n,gamma) product, lives by its own half-life
CODE_CAPTURE_FED = 0x02        # fed by the beta decay of a short-lived capture product (mother set)
CODE_THRESHOLD = 0x06          # fast-neutron threshold product: (n,p), (n,alpha), (n,2n), (n,n')
CODE_BACKGROUND = 0x0B         # natural background line
CODE_FISSION = 0x0F            # fission product
CODE_CAPTURE_ISOMER = 0x4B     # (n,gamma) product in an isomeric state
CODE_THRESHOLD_ISOMER = 0x7B   # threshold product in an isomeric state
CODE_TH232 = 0xF2              # member of the 232Th series
CODE_U238 = 0xF8               # member of the 238U series

EXTRA = [
    ("K-40", CODE_BACKGROUND),
    ("Ac-228", CODE_TH232), ("Pb-212", CODE_TH232), ("Bi-212", CODE_TH232), ("Tl-208", CODE_TH232),
    ("Ra-226", CODE_U238), ("Pb-214", CODE_U238), ("Bi-214", CODE_U238),
    ("Cs-137", CODE_FISSION), ("Zr-95", CODE_FISSION), ("Ru-103", CODE_FISSION), ("Ce-144", CODE_FISSION),
    ("I-131", CODE_FISSION),
]

# Capture products of the actinides, which the activation table does not hold:
# 232Th(n,g)233Th -> 233Pa and 238U(n,g)239U -> 239Np, each fed by its
# short-lived capture product.
EXTRA_FED = [("Pa-233", "Th-233"), ("Np-239", "U-239")]

MIN_INTENSITY = 0.1   # % per decay: weaker gamma lines are left out
MAX_LINES = 40        # strongest lines kept per nuclide
UNIT_SECONDS = {"s": 1.0, "m": 60.0, "h": 3600.0, "d": 86400.0, "y": 86400.0 * 365.25}


def text_form(symbol, a, isomer):
    return f"{a}{'m' if isomer else ''}{symbol}"


def read_lara(path):
    """Half-life (s), its uncertainty and the gamma lines of one Lara file."""
    half_life = half_life_unc = None
    nuclide = None
    lines = []
    in_table = False
    with open(path, encoding="latin-1") as f:
        for raw in f:
            cells = [c.strip() for c in raw.rstrip("\r\n").split(";")]
            if cells[0] == "Nuclide" and len(cells) >= 2:
                nuclide = cells[1]
            elif cells[0] == "Half-life (s)" and len(cells) >= 2:
                half_life = float(cells[1])
                half_life_unc = float(cells[2]) if len(cells) > 2 and cells[2] else 0.0
            elif cells[0].startswith("Energy (keV)"):
                in_table = True
            elif in_table and len(cells) >= 5 and cells[4] == "g":
                # The gamma-only tables also list the lines of the progeny, with
                # the decaying nuclide in a ninth column: keep only our own.
                if len(cells) > 8 and cells[8] and cells[8] != nuclide:
                    continue
                try:
                    e = float(cells[0])
                    de = float(cells[1]) if cells[1] else 0.0
                    i = float(cells[2]) if cells[2] else 0.0
                    di = float(cells[3]) if cells[3] else 0.0
                except ValueError:
                    continue
                if i >= MIN_INTENSITY:
                    lines.append((e, de, i, di))
    lines.sort(key=lambda l: -l[2])
    lines = sorted(lines[:MAX_LINES], key=lambda l: l[0])
    return half_life, half_life_unc, lines


def lara_files(root):
    files = {}
    for sub in ("full", "gamma-only"):
        folder = os.path.join(root, "lnhb-lara", sub)
        for name in os.listdir(folder):
            m = re.match(r"^([A-Z][a-z]?-\d+m?)(D)?(_@00)?\.lara\.txt$", name)
            if m and not m.group(2):
                files.setdefault(m.group(1), os.path.join(folder, name))
    return files


def parse_product(text):
    m = re.match(r"^([A-Z][a-z]?)-(\d+)(m?)", text.strip())
    if not m:
        return None
    return m.group(1), int(m.group(2)), m.group(3) == "m"


def write_comments(out, paragraphs):
    """The comment block in lines of at most 40 characters, as the library
    information shows them."""
    for text in paragraphs:
        for line in textwrap.wrap(text, 40, break_on_hyphens=False):
            out.write(f"COMMENT {line}\n")


def write_nuclide(out, name, decay, r15, r19, r23, r27, mother, lines):
    out.write(f"NUCLIDE {name} {decay:02X} {r15:.8g} {r19:.6g} {r23:.8g} {r27:.6g} {mother or '-'}\n")
    for e, de, i, di, flags in lines:
        out.write(f"GAMMA {e:.10g} {de:.6g} {i:.8g} {di:.6g} {flags:02X}\n")


def make_naa(root, out_path):
    lara = lara_files(root)
    rows = []
    with open(os.path.join(root, "periodictable", "activation.dat"), encoding="latin-1") as f:
        for n, raw in enumerate(f):
            if n < 4:
                continue
            cells = raw.rstrip("\r\n").split("\t")
            if len(cells) < 20:
                continue
            rows.append(cells)
    reaction_rank = {"act": 0, "b": 1, "n,p": 2, "n,a": 2, "n,2n": 2, "n,n'": 2}
    products = {}
    for c in rows:
        reaction = c[12].strip().strip('"')
        if reaction not in reaction_rank:
            continue
        product = parse_product(c[7])
        if not product:
            continue
        symbol, a, isomer = product
        key = f"{symbol}-{a}{'m' if isomer else ''}"
        if key not in lara:
            continue
        mother = None
        if reaction == "b":
            target = parse_product(c[5])
            if not target or not c[19].strip():
                continue
            try:
                mother_hl = float(c[19]) * 3600.0
            except ValueError:
                continue
            mother = (target, mother_hl)
        rank = reaction_rank[reaction]
        if key in products and products[key][0] <= rank:
            continue
        products[key] = (rank, reaction, product, mother, c[5].strip())
    entries = {}
    for key, (rank, reaction, product, mother, target) in products.items():
        half_life, unc, lines = read_lara(lara[key])
        if not half_life or not lines:
            continue
        symbol, a, isomer = product
        if reaction == "act":
            code = CODE_CAPTURE_ISOMER if isomer else CODE_CAPTURE
        elif reaction == "b":
            code = CODE_CAPTURE_FED
        else:
            code = CODE_THRESHOLD_ISOMER if isomer else CODE_THRESHOLD
        entries[key] = dict(name=text_form(symbol, a, isomer), code=code, hl=half_life, unc=unc,
                            lines=lines, mother=mother, target=target)
    for key, code in EXTRA:
        if key in entries:
            # Natural radioactivity is marked as such even where the table also
            # lists it as an activation product (40K from 39K).
            if code in (CODE_BACKGROUND, CODE_TH232, CODE_U238):
                entries[key]["code"] = code
            continue
        if key not in lara:
            continue
        half_life, unc, lines = read_lara(lara[key])
        if not half_life or not lines:
            continue
        symbol, a, isomer = parse_product(key)
        entries[key] = dict(name=text_form(symbol, a, isomer), code=code, hl=half_life, unc=unc,
                            lines=lines, mother=None, target="")
    for key, mkey in EXTRA_FED:
        if key in entries or key not in lara or mkey not in lara:
            continue
        half_life, unc, lines = read_lara(lara[key])
        mhl, munc, mlines = read_lara(lara[mkey])
        if not half_life or not lines or not mhl:
            continue
        symbol, a, isomer = parse_product(key)
        msym, ma, _ = parse_product(mkey)
        entries[mkey] = dict(name=text_form(msym, ma, False), code=CODE_CAPTURE, hl=mhl, unc=munc, lines=mlines,
                             mother=None, target=f"{msym}-{ma - 1}")
        entries[key] = dict(name=text_form(symbol, a, isomer), code=CODE_CAPTURE_FED, hl=half_life, unc=unc,
                            lines=lines, mother=None, target=f"{msym}-{ma - 1}", mother_name=entries[mkey]["name"],
                            mother_hl=mhl)
    # The mother of a capture-and-decay product is the capture product of its
    # target: Z and A+1 of the target. It joins the library as a nuclide of its
    # own when the tables have its lines; otherwise a line-less record keeps its
    # half-life so that the mother code always names a library nuclide.
    for key in list(entries):
        m = entries[key]["mother"]
        if not m:
            continue
        (tsym, ta, _), mother_hl = m
        mkey = f"{tsym}-{ta + 1}"
        if mkey not in entries:
            half_life, unc, lines = (None, 0.0, [])
            if mkey in lara:
                half_life, unc, lines = read_lara(lara[mkey])
            if not half_life:
                half_life, unc = mother_hl, 0.0
            entries[mkey] = dict(name=text_form(tsym, ta + 1, False), code=CODE_CAPTURE,
                                 hl=half_life, unc=unc, lines=lines,
                                 mother=None, target=f"{tsym}-{ta}")
        entries[key]["mother_name"] = entries[mkey]["name"]
        entries[key]["mother_hl"] = entries[mkey]["hl"]
    with open(out_path, "w", newline="\n") as out:
        out.write("; Text source of the NAA sublibrary of Standard.BHL, written by\n")
        out.write("; scripts/make_library_sources.py. Fields of NUCLIDE: name, decay code (hex),\n")
        out.write("; half-life (s), its uncertainty (s), half-life of the mother (s), 0, mother name.\n")
        out.write("; Fields of GAMMA: energy (keV), its uncertainty, intensity (% per decay), its\n")
        out.write("; uncertainty, user flags (hex).\n")
        out.write("SUBLIBRARY NAA\n")
        write_comments(out, [
            "*Korvalin-PC standard NAA library (thermal neutrons).",
            "Products of the thermal-neutron activation table (periodictable activation.dat, public domain) "
            "with gamma lines, half-lives and uncertainties of the LNHB/DDEP Nucleide-Lara tables.",
            "Lines below 0.1 % per decay left out, at most 40 lines per nuclide.",
            "Decay codes: 01 (n,g) product; 02 fed by a short-lived capture product (mother); "
            "06 threshold product; 4B/7B isomeric states of those; 0B natural background; "
            "0F fission product; F2 232Th series; F8 238U series.",
        ])
        for key, e in entries.items():
            write_nuclide(out, e["name"], e["code"], e["hl"], e["unc"], e.get("mother_hl", 0.0), 0.0,
                          e.get("mother_name"), [(l[0], l[1], l[2], l[3], 0) for l in e["lines"]])
    return len(entries)


def value_with_unc(text):
    """'1.00794(7)' -> (1.00794, 0.00007)."""
    m = re.match(r"^\s*([0-9.]+)(?:\((\d+)\))?", text)
    if not m:
        return None, 0.0
    value = float(m.group(1))
    unc = 0.0
    if m.group(2):
        decimals = len(m.group(1).split(".")[1]) if "." in m.group(1) else 0
        unc = int(m.group(2)) * 10.0 ** (-decimals)
    return value, unc


def make_pgaa(root, out_path):
    symbols = {}
    masses = {}
    with open(os.path.join(root, "hdtv", "elements.dat"), encoding="utf-8") as f:
        for row in csv.DictReader(f):
            z = int(row["Z"])
            symbols[z] = row["Symbol"]
            masses[z] = value_with_unc(row["Atomic Mass (u)"])
    lines = {}
    with open(os.path.join(root, "hdtv", "PGAAlib-IKI2000.dat"), encoding="utf-8") as f:
        reader = csv.reader(f)
        next(reader)
        for row in reader:
            if len(row) < 7 or not row[0]:
                continue
            z = int(row[0])
            e, de, s, ds = (float(x) if x else 0.0 for x in row[2:6])
            decay = len(row) > 7 and row[7].strip() != ""
            lines.setdefault(z, []).append((e, de, s, ds, decay))
    with open(out_path, "w", newline="\n") as out:
        out.write("; Text source of the PGAA sublibrary of Standard.BHL, written by\n")
        out.write("; scripts/make_library_sources.py. Fields of NUCLIDE: element, decay code (00),\n")
        out.write("; partial cross section of the strongest line (b) and its uncertainty, molar\n")
        out.write("; mass (g/mol) and its uncertainty, '-'. GAMMA: energy (keV), its uncertainty,\n")
        out.write("; intensity in % of the strongest line of the element, its uncertainty, user flags\n")
        out.write("; (hex; flag E 1 = a decay line, not a prompt line).\n")
        out.write("SUBLIBRARY PGAA\n")
        write_comments(out, [
            "*Korvalin-PC standard PGAA library.",
            "Prompt-gamma lines of the Budapest IKI 2000 library (partial cross sections per line, "
            "as distributed with HDTV, GPL-2.0) and molar masses of HDTV's elements table.",
            "Intensities in % of the strongest line of the element; Xsec is that line's partial "
            "cross section (barn).",
        ])
        for z in sorted(lines):
            ls = sorted(lines[z])
            ref = max(ls, key=lambda l: l[2])
            if ref[2] <= 0:
                continue
            mass, mass_unc = masses.get(z, (0.0, 0.0))
            write_nuclide(out, symbols[z], 0, ref[2], ref[3], mass or 0.0, mass_unc, None,
                          [(e, de, 100.0 * s / ref[2], 100.0 * ds / ref[2], 0x10 if decay else 0)
                           for e, de, s, ds, decay in ls])
    return len(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    n = make_naa(root, os.path.join(out, "naa.txt"))
    p = make_pgaa(root, os.path.join(out, "pgaa.txt"))
    print(f"NAA: {n} nuclides, PGAA: {p} elements")


if __name__ == "__main__":
    main()
