# Draws the carving list's group icons (22 x 22 PNG): a folder for a group,
# a folder with a vector mark for a vector group.
import struct, zlib, sys

def png(path, pixels, w, h):
    raw = b''.join(b'\x00' + bytes(sum((pixels[y][x] for x in range(w)), ())) for y in range(h))
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

def folder(vector):
    W = H = 22
    px = [[(0, 0, 0, 0)] * W for _ in range(H)]
    edge, fill, tab = (120, 84, 20, 255), (236, 190, 80, 255), (214, 160, 50, 255)
    for x in range(2, 10):
        for y in range(4, 7):
            px[y][x] = tab
    for y in range(6, 19):
        for x in range(1, 21):
            px[y][x] = edge if y in (6, 18) or x in (1, 20) else fill
    if vector:
        blue = (30, 80, 200, 255)
        for i in range(9):
            px[15 - i][6 + i] = blue
            px[15 - i][7 + i] = blue
        for x in range(5, 17):
            px[15][x] = blue
    return px

out = sys.argv[1]
png(out + '/group_22.png', folder(False), 22, 22)
png(out + '/vectorgroup_22.png', folder(True), 22, 22)
