#!/usr/bin/env python3
# Writes the seed inputs of the log-book and peak-list fuzz targets into
# DIR/log_book/ and DIR/peak_list/: small log images (a refit chain, a dual pair)
# and peak lists of each kind, built here byte by byte (our own bytes).
# Usage: fuzz/make_log_seeds.py fuzz/seeds
import os, struct, sys
root = sys.argv[1]
NONE, DELETED = 0x7FFFFFFF, -0x7FFFFFFF

def block(il, ir, positions, prev=NONE, nxt=NONE):
    b = bytearray(556)
    struct.pack_into('<hhhH', b, 0, il, ir, 1, len(positions))
    struct.pack_into('<d', b, 444, 1.8)
    struct.pack_into('<dd', b, 500, 1.2, 1.5)
    struct.pack_into('<ii', b, 548, prev, nxt)
    for p in positions:
        r = bytearray(92)
        struct.pack_into('<ffff', r, 8, p, 0.1, 3.0, 0.04)
        struct.pack_into('<ff', r, 56, 1000.0, 40.0)
        b += r
    return bytes(b)

def write(target, name, data):
    os.makedirs(os.path.join(root, target), exist_ok=True)
    with open(os.path.join(root, target, name), 'wb') as f:
        f.write(data)

a = block(100, 150, [120.0], NONE, -648)
b = block(100, 150, [120.5], 0, NONE)
write('log_book', 'refit_chain', a + b)
write('log_book', 'deleted', block(100, 150, [120.0], NONE, DELETED))
write('log_book', 'dual_pair', block(100, 150, [120.0]) + block(2148, 2198, [2168.0]))
write('log_book', 'cut_short', a + b[:300])

head = ('Wed May 17 10:20:30 2023      Spectrum:     test.chn      Logfile:     test.log\n'
        'Eu-152 calibration\n\nInternal Version : v512\nAcquisition Date : 05-17-2023 10:20:30\n'
        'Live Time: 3600.00 sec\nTrue Time: 3612.34 sec\n\n')
pkl = (head + 'Peak    CHSQ/             PEAK POSITION             FWHM            PEAK AREA\n'
       ' No.    SLIM     CHANNEL      ENERGY    E-UNC    keV    UNC      COUNTS    %UNC\n\n'
       '  1      0.8     400.500     200.250    0.100   1.25   0.03         800     7.5\n'
       '  2      0.8    1000.250     500.125    0.050   1.50   0.02       12345     1.2\n'
       '\nUNCORRECTED:\n'
       '  3      0.8    3048.250     500.125    0.050   1.50   0.02       12000     1.2\n')
sho = (head + '---ENERGY---SIGMA----POSITION---SIGMA--------AREA-----SIGMA--WIDTH--SIGMA--C/L%\n'
       '  200.250   0.100     400.500   0.200         800        60   2.50   0.06    80\n'
       '  500.125   0.050    1000.250   0.100  4.9380e+041.1556e+03   3.00   0.04    80\n')
write('peak_list', 'list_pkl', pkl.replace('\n', '\r\n').encode())
write('peak_list', 'list_sho', sho.encode())
write('peak_list', 'list_asc', b'; energies\n1173.2 0.1\n1332.5 0.2 ; Co-60\n')
ptf = bytearray(b' ' * 780) + bytearray(16479 - 780)
for i, (p, e, area) in enumerate(((400.5, 200.25, 800.0), (1000.25, 500.125, 12345.0))):
    struct.pack_into('<f', ptf, 780 + 4 * i, p)
    struct.pack_into('<f', ptf, 1780 + 4 * i, 0.1)
    struct.pack_into('<f', ptf, 2780 + 4 * i, e)
    struct.pack_into('<f', ptf, 3780 + 4 * i, 0.05)
    struct.pack_into('<ff', ptf, 4780 + 4 * i, area, 0)
    struct.pack_into('<f', ptf, 5780 + 4 * i, 2.0)
struct.pack_into('<hhhh', ptf, 16280, 2, 250, 2, 250)
write('peak_list', 'table_ptf', bytes(ptf))
