#!/usr/bin/env python3
"""Writes the console's artwork: QVServer.ico, banner.bmp, product.bmp and
pointhand.cur, next to this script.

Standard library only, and the output is the same on every run, so the
committed files can be rebuilt and compared. The build uses the committed
files; run this by hand after changing the drawings:  python3 make_resources.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# --------------------------------------------------------------------------
# Palettes

VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Colours of the drawings that neither the 16 standard colours nor the
# 6 x 6 x 6 cube hold. BAND is the blue of the windows' button band, so the
# pictures match it exactly.
BAND = (0, 0, 192)
EXTRA = [
    BAND,
    (0, 0, 96),       # outline navy
    (224, 232, 255),  # pale blue of envelope flaps
    (176, 196, 240),  # light blue of stacked envelopes
    (96, 128, 224),   # middle blue
    (40, 200, 80),    # indicator green
    (208, 216, 232),  # soft shadow
]


def build_palette():
    pal = list(VGA16)
    levels = (0, 51, 102, 153, 204, 255)
    for r in levels:
        for g in levels:
            for b in levels:
                pal.append((r, g, b))
    pal.extend(EXTRA)
    spare = 256 - len(pal)
    for i in range(spare):  # a grey ramp fills the rest
        v = (i + 1) * 255 // (spare + 1)
        pal.append((v, v, v))
    assert len(pal) == 256
    return pal


PAL256 = build_palette()


def index_of(palette, rgb):
    # Exact colours only: a missing colour is a mistake in the drawing.
    return palette.index(rgb)


def palette_bytes(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)


# --------------------------------------------------------------------------
# A canvas of palette indices with a few rasterising primitives. Coverage
# is decided at pixel centres, so shapes are crisp and repeatable.

class Canvas:
    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def fill_rect(self, x0, y0, x1, y1, c):
        """Inclusive corners."""
        for y in range(max(y0, 0), min(y1, self.height - 1) + 1):
            for x in range(max(x0, 0), min(x1, self.width - 1) + 1):
                self.px[y][x] = c

    def frame_rect(self, x0, y0, x1, y1, c, t=1):
        self.fill_rect(x0, y0, x1, y0 + t - 1, c)
        self.fill_rect(x0, y1 - t + 1, x1, y1, c)
        self.fill_rect(x0, y0, x0 + t - 1, y1, c)
        self.fill_rect(x1 - t + 1, y0, x1, y1, c)

    def line(self, xa, ya, xb, yb, c, width=1.0):
        """Segment between pixel centres, `width` pixels thick."""
        r = width / 2.0
        ax, ay, bx, by = xa + 0.5, ya + 0.5, xb + 0.5, yb + 0.5
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy
        for y in range(int(min(ay, by) - r) - 1, int(max(ay, by) + r) + 2):
            for x in range(int(min(ax, bx) - r) - 1, int(max(ax, bx) + r) + 2):
                px, py = x + 0.5, y + 0.5
                t = 0.0 if ll == 0 else ((px - ax) * dx + (py - ay) * dy) / ll
                t = max(0.0, min(1.0, t))
                qx, qy = ax + t * dx - px, ay + t * dy - py
                if qx * qx + qy * qy <= r * r + 1e-9:
                    self.set(x, y, c)

    def polygon(self, pts, c):
        """Even-odd fill; pts are pixel-centre coordinates."""
        pts = [(x + 0.5, y + 0.5) for (x, y) in pts]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            cy = y + 0.5
            xs = []
            n = len(pts)
            for i in range(n):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
                if (y1 <= cy < y2) or (y2 <= cy < y1):
                    xs.append(x1 + (cy - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for x in range(int(xs[k] - 0.5) - 1, int(xs[k + 1]) + 2):
                    if xs[k] <= x + 0.5 <= xs[k + 1]:
                        self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def blit_mask(self, mask, x0, y0, c):
        for y, row in enumerate(mask):
            for x, on in enumerate(row):
                if on:
                    self.set(x0 + x, y0 + y, c)


# --------------------------------------------------------------------------
# A tiny 5 x 7 bitmap font holding just the letters the artwork uses,
# enlarged with the Scale2x / Scale3x rules so diagonals stay smooth.

FONT = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
}


def glyph(ch):
    return [[cell == "#" for cell in row] for row in FONT[ch]]


def _at(m, x, y):
    if 0 <= y < len(m) and 0 <= x < len(m[0]):
        return m[y][x]
    return False


def scale2x(m):
    h, w = len(m), len(m[0])
    out = [[False] * (2 * w) for _ in range(2 * h)]
    for y in range(h):
        for x in range(w):
            B, D, E = _at(m, x, y - 1), _at(m, x - 1, y), m[y][x]
            F, H = _at(m, x + 1, y), _at(m, x, y + 1)
            out[2 * y][2 * x] = D if (D == B and B != F and D != H) else E
            out[2 * y][2 * x + 1] = F if (B == F and B != D and F != H) else E
            out[2 * y + 1][2 * x] = D if (D == H and D != B and H != F) else E
            out[2 * y + 1][2 * x + 1] = F if (H == F and D != H and B != F) else E
    return out


def scale3x(m):
    h, w = len(m), len(m[0])
    out = [[False] * (3 * w) for _ in range(3 * h)]
    for y in range(h):
        for x in range(w):
            A, B, C = _at(m, x - 1, y - 1), _at(m, x, y - 1), _at(m, x + 1, y - 1)
            D, E, F = _at(m, x - 1, y), m[y][x], _at(m, x + 1, y)
            G, H, I = _at(m, x - 1, y + 1), _at(m, x, y + 1), _at(m, x + 1, y + 1)
            db = D == B and B != F and D != H
            bf = B == F and B != D and F != H
            dh = D == H and D != B and H != F
            hf = H == F and D != H and B != F
            e = [
                D if db else E,
                B if (db and E != C) or (bf and E != A) else E,
                F if bf else E,
                D if (db and E != G) or (dh and E != A) else E,
                E,
                F if (bf and E != I) or (hf and E != C) else E,
                D if dh else E,
                H if (dh and E != I) or (hf and E != G) else E,
                F if hf else E,
            ]
            for k in range(9):
                out[3 * y + k // 3][3 * x + k % 3] = e[k]
    return out


def embolden(m, n):
    """Widens every stroke by n pixels to the right."""
    w = len(m[0]) + n
    return [[any(0 <= x - k < len(row) and row[x - k] for k in range(n + 1))
             for x in range(w)] for row in m]


def enlarge(m, n):
    return [[v for v in row for _ in range(n)] for row in m for _ in range(n)]


def text_mask(text, scaler, gap):
    glyphs = [scaler(glyph(ch)) for ch in text]
    h = len(glyphs[0])
    width = sum(len(g[0]) for g in glyphs) + gap * (len(glyphs) - 1)
    out = [[False] * width for _ in range(h)]
    x0 = 0
    for g in glyphs:
        for y in range(h):
            for x in range(len(g[0])):
                if g[y][x]:
                    out[y][x0 + x] = True
        x0 += len(g[0]) + gap
    return out


# --------------------------------------------------------------------------
# File formats

def bmp_rows_8bit(canvas):
    """Bottom-up rows of one byte per pixel, each padded to 4 bytes."""
    stride = (canvas.width + 3) & ~3
    data = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = bytes(canvas.px[y])
        data += row + b"\0" * (stride - canvas.width)
    return bytes(data)


def bitmapinfoheader(width, height, bpp, image_size, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0,
                       image_size, 0, 0, colours_used, 0)


def write_bmp8(path, canvas):
    pixels = bmp_rows_8bit(canvas)
    info = bitmapinfoheader(canvas.width, canvas.height, 8, len(pixels))
    pal = palette_bytes(PAL256)
    offset = 14 + len(info) + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + pal + pixels)


def and_mask_rows(width, height, opaque):
    """Bottom-up 1 bpp rows; a set bit is a transparent pixel."""
    stride = ((width + 31) // 32) * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            if not opaque(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    return bytes(data)


def packed_rows(width, height, bpp, value):
    """Bottom-up rows of `bpp` bits per pixel (1 or 4), padded to 4 bytes."""
    stride = ((width * bpp + 31) // 32) * 4
    per_byte = 8 // bpp
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            shift = 8 - bpp * (x % per_byte + 1)
            row[x // per_byte] |= value(x, y) << shift
        data += row
    return bytes(data)


def icon_image_8bit(canvas, opaque):
    """DIB of an icon image: header (double height), palette, XOR, AND."""
    w, h = canvas.width, canvas.height
    xor = bmp_rows_8bit(canvas)
    andm = and_mask_rows(w, h, opaque)
    info = bitmapinfoheader(w, 2 * h, 8, len(xor) + len(andm))
    return info + palette_bytes(PAL256) + xor + andm


def cursor_image(width, height, bpp, palette, value, opaque):
    xor = packed_rows(width, height, bpp, value)
    andm = and_mask_rows(width, height, opaque)
    info = bitmapinfoheader(width, 2 * height, bpp, len(xor) + len(andm))
    return info + palette_bytes(palette) + xor + andm


def write_icon_file(path, kind, images):
    """kind 1 = icon, 2 = cursor. images: (width, height, colours, field1,
    field2, data), where the two fields are planes and bit count for an
    icon and the hot spot for a cursor."""
    head = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    blobs = b""
    for (w, h, colours, f1, f2, data) in images:
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, colours % 256, 0,
                               f1, f2, len(data), offset + len(blobs))
        blobs += data
    with open(path, "wb") as f:
        f.write(head + entries + blobs)


# --------------------------------------------------------------------------
# The drawings

def c(rgb):
    return index_of(PAL256, rgb)


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
NAVY = (0, 0, 96)
PALE = (224, 232, 255)
LIGHT = (176, 196, 240)
MID = (96, 128, 224)
GREEN = (40, 200, 80)
SHADOW = (208, 216, 232)


def envelope(cv, x0, y0, x1, y1, body, flap, outline, t=1):
    """A closed envelope seen from the back: body, triangular flap, outline."""
    cv.fill_rect(x0, y0, x1, y1, c(body))
    mx = (x0 + x1) / 2.0
    my = y0 + (y1 - y0) * 0.58
    cv.polygon([(x0, y0), (x1, y0), (mx, my)], c(flap))
    cv.line(x0, y0, mx, my, c(outline), t)
    cv.line(x1, y0, mx, my, c(outline), t)
    cv.frame_rect(x0, y0, x1, y1, c(outline), t)


def draw_icon():
    """A stack of three envelopes: one message going out to many."""
    cv = Canvas(32, 32, 0)
    solid = [[False] * 32 for _ in range(32)]

    def mark(x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                solid[y][x] = True

    envelope(cv, 5, 3, 30, 20, MID, LIGHT, NAVY)
    mark(5, 3, 30, 20)
    envelope(cv, 3, 6, 28, 23, LIGHT, PALE, NAVY)
    mark(3, 6, 28, 23)
    envelope(cv, 1, 9, 26, 27, WHITE, PALE, NAVY)
    mark(1, 9, 26, 27)
    # A blue seal on the front flap.
    cv.disc(13.5, 19.0, 2.3, c(BAND))
    return cv, lambda x, y: solid[y][x]


def draw_banner():
    cv = Canvas(142, 29, c(BLACK))
    mask = text_mask("TOLVIK", lambda m: embolden(scale3x(m), 2), 5)
    w, h = len(mask[0]), len(mask)
    # Lettering in the upper rows: the product picture may overlap the
    # banner box's last few rows.
    cv.blit_mask(mask, (142 - w) // 2, 3, c(WHITE))
    assert 3 + h <= 25
    return cv


def arrow(cv, xa, ya, xb, yb, col, width=2.0, head=6.0):
    dx, dy = xb - xa, yb - ya
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = xb - ux * head, yb - uy * head
    cv.line(xa, ya, bx, by, col, width)
    cv.polygon([(xb, yb),
                (bx - uy * head * 0.6, by + ux * head * 0.6),
                (bx + uy * head * 0.6, by - ux * head * 0.6)], col)


def draw_product():
    W, H = 288, 197
    cv = Canvas(W, H, c(WHITE))

    # The posted message, on the left.
    cv.fill_rect(27, 47, 90, 90, c(SHADOW))
    envelope(cv, 24, 44, 87, 87, WHITE, PALE, NAVY, 2)
    arrow(cv, 95, 66, 124, 66, c(MID), 3.0, 8.0)

    # The list server: a cabinet with three drawers.
    cv.fill_rect(133, 33, 171, 105, c(SHADOW))
    cv.fill_rect(130, 30, 168, 102, c(BAND))
    cv.frame_rect(130, 30, 168, 102, c(NAVY), 2)
    for k in range(3):
        top = 38 + k * 21
        cv.fill_rect(136, top, 162, top + 14, c(MID))
        cv.frame_rect(136, top, 162, top + 14, c(NAVY))
        cv.fill_rect(143, top + 6, 155, top + 8, c(LIGHT))
        cv.disc(158.0, top + 7.0, 1.6, c(GREEN))

    # Copies going out to the members, on the right.
    for k in range(3):
        top = 30 + k * 28
        arrow(cv, 176, 66, 206, top + 12, c(MID), 2.0, 7.0)
        cv.fill_rect(214, top + 2, 253, top + 27, c(SHADOW))
        envelope(cv, 212, top, 251, top + 25, WHITE, PALE, NAVY)

    # The product name and a rule beneath it.
    mask = text_mask("Quorvane",
                     lambda m: embolden(enlarge(scale2x(m), 2), 2), 3)
    w, h = len(mask[0]), len(mask)
    x0, y0 = (W - w) // 2, 124
    cv.blit_mask(mask, x0 + 2, y0 + 2, c(SHADOW))
    cv.blit_mask(mask, x0, y0, c(BAND))
    cv.fill_rect(x0, y0 + h + 8, x0 + w - 1, y0 + h + 9, c(MID))

    # The outer border stays white so the picture sits on the white window.
    for y in range(H):
        for x in range(W):
            if x < 12 or y < 12 or x >= W - 12 or y >= H - 12:
                assert cv.get(x, y) == c(WHITE), (x, y)
    return cv


# The pointing hand, fingertip at (5, 0). B black, W white, G grey shading
# (grey is white in the two-colour image), '.' transparent.
HAND = [
    ".....BB..........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWBBB.......",
    "....BWGBWWBBB....",
    "....BWGBWGBWWBB..",
    "....BWGBWGBWGBWWB",
    ".BB.BWWBWGBWGBWGB",
    "BWWBBWWWWWWWWWWGB",
    "BWWGBWWWWWWWWWWGB",
    ".BWWWWWWWWWWWWWGB",
    ".BWWWWWWWWWWWWWGB",
    "..BWWWWWWWWWWWWGB",
    "..BWWWWWWWWWWWGB.",
    "...BWWWWWWWWWWGB.",
    "...BWWWWWWWWWGB..",
    "....BWWWWWWWWGB..",
    "....BWWWWWWWWGB..",
    "....BWWWWWWWWGB..",
    "....BBBBBBBBBBB..",
]
HOTSPOT = (5, 0)


def hand_at(x, y):
    if y < len(HAND) and x < len(HAND[0]):
        return HAND[y][x]
    return "."


def make_cursor():
    assert all(len(row) == 17 for row in HAND) and len(HAND) == 22
    assert hand_at(*HOTSPOT) == "B" and "B" not in HAND[0][:5]
    opaque = lambda x, y: hand_at(x, y) != "."

    mono_pal = [BLACK, WHITE]
    mono = cursor_image(32, 32, 1, mono_pal,
                        lambda x, y: 1 if hand_at(x, y) in "WG" else 0, opaque)

    four = {"B": VGA16.index(BLACK), "W": VGA16.index(WHITE),
            "G": VGA16.index((192, 192, 192)), ".": 0}
    colour = cursor_image(17, 22, 4, VGA16,
                          lambda x, y: four[hand_at(x, y)], opaque)

    hx, hy = HOTSPOT
    write_icon_file(os.path.join(HERE, "pointhand.cur"), 2, [
        (32, 32, 2, hx, hy, mono),
        (17, 22, 16, hx, hy, colour),
    ])


def main():
    icon, opaque = draw_icon()
    write_icon_file(os.path.join(HERE, "QVServer.ico"), 1, [
        (32, 32, 0, 1, 8, icon_image_8bit(icon, opaque)),
    ])
    write_bmp8(os.path.join(HERE, "banner.bmp"), draw_banner())
    write_bmp8(os.path.join(HERE, "product.bmp"), draw_product())
    make_cursor()


if __name__ == "__main__":
    main()
