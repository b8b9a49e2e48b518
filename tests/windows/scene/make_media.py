#!/usr/bin/env python3
"""Writes the small scene used by the scene tests: a map of a floor and a back wall, the smoke,
flare and environment pictures, and a box-shaped car with a body and a window mesh."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'media')


def name(text):
    return text.encode() + b'\0'


def mesh_chunk(mesh_name, positions, coords, faces, material, car, second=None):
    """positions: (x, y, z) corners; faces: ((p0, p1, p2), (t0, t1, t2)[, (s0, s1, s2)])."""
    out = struct.pack('<H', 0xABCD) + name(mesh_name)
    out += struct.pack('<IIIBI', len(faces), len(coords), len(positions), 1 if second else 0, 0)
    out += struct.pack('<HI', 0x2FF2, 0)
    for p in positions:
        out += struct.pack('<6f', *p, 0, 1, 0) if car else struct.pack('<3f', *p)
    out += struct.pack('<HI', 0x2EE2, 0)
    for uv in coords:
        out += struct.pack('<2f', *uv)
    if second:
        for uv in second:
            out += struct.pack('<2f', *uv)
    out += struct.pack('<HI', 0x3FF3, 0)
    # The scene draws counter-clockwise faces in its normal pass: every triangle below is given
    # clockwise as seen from its front, so its corners are written in the other order.
    faces = [tuple((f[0], f[2], f[1]) for f in face) for face in faces]
    for face in faces:
        out += struct.pack('<3I', *face[0]) + struct.pack('<3I', *face[1])
        if second and not car:
            out += struct.pack('<3I', *face[2])
    out += struct.pack('<HI', 0x1FF1, material)
    return out


def material_block(materials):
    out = struct.pack('<HI', 0x8777, len(materials))
    for textures, rgba, reflectivity in materials:
        out += bytes([1 if textures else 0])
        if textures:
            out += name(textures[0]) + bytes([1 if len(textures) > 1 else 0])
            if len(textures) > 1:
                out += name(textures[1])
        out += struct.pack('<5f', *rgba, reflectivity)
    return out


def c3d(chunks, materials):
    body = b''.join(chunks)
    return b'C3D' + struct.pack('<HI', 1, 9 + len(body)) + body + material_block(materials)


def quad(corners, material, mesh_name, car=False, second=False):
    coords = [(0, 0), (1, 0), (1, 1), (0, 1)]
    faces = [((0, 1, 2), (0, 1, 2), (0, 1, 2)), ((0, 2, 3), (0, 2, 3), (0, 2, 3))]
    return mesh_chunk(mesh_name, corners, coords, faces, material, car, coords if second else None)


def box(x0, y0, z0, x1, y1, z1):
    """Twelve outward-facing triangles (clockwise seen from outside, as Direct3D culls)."""
    p = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    # index = xi * 4 + yi * 2 + zi
    sides = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    faces = []
    for a, b, c, d in sides:
        faces.append(((a, b, c), (0, 0, 0)))
        faces.append(((a, c, d), (0, 0, 0)))
    return p, faces


def bmp(width, height, rgb):
    row = bytes([rgb[2], rgb[1], rgb[0]]) * width
    row += b'\0' * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def tga(width, height, pixel):
    """32-bit uncompressed; pixel(x, y) -> (r, g, b, a)."""
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    data = b''
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            data += bytes([b, g, r, a])
    return header + data


def png(width, height, pixel):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''
    for y in range(height):
        raw += b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width))
    ihdr = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


def cube_dds(size, colours):
    flags = 0x1 | 0x2 | 0x4 | 0x1000  # caps, height, width, pixel format
    pf = struct.pack('<II4sIIIII', 32, 0x41, b'\0\0\0\0', 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack('<IIII', 0x1008, 0x200 | 0xFC00, 0, 0)
    header = struct.pack('<4sIIIIII', b'DDS ', 124, flags, size, size, size * 4, 0) + struct.pack('<I', 1)
    header += b'\0' * 44 + pf + caps + b'\0' * 4
    assert len(header) == 128
    faces = b''
    for r, g, b in colours:
        faces += bytes([b, g, r, 255]) * (size * size)
    return header + faces


def radial(size, inner, outer_alpha=0):
    def pixel(x, y):
        cx = (x + 0.5) / size * 2 - 1
        cy = (y + 0.5) / size * 2 - 1
        d = min(1.0, (cx * cx + cy * cy) ** 0.5)
        return (inner[0], inner[1], inner[2], int(255 * (1 - d)) if d < 1 else outer_alpha)
    return pixel


def write(relative, data):
    path = os.path.join(OUT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    # Map: "0floor" sorts first, so it is drawn last over the mirror image; it blends through the
    # alpha of its second texture. A dark back wall stands behind the car.
    floor = quad([(-12, 0, -12), (-12, 0, 12), (12, 0, 12), (12, 0, -12)], 0, '0floor', second=True)
    wall = quad([(-12, 0, 11), (-12, 6, 11), (12, 6, 11), (12, 0, 11)], 1, 'wall')
    write('473/map.c3d', c3d([floor, wall], [
        (['floor.bmp', 'floor_glaze.tga'], (1, 1, 1, 1), 0),
        (['wall.bmp'], (1, 1, 1, 1), 0),
    ]))
    write('473/floor.bmp', bmp(8, 8, (90, 90, 96)))
    write('473/wall.bmp', bmp(8, 8, (40, 40, 44)))
    write('473/floor_glaze.tga', tga(8, 8, lambda x, y: (255, 255, 255, 110)))
    # Effects.
    write('453/Texture/smoke.png', png(16, 16, radial(16, (200, 200, 200))))
    write('453/Texture/flare.tga', tga(16, 16, radial(16, (255, 255, 255))))
    write('453/Texture/map.dds', cube_dds(8, [(200, 200, 255), (200, 200, 255), (255, 255, 255),
                                               (60, 60, 60), (200, 200, 255), (200, 200, 255)]))
    # Car: a body box and a window box on top; mesh names give the colours.
    body_points, body_faces = box(-1.0, 0.0, -2.0, 1.0, 0.8, 2.0)
    window_points, window_faces = box(-0.8, 0.8, -1.0, 0.8, 1.3, 1.0)
    chunks = [
        mesh_chunk('1body', body_points, [(0, 0)], body_faces, 0, True),
        mesh_chunk('window', window_points, [(0, 0)], window_faces, 1, True),
    ]
    write('car/car.c3d', c3d(chunks, [([], (1, 1, 1, 1), 0.2), ([], (0, 0, 0, 1), 0.5)]))


if __name__ == '__main__':
    main()
