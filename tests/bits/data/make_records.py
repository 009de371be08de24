# Makes the small bit record fixtures of every older version, written field by field.
import os
import struct
def u16(v): return struct.pack(">H", v & 0xFFFF)
def i16(v): return struct.pack(">h", v)
def u32(v): return struct.pack(">I", v & 0xFFFFFFFF)
def i32(v): return struct.pack(">i", v)
def s(t):
    if t == "": return b"\xff\xff"
    b = t.encode("utf-8"); return u16(len(b)) + b
def real(v): return s("%.10g" % v)
def head(version): return u16(0x15B2) + u16(version) + u32(0)
def table(vals): return b"".join(real(v) for v in vals)
def shapes(): return u16(2) + u16(0) + real(0) + real(1) + real(1) + real(0) + u16(1) + real(1) + real(0) + real(0.5) + real(0.5) + real(0.25) + real(0.75)
def carve(): return b"".join(i32(10*(q+1)) + table([0, 2+q, 0.25, 1+q, 0, 0]) for q in range(4))
vector = table([0, 0.9, 0.5, 0.6, 0, 0])

def v2(kind):
    body = i32(0x40000202 + kind) + s("Old Two %d" % kind) + u16(11) + u16(kind) + i16(0) + b"".join(real(v) for v in [0.125, 0.5, 0.3, 0.4, 0.1, 0.02, 0.125]) + i32(16000)
    for q in range(4):
        for k in range(3):
            # schedule (q, k) carries its position in its first velocity
            body += i32(100 + 10*q + k) + table([0, q*10 + k + 1, 0.25, 0.5, 0, 0])
    return head(2) + body
def v3(surface):
    return head(3) + i32(0x40000303) + s("Old Three") + u16(2) + u16(2) + s("MDF") + s("K/L/M") + u16(3) + u16(surface) + s("v3 notes") + i16(0) + \
        b"".join(real(v) for v in [0.25, 1.0, 0.3, 0.4, 0.125, 0.05, 0.25]) + i32(12000) + shapes() + carve() + vector
def v4():
    return head(4) + i32(0x40000404) + s("Old Four") + u16(21) + u16(5) + s("Oak") + s("") + u16(4) + u32(1 | 2 | 4 | 8) + s("") + i16(90) + \
        b"".join(real(v) for v in [0.5, 0.25, 0.3, 0.4, 0.05, 0.125, 0.0, 0.1]) + i32(18000) + shapes() + carve() + vector
def v56(version):
    return head(version) + i32(0x40000500 + version) + s("Old %d" % version) + u16(14) + u16(4) + u16(9) + s("Pine") + s("Tarvish") + u16(5) + u32(1 | 8) + s("n") + i16(0) + \
        b"".join(real(v) for v in [0.5, 0.5, 0.125, 0.0625, 0.03, 0.3, 0.4, 0.05, 0.125, 0.1, 0.2]) + i32(20000) + shapes() + carve() + vector

files = {"bit_v2_kind1.rec": v2(1), "bit_v2_kind0.rec": v2(0), "bit_v3.rec": v3(1), "bit_v4.rec": v4(), "bit_v5.rec": v56(5), "bit_v6.rec": v56(6)}
for name, data in files.items():
    open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb").write(data)
print({k: len(v) for k, v in files.items()})
