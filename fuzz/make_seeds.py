#!/usr/bin/env python3
# Writes the seed inputs of the fuzz targets into DIR/<target>/: small spectrum
# files of each format built byte by byte like the test fixtures (our own
# bytes, no copied files). Usage: fuzz/make_seeds.py fuzz/seeds
import struct, os, sys
root = sys.argv[1]
def put(b, at, fmt, *v):
    need = at + struct.calcsize(fmt)
    if len(b) < need: b.extend(b'\0' * (need - len(b)))
    struct.pack_into(fmt, b, at, *v)
def text(b, at, t):
    t = t.encode('latin-1')
    if len(b) < at + len(t): b.extend(b'\0' * (at + len(t) - len(b)))
    b[at:at+len(t)] = t
def vax(b, at, v):
    bits, = struct.unpack('<I', struct.pack('<f', v))
    if v != 0: bits += 2 << 23
    put(b, at, '<HH', bits >> 16, bits & 0xffff)
def swapped(b, at, v): put(b, at, '<HH', v >> 16, v & 0xffff)
seeds = {}
def add(target, name, b): seeds.setdefault(target, []).append((name, bytes(b)))

# S100
for gain, order, n in ((0.25, 2, 8), (0.0, 0, 3), (1.0, 1, 0)):
    b = bytearray(128); put(b,0,'<hhh',2,1,0); put(b,6,'<i',389); text(b,10,'Soil sample 12'); put(b,36,'<h',384)
    put(b,38,'<i',972316262); put(b,48,'<ii',360000,365432); put(b,68,'<fff',2e-7,gain,-0.5); text(b,80,'keV'); b[87]=order
    put(b,126,'<H',n)
    for c in range(n): put(b,128+4*c,'<I',c*c)
    add('s100', 's100_%d' % n, b)
# AccuSpec
b = bytearray(1024); put(b,20,'<HH',25,50); put(b,32,'<h',-3); put(b,36,'<HH',2,3); swapped(b,48,100); swapped(b,56,120)
put(b,80,'<HH',32,95); swapped(b,84,3661)
for at,v in ((108,0.4486),(112,0.03616),(116,5.68e-8),(308,0.5),(312,0.02)): vax(b,at,v)
text(b,332,'YAG sample')
for c,v in enumerate((1,70000,3,4,5,0xFFFFFFF0)): swapped(b,1024+4*c,v)
add('accuspec','accuspec_6',b)
# CHN
def chn(counts, date, time, trailer=True, sec='28'):
    b = bytearray(32); put(b,0,'<hhh',-1,1,1); text(b,6,sec); put(b,8,'<II',6000,5000); text(b,16,date); text(b,24,time); put(b,30,'<H',len(counts))
    for c,v in enumerate(counts): put(b,32+4*c,'<I',v)
    t = 32+4*len(counts)
    if trailer:
        put(b,t,'<h',-102); put(b,t+4,'<ffffff',1.5,0.25,1e-7,2.0,0.001,0.0)
        b[t+256:t+257]=b''; put(b,t+256,'<B',5); text(b,t+257,'HPGe1'); put(b,t+320,'<B',4); text(b,t+321,'Soil'); put(b,t+511,'<B',0)
    else:
        text(b,t,'Filter paper\0')
    return b
add('ortec_chn','chn_blank',chn([5,6,7,8],'05JUL96 ','1423'))
add('ortec_chn','chn_century',chn([0,1,2,3,4,5],'25Apr171','1254'))
add('ortec_chn','chn_asterisk',chn([1],'05JUL96*','1423'))
add('seiko_chn','seiko',chn([9,1,2,3,4,5],'05JUL96 ','1423',False))
add('seiko_chn','seiko0',chn([0,1,2],'12jan141','0101',False))
# Sampo
b = bytearray(780); text(b,0,'Air filter 7'); put(b,100,'<H',4)
put(b,132,'<6h',1999,12,31,23,59,30); put(b,144,'<6h',2000,1,1,0,1,0); put(b,232,'<ff',80.5,0.0)
put(b,780,'<4f',1.9,2.0,-3.0,1e12); add('sampo','sampo_4',b)
# Nucleus
b = bytearray(512); text(b,7,'Nucleus test 15'); put(b,266,'<H',8)
for c in range(8): put(b,512+4*c,'<I',10*c)
add('nucleus','nucleus_8',b)
# Silena
b = bytearray(1670); put(b,2,'<H',4); text(b,4,'Soil from site B'); text(b,52,'01/02/2003'); text(b,63,'04:05:06')
text(b,72,'15/05/1986'); text(b,83,'12:30:45'); text(b,122,'        1000'); text(b,134,'  50'); text(b,138,'1100'); text(b,150,'0')
text(b,604,'  -0.5'); text(b,620,'0.25'); text(b,882,'  42'); put(b,1068,'<H',3)
for i,(s,e) in enumerate(((10,20),(15,30),(40,40))): put(b,1070+2*i,'<H',s); put(b,1370+2*i,'<H',e)
for c in range(4): put(b,1670+4*c,'<I',c+1)
add('silena','silena_4',b)
# ASCII
for i,t in enumerate(('3\n10 20\r\n30\r\n','0x4 1 2 3 4\n','5\n1 2\x1a 3','-1\n','020 1 2 3\n')):
    add('ascii','ascii_%d'%i,bytearray(t.encode()))
