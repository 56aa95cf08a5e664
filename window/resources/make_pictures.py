#!/usr/bin/env python3
"""Draws the launcher's pictures: the program icon and the character
portraits, as simple stylised figures, each anti-aliased at every size it is
shown at. Standard library only.

    make_pictures.py OUTPUT_FOLDER

writes into OUTPUT_FOLDER:
  launcher.ico                 the icon at every size Windows asks for (the
                               256 pixel one PNG-compressed, as Windows expects)
  portrait_NAME_PERCENT.pixels each portrait at each scale of resource_ids.h
  portraits.rc                 the resource script's lines for those
  pictures.txt                 each portrait's size and drawn area per scale,
                               for the tests that look at the window

A .pixels file is run-length coded rows of 32-bit pixels with straight
(not premultiplied) alpha; the window decodes and premultiplies it. Which
portraits exist, their resource ids and the scales come from resource_ids.h.
The output is the same on every run: no time, no random value.
"""

import math
import os
import re
import struct
import sys
import zlib

SAMPLES = 4  # per pixel edge: 16 samples give smooth edges


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# Shapes answer whether a point (in picture pixels) lies inside them.

def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def capsule(x0, y0, x1, y1, r):
    """A thick line with round ends: limbs."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= r * r
    return inside


def polygon(*points):
    """Even-odd fill of a closed polygon."""
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def grown(shape_args, kind, by):
    """The same shape made `by` pixels larger all round: the outline layer."""
    if kind == "ellipse":
        cx, cy, rx, ry = shape_args
        return ellipse(cx, cy, rx + by, ry + by)
    if kind == "capsule":
        x0, y0, x1, y1, r = shape_args
        return capsule(x0, y0, x1, y1, r + by)
    # A polygon grows about its centre of mass, which is close enough for
    # the convex pieces used here.
    cx = sum(p[0] for p in shape_args) / len(shape_args)
    cy = sum(p[1] for p in shape_args) / len(shape_args)
    out = []
    for x, y in shape_args:
        d = math.hypot(x - cx, y - cy) or 1.0
        out.append((x + (x - cx) / d * by, y + (y - cy) / d * by))
    return polygon(*out)


def bounds(kind, args, margin):
    """A box around the shape, `margin` pixels larger: a quick first test."""
    if kind == "ellipse":
        cx, cy, rx, ry = args
        box = (cx - rx, cy - ry, cx + rx, cy + ry)
    elif kind == "capsule":
        x0, y0, x1, y1, r = args
        box = (min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r)
    else:
        box = (min(p[0] for p in args), min(p[1] for p in args), max(p[0] for p in args), max(p[1] for p in args))
    return (box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin)


class Figure:
    """Layers of filled shapes, last on top, each shape outlined in ink."""

    def __init__(self, width, height, ink="#1e1a18", outline=1.1):
        self.width, self.height = width, height
        self.ink, self.outline = rgb(ink), outline
        self.parts = []  # (shape, outline shape, colour, bounds)

    def add(self, kind, colour, *args):
        makers = {"ellipse": ellipse, "capsule": capsule, "polygon": polygon}
        shape = makers[kind](*args)
        edge = grown(args, kind, self.outline) if self.outline else None
        self.parts.append((shape, edge, rgb(colour), bounds(kind, args, self.outline + 1)))
        return self

    def colour_at(self, x, y):
        for shape, _, colour, (x0, y0, x1, y1) in reversed(self.parts):
            if x0 <= x <= x1 and y0 <= y <= y1 and shape(x, y):
                return colour
        for _, edge, _, (x0, y0, x1, y1) in self.parts:
            if edge and x0 <= x <= x1 and y0 <= y <= y1 and edge(x, y):
                return self.ink
        return None

    def render(self, percent=100):
        """Rows top to bottom of (r, g, b, a) with straight alpha, drawn at
        `percent` of the figure's own size (in whole pixels, halves up)."""
        rows = []
        n = SAMPLES
        scale = percent / 100
        for py in range(scaled(self.height, percent)):
            row = []
            for px in range(scaled(self.width, percent)):
                r = g = b = hits = 0
                for sy in range(n):
                    for sx in range(n):
                        c = self.colour_at((px + (sx + 0.5) / n) / scale, (py + (sy + 0.5) / n) / scale)
                        if c:
                            r, g, b, hits = r + c[0], g + c[1], b + c[2], hits + 1
                if hits:
                    row.append((round(r / hits), round(g / hits), round(b / hits), round(255 * hits / (n * n))))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def scaled(length, percent):
    """`length` pixels at `percent`, halves rounded up, as the window rounds."""
    return (length * percent * 2 + 100) // 200


SKIN = "#f2c9a0"
SKIN_DARK = "#d9a57a"


