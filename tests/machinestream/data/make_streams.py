#!/usr/bin/env python3
"""Writes the golden command streams of the machinestream tests.

Each stream is laid out here field by field from the format's own rules, with
every "next" count and every bit's seconds to the next real bit change worked
out from their definitions (not from the writer's closing walk):
  piece: bytes after the record up to the next piece record or the end record
  face:  bytes after the record up to the next face record or the end record
  bit:   bytes of the operation records after it up to the next bit, face,
         piece or end record
  op:    bytes after the record (payload included) up to the next operation
         record or the end record
  bit seconds: carve seconds of the operations from this bit up to the next
         bit of the same face that does not skip the bit load; 0 when none.
Run it from this folder: python3 make_streams.py
"""
import struct
import zlib

MAGIC = b"HBM\x01"
TIMESTAMP = "2026-01-02T03:04:05"


def text(s, width):
    b = s.encode("latin-1")[:width]
    return b + b"\0" * (width - len(b))


def project(name, machine, quality, pieces):
    return (struct.pack(">HH", 0x3883, 0) + text(name, 32) + text(TIMESTAMP, 20) +
            struct.pack(">HHHBBH", machine, 2, 0, quality, 0, pieces))


def piece(p, machine, num_faces, nxt):
    out = struct.pack(">H", 0x3223) + text(p["name"][:19], 20)
    out += struct.pack(">HHIIIII", p["flags"], p["upi"], p["width"], p["length"], p["depth"],
                       p["xmin"], p["xmax"])
    if machine == 2:
        out += struct.pack(">I", p["zmax"])
    out += text(p["jig"][:23], 24)
    out += struct.pack(">IIIIHII", *p["jigofs"], num_faces, p["time"], nxt)
    return out


def face(f, nxt):
    return struct.pack(">HHII", 0x3443, f["face"], f["time"], nxt)


def bit(b, seconds, nxt):
    flags = b.get("flags", 0) | (0x04 if b.get("skip") else 0)
    out = struct.pack(">H", 0x3553) + struct.pack("<BBHII", 1, b["maxz"], b["id"], seconds, nxt)
    out += text(b["name"][:31], 32)
    out += struct.pack("<H", flags)
    out += bytes([b["radius"], b["depth"], b["plunge"], b["clean"], b["cleandepth"], b["maxpass"],
                  b["fillet"], b["rpm"]])
    for row in b["carve"]:
        out += bytes(row)
    out += bytes(b["vector"])
    return out


def gcode_op(o, nxt):
    points = b"".join(struct.pack("<ffff", *pt) for pt in o["points"])
    body = struct.pack(">BBH", 1, o["kind"], o["flags"]) + struct.pack("<f", o["zoffset"])
    body += struct.pack(">I", len(points)) + points
    return struct.pack(">HHII", 0x3EE3, 1, o["time"], nxt) + body


def op_size(o):
    return 12 + 12 + 16 * len(o["points"])


def build(name, machine, quality, pieces):
    # Flatten into (kind, item, context) in stream order.
    flat = []
    for p in pieces:
        flat.append(("piece", p))
        for f in p["faces"]:
            flat.append(("face", f))
            for b in f["bits"]:
                flat.append(("bit", b))
                for o in b["ops"]:
                    flat.append(("op", o))
    flat.append(("end", None))
    piece_size = 100 if machine == 2 else 96
    sizes = {"piece": piece_size, "face": 12, "bit": 90, "end": 2}
    size = [op_size(item) if kind == "op" else sizes[kind] for kind, item in flat]

    def bytes_to(i, stop_kinds):
        n = 0
        for j in range(i + 1, len(flat)):
            if flat[j][0] in stop_kinds:
                return n
            n += size[j]
        raise AssertionError("no end record")

    out = MAGIC + project(name, machine, quality, len(pieces))
    for i, (kind, item) in enumerate(flat):
        if kind == "piece":
            out += piece(item, machine, len(item["faces"]), bytes_to(i, {"piece", "end"}))
        elif kind == "face":
            out += face(item, bytes_to(i, {"face", "end"}))
        elif kind == "bit":
            nxt = sum(size[j] for j in range(i + 1, len(flat)) if flat[j][0] == "op"
                      and all(flat[k][0] == "op" for k in range(i + 1, j)))
            seconds = 0
            acc = 0
            for j in range(i + 1, len(flat)):
                k, it = flat[j]
                if k == "op":
                    acc += it["time"]
                elif k == "bit" and not it.get("skip"):
                    seconds = acc
                    break
                elif k in ("face", "piece", "end"):
                    break
            out += bit(item, seconds, nxt)
        elif kind == "op":
            out += gcode_op(item, bytes_to(i, {"op", "end"}))
        else:
            out += struct.pack(">H", 0x3FF3)
    return out + struct.pack(">I", zlib.crc32(out))