# TRELM
def trelm_rec(b, at, irun, title, e, a, m, data):
    stored = bytearray()
    for x in data:
        stored.append(x)
        if len(stored) % 2044 == 2042: stored += b'\xff\xff'
    n = 68 + len(stored) + (len(stored) % 2)
    put(b,at+2,'<HH',n//2,irun); text(b,at+6,title); text(b,at+46,e); text(b,at+52,a); text(b,at+58,m); put(b,at+64,'<H',len(data))
    b[at+68:at+68+len(stored)] = stored
    if len(b) < at+n: b.extend(b'\0'*(at+n-len(b)))
    return at+n
b = bytearray(); at = trelm_rec(b,0,101,'Fe target, first run','14.1  ','30.0  ','12.5  ',[0x09,0x00,0x07])
at = trelm_rec(b,at,102,'Fe target, second run','2.5   ','90    ','3     ',[0x00]*2100 + [0x05,0x06,0x0A,0xFC])
put(b,at,'<I',0); add('trelm','trelm_2',b)
# Multi-ADC
b = bytearray(28); put(b,2,'<IH',7,384); put(b,8,'<I',889000000); put(b,18,'<II',100,120); put(b,26,'<H',2); at=28
for mca,title,ch,data in ((1,'Ge detector A',4,[0x09,0x00]),(2,'Ge detector B',2048,[0x0D,0x00,0xFC,0x07])):
    put(b,at,'<H',mca); text(b,at+2,title); put(b,at+68,'<H',ch); put(b,at+134,'<H',len(data)); b[at+136:at+136+len(data)] = bytes(data); at += 136+len(data)
add('multiadc','multiadc_2',b)
# M2D
for dt in range(1,11):
    b = bytearray(256); text(b,0,'M2D V1.0'); text(b,12,'Pulser run 3'); text(b,64,'05/14/96'); text(b,76,'10:11:12'); put(b,90,'<I',123456)
    for k in range(12): put(b,94+4*k,'<I',k*1000)
    put(b,142,'<hHHH',dt,4,0,1)
    data = {1: struct.pack('<4f',2.7,1e6,-1,3), 2: struct.pack('<4d',3.9,-1,1e20,5), 9: b'0 5\n1 6\n2 7\n3 8\n', 10: b'7\r\n8\r\n9 10'}.get(dt, bytes(range(1,17)))
    b += data; add('m2d','m2d_type%d'%dt,b)
b = bytearray(64); put(b,0,'<I',11); add('m2d','m2d_raw',b)
# ROI files
for i,recs in enumerate(([],[(10,20),(15,30)],[(7,7),(40,50),(0,65535)],[(i*10,i*10+5) for i in range(120)])):
    b = bytearray(36); put(b,0,'<H',3)
    for j,(s,e) in enumerate(recs): put(b,36+4*j,'<HH',s,e)
    add('roi_file','roi_%d'%i,b)
add('roi_file','roi_partial',bytearray(b'\x03' + b'\0'*37))
# CNF: a minimal synthetic file with an acquisition and a spectrum block
b = bytearray(0x800 + 0x200 + 0x200 + 64*4)
for i,(bid,off) in enumerate(((0x12000,0x800),(0x12005,0xA00))):
    e = 0x70 + 0x30*i; put(b,e,'<I',bid); put(b,e+0xA,'<I',off)
    put(b,off,'<IH',bid,0x500); put(b,off+0xA,'<I',off); put(b,off+0x10,'<H',0x30)
put(b,0x800+0x22,'<HH',0x40,0x10)
T = 0x830 + 0x10; put(b,T+1,'<Q',(1000000000+3506716800)*10**7); put(b,T+9,'<Q',(~600000000)&(2**64-1)); put(b,T+0x11,'<Q',(~500000000)&(2**64-1))
C = 0x830 + 0x40
for k,v in enumerate((0.5,0.25,0,0)): vax(b,C+0x44+4*k,v)
put(b,0xA00+0x28,'<HH',0x1D0,64)
for c in range(64): put(b,0xC00+4*c,'<I',c)
add('cnf','cnf_min',b)

# Edges of the readers' plausibility checks: cut short, padded to a block,
# more channels than the buffer, out-of-range times.
def s100(n, held, pad=0):
    b = bytearray(128); put(b,0,'<hhh',2,1,0); put(b,48,'<ii',360000,365432); put(b,72,'<f',1.0); put(b,126,'<H',n)
    for c in range(held): put(b,128+4*c,'<I',c+1)
    return b + b'\0' * pad
add('s100','s100_cut',s100(8,4))
add('s100','s100_padded',s100(8,8,512-160))
b = s100(4,4); put(b,48,'<i',500000); add('s100','s100_live_above_real',b)
add('ortec_chn','chn_17000',chn([3]*17000,'05JUL96 ','1423'))
add('ortec_chn','chn_cut',chn([5,6,7,8],'05JUL96 ','1423')[:40])
b = bytearray(780); put(b,100,'<H',2); put(b,132,'<6h',2000,1,1,0,1,0); put(b,144,'<6h',1999,12,31,23,59,30)
put(b,780,'<2f',1,2); add('sampo','sampo_end_before_start',b)
add('ascii','ascii_eof_early',bytearray(b'4\r\n1\r\n\x1a2\r\n3\r\n'))
add('cnf','cnf_cut',seeds['cnf'][0][1][:-128])
b = bytearray(seeds['multiadc'][0][1]); add('multiadc','multiadc_cut',b[:28+136+1])

for target, files in seeds.items():
    d = os.path.join(root, target); os.makedirs(d, exist_ok=True)
    for name, data in files:
        open(os.path.join(d, name), 'wb').write(data)
# guess_type gets everything
d = os.path.join(root, 'guess_type'); os.makedirs(d, exist_ok=True)
for target, files in seeds.items():
    for name, data in files:
        open(os.path.join(d, target + '_' + name), 'wb').write(data)
print(sum(len(v) for v in seeds.values()))