def arlen():
    """Arlen Tovich: lithe acrobat in blue, short sword raised."""
    f = Figure(69, 148)
    f.add("capsule", "#3b2a1e", 27, 118, 24, 141, 4.6)        # back leg, boot
    f.add("capsule", "#2c3e66", 29, 84, 26, 122, 5.2)         # back leg
    f.add("capsule", "#3b2a1e", 40, 118, 45, 141, 4.6)        # front leg, boot
    f.add("capsule", "#2c3e66", 37, 84, 41, 122, 5.2)         # front leg
    f.add("capsule", SKIN_DARK, 24, 46, 13, 70, 3.6)           # back arm
    f.add("polygon", "#2f66c4", (22, 40), (47, 40), (44, 88), (25, 88))  # tunic
    f.add("polygon", "#6c4a2b", (24, 76), (45, 76), (45, 81), (24, 81))  # belt
    f.add("polygon", "#e3b23c", (32, 76), (37, 76), (37, 81), (32, 81))  # buckle
    f.add("capsule", "#b8c4d6", 55, 34, 63, 6, 1.8)            # sword blade
    f.add("capsule", "#6c4a2b", 52, 40, 56, 35, 2.2)           # sword grip
    f.add("capsule", SKIN, 45, 46, 54, 38, 3.6)                # sword arm
    f.add("ellipse", SKIN, 34.5, 26, 9, 11)                    # head
    f.add("polygon", "#7a4b25", (25, 24), (27, 15), (34, 12), (43, 15), (45, 24), (40, 19), (30, 19))  # hair
    f.add("ellipse", "#1e1a18", 31, 27, 1.1, 1.3)
    f.add("ellipse", "#1e1a18", 38, 27, 1.1, 1.3)
    return f


def selka():
    """Selka Orrin: slim scout in green with a trailing scarf."""
    f = Figure(56, 148)
    f.add("capsule", "#2b2b2b", 22, 118, 20, 141, 4.0)
    f.add("capsule", "#3f5b3a", 24, 84, 22, 122, 4.6)
    f.add("capsule", "#2b2b2b", 33, 118, 36, 141, 4.0)
    f.add("capsule", "#3f5b3a", 31, 84, 34, 122, 4.6)
    f.add("polygon", "#c8403a", (20, 40), (6, 52), (9, 58), (22, 47))   # scarf tail
    f.add("capsule", SKIN_DARK, 20, 46, 14, 74, 3.2)
    f.add("polygon", "#2e9a62", (19, 40), (37, 40), (40, 90), (16, 90))  # coat
    f.add("polygon", "#1f6b44", (27, 40), (29, 40), (29, 90), (27, 90))  # coat seam
    f.add("capsule", SKIN, 36, 46, 43, 73, 3.2)
    f.add("polygon", "#c8403a", (19, 37), (37, 37), (36, 43), (20, 43))  # scarf
    f.add("polygon", "#1b1410", (19, 26), (21, 14), (28, 11), (35, 14), (37, 26), (38, 44), (33, 40), (23, 40), (18, 44))  # long hair
    f.add("ellipse", SKIN, 28, 27, 7.5, 9.5)
    f.add("ellipse", "#1e1a18", 25.3, 28, 1.0, 1.2)
    f.add("ellipse", "#1e1a18", 30.7, 28, 1.0, 1.2)
    return f


def gorrim():
    """Gorrim Baxtell: broad warrior in rust armour with a war hammer."""
    f = Figure(74, 148)
    f.add("capsule", "#6b6b6b", 18, 16, 18, 118, 2.2)          # hammer haft
    f.add("polygon", "#8f9499", (8, 8), (28, 8), (28, 24), (8, 24))  # hammer head
    f.add("capsule", "#4a3020", 28, 116, 25, 140, 6.0)
    f.add("capsule", "#5c4a3a", 30, 86, 28, 120, 6.8)
    f.add("capsule", "#4a3020", 46, 116, 50, 140, 6.0)
    f.add("capsule", "#5c4a3a", 44, 86, 47, 120, 6.8)
    f.add("capsule", SKIN_DARK, 60, 48, 63, 78, 5.0)           # free arm
    f.add("polygon", "#b5522f", (20, 40), (56, 40), (53, 92), (23, 92))  # armour
    f.add("polygon", "#7e3a22", (22, 80), (54, 80), (54, 86), (22, 86))  # belt
    f.add("ellipse", "#c9c9c9", 22, 44, 7, 5.5)                # pauldrons
    f.add("ellipse", "#c9c9c9", 54, 44, 7, 5.5)
    f.add("capsule", SKIN, 20, 48, 18, 70, 5.0)                # hammer arm
    f.add("ellipse", SKIN, 38, 26, 10, 11)
    f.add("polygon", "#a0602a", (28, 28), (48, 28), (46, 40), (38, 46), (30, 40))  # beard
    f.add("polygon", "#8f9499", (27, 22), (29, 14), (38, 11), (47, 14), (49, 22))  # helmet
    f.add("ellipse", "#1e1a18", 34, 25, 1.2, 1.3)
    f.add("ellipse", "#1e1a18", 42, 25, 1.2, 1.3)
    return f