def ball_nose(maxz):
    # 1/8 inch ball nose: radius 0.0625 in (4), depth 0.5 in (32), plunge
    # 0.5 in/s (16), clean 1 in/s (32), clean depth 1/32 in (2), max pass
    # 0.25 in (16), no fillet, 15000 rpm (118).
    return {"id": 7, "name": "1/8 Ball Nose", "maxz": maxz, "radius": 4, "depth": 32, "plunge": 16,
            "clean": 32, "cleandepth": 2, "maxpass": 16, "fillet": 0, "rpm": 118, "flags": 0x01,
            # stepover 10 + q %; pairs 0.125 in (8) at (2 + q) in/s, 0.25 in (16) at 1.5 in/s (48),
            # 0.5 in (32) at 1 in/s (32)
            "carve": [[10 + q, 8, 32 * (2 + q), 16, 48, 32, 32] for q in range(4)],
            # vector: 0.0625 in (4) at 3 in/s (96), 0.125 in (8) at 2 in/s (64), 0.25 in (16) at 1 in/s
            "vector": [4, 96, 8, 64, 16, 32]}


def vbit(skip):
    # 60-degree V bit: radius 0.25 in (16), depth 0.4375 in (28), plunge
    # 0.75 in/s (24), clean 1.5 in/s (48), clean depth 0, max pass 0.125 in
    # (8), fillet 1/64 in (1), 18000 rpm (141).
    return {"id": 12, "name": "60 Degree V Bit", "maxz": 0, "radius": 16, "depth": 28, "plunge": 24,
            "clean": 48, "cleandepth": 0, "maxpass": 8, "fillet": 1, "rpm": 141, "flags": 0,
            "skip": skip,
            "carve": [[25, 8, 64, 16, 32, 24, 16] for _ in range(4)],
            "vector": [8, 64, 16, 32, 24, 16]}


def gop(time, kind, points, flags=0x03):
    return {"kind": kind, "flags": flags, "zoffset": 0.0, "time": time, "points": points}


def board(name, zmax, faces, time=0):
    return {"name": name, "flags": 0x10, "upi": 1000, "width": 5000, "length": 10000, "depth": 750,
            "xmin": 1000, "xmax": 9000, "zmax": zmax, "jig": "", "jigofs": (0, 0, 0, 0),
            "time": time, "faces": faces}


def minimal(machine):
    b = ball_nose(6)  # noteBitMaxZ(0.1): 6.4 / 64 -> 6
    b["ops"] = [gop(0, 2, [(1.0, 2.0, 0.1, 1.5)])]
    p = board("Board", 100, [{"face": 1, "time": 0, "bits": [b]}])
    return build("Minimal", machine, 1, [p])


def sections():
    # Board 1, front: ball nose (2 ops), V bit skipping the load (1 op), ball
    # nose again (1 op); back: ball nose (1 op). Board 2 ("Sign"), front:
    # V bit (1 op). Machine 2.
    a1 = ball_nose(16)
    a1["ops"] = [gop(10, 1, [(0.0, 0.0, 0.25, 2.0), (4.0, 0.0, 0.25, 2.0)], 0x01),
                 gop(20, 1, [(4.0, 0.5, 0.25, 2.0)], 0x02)]
    b1 = vbit(True)
    b1["ops"] = [gop(7, 2, [(1.0, 1.0, 0.125, 1.0), (2.0, 1.0, 0.125, 1.0), (2.0, 2.0, 0.125, 1.0)])]
    a2 = ball_nose(0)
    a2["ops"] = [gop(5, 3, [(3.0, 3.0, 0.5, 0.5)])]
    a3 = ball_nose(0)
    a3["ops"] = [gop(11, 4, [(0.0, 0.0, 0.0625, 3.0)])]
    p1 = board("Board", 250, [{"face": 1, "time": 42, "bits": [a1, b1, a2]},
                              {"face": 2, "time": 11, "bits": [a3]}], time=53)
    c = vbit(False)
    c["ops"] = [gop(9, 2, [(5.0, 1.0, 0.125, 1.0)])]
    p2 = board("Sign", 125, [{"face": 1, "time": 9, "bits": [c]}], time=9)
    return build("Sections", 2, 3, [p1, p2])


if __name__ == "__main__":
    for name, data in (("minimal.tvp", minimal(1)), ("minimal.tbp", minimal(2)), ("sections.tbp", sections())):
        with open(name, "wb") as f:
            f.write(data)
        print(name, len(data))