def icon(size):
    """A shield with a gold V, drawn for one icon size."""
    s = size / 32.0
    f = Figure(size, size, outline=max(0.8, s))
    f.add("polygon", "#2a3f7a", (4 * s, 3 * s), (28 * s, 3 * s), (28 * s, 16 * s), (16 * s, 30 * s), (4 * s, 16 * s))
    f.add("polygon", "#e3b23c", (8 * s, 8 * s), (12.5 * s, 8 * s), (16 * s, 18 * s), (19.5 * s, 8 * s),
          (24 * s, 8 * s), (17.8 * s, 24 * s), (14.2 * s, 24 * s))
    return f


def pixels_bytes(rows, natural_width, natural_height):
    """The .pixels format: four little-endian 16-bit numbers (width, height,
    and the portrait's width and height at 100 %), then the pixels top to
    bottom as runs. A run starts with one byte: below 128, that many plus one
    pixels follow; from 128 on, one pixel follows, repeated (byte - 127)
    times. A pixel is four bytes: blue, green, red, alpha."""
    pixels = [bytes((b, g, r, a)) for row in rows for r, g, b, a in row]
    out = bytearray(struct.pack("<HHHH", len(rows[0]), len(rows), natural_width, natural_height))
    i = 0
    while i < len(pixels):
        same = 1
        while i + same < len(pixels) and same < 128 and pixels[i + same] == pixels[i]:
            same += 1
        if same >= 2:
            out += bytes((127 + same,)) + pixels[i]
            i += same
            continue
        # Different pixels up to the next pair of equal ones.
        end = i + 1
        while end < len(pixels) and end - i < 128 and not (end + 1 < len(pixels) and pixels[end] == pixels[end + 1]):
            end += 1
        out += bytes((end - i - 1,)) + b"".join(pixels[i:end])
        i = end
    return bytes(out)


def drawn_area(rows):
    """The smallest box holding every pixel that is not fully transparent:
    left, top, right, bottom (exclusive)."""
    xs = [x for row in rows for x, p in enumerate(row) if p[3]]
    ys = [y for y, row in enumerate(rows) if any(p[3] for p in row)]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def png_bytes(rows):
    """A PNG of 8-bit RGBA, without any chunk that could vary between runs."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico_bytes(images):
    """An icon file of 32-bit entries, each with its AND mask; from 256
    pixels on a PNG instead, which is what Windows reads at that size."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        if size >= 256:
            blob = png_bytes(rows)
            entries.append(struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(blob), offset))
            blobs.append(blob)
            offset += len(blob)
            continue
        xor = bytearray()
        mask = bytearray()
        stride = ((size + 31) // 32) * 4
        for row in reversed(rows):
            bits = bytearray(stride)
            for x, (r, g, b, a) in enumerate(row):
                xor += bytes((b, g, r, a))
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = info + xor + mask
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


# The figure of each portrait named in resource_ids.h.
DRAWINGS = {"ARLEN": arlen, "SELKA": selka, "GORRIM": gorrim}

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def resource_ids():
    """Portraits (name, resource id) in id order and the scales, as
    resource_ids.h gives them to the window and the resource script."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "resource_ids.h")) as header:
        text = header.read()
    portraits = sorted(((int(number), name) for name, number in
                        re.findall(r"^#define ZORTH_IDB_PORTRAIT_(\w+) (\d+)$", text, re.M)))
    percents = [int(p) for p in re.search(r"^#define ZORTH_PORTRAIT_PERCENTS (.+)$", text, re.M).group(1).split(",")]
    names = [name for _, name in portraits]
    if sorted(names) != sorted(DRAWINGS):
        sys.exit("resource_ids.h names the portraits %s, but the drawings are %s" % (names, sorted(DRAWINGS)))
    ids = [number for number, _ in portraits]
    if any(later - earlier < len(percents) for earlier, later in zip(ids, ids[1:])):
        sys.exit("resource_ids.h: portrait ids must leave room for one resource per scale")
    return [(name, number) for number, name in portraits], percents


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    portraits, percents = resource_ids()
    script = ["// Generated by make_pictures.py: each portrait at each scale."]
    listing = ["# portrait percent width height drawn-left drawn-top drawn-right drawn-bottom"]
    for name, number in portraits:
        figure = DRAWINGS[name]()
        for index, percent in enumerate(percents):
            rows = figure.render(percent)
            file = "portrait_%s_%d.pixels" % (name.lower(), percent)
            write(os.path.join(folder, file), pixels_bytes(rows, figure.width, figure.height))
            script.append('%d RCDATA "%s"' % (number + index, file))
            listing.append("%s %d %d %d %d %d %d %d" % ((name.lower(), percent, len(rows[0]), len(rows)) + drawn_area(rows)))
    write(os.path.join(folder, "portraits.rc"), ("\n".join(script) + "\n").encode())
    write(os.path.join(folder, "pictures.txt"), ("\n".join(listing) + "\n").encode())
    write(os.path.join(folder, "launcher.ico"), ico_bytes([icon(n).render() for n in ICON_SIZES]))


if __name__ == "__main__":
    main()
