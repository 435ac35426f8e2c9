#!/usr/bin/env python3
"""Draws the five built-in end pictures of the reports (bild0..bild4.png).

Plain Python, no libraries: run it again after changing a drawing.
"""
import os
import struct
import zlib

W, H = 240, 160


def canvas(bg):
    return [[bg for _ in range(W)] for _ in range(H)]


def rect(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            img[y][x] = c


def ellipse(img, cx, cy, rx, ry, c, ring=0.0):
    for y in range(H):
        for x in range(W):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if d <= 1.0 and (ring == 0.0 or d >= (1.0 - ring) ** 2):
                img[y][x] = c


def polygon(img, pts, c):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    for y in range(max(0, int(min(ys))), min(H, int(max(ys)) + 1)):
        for x in range(max(0, int(min(xs))), min(W, int(max(xs)) + 1)):
            inside = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    inside = not inside
                j = i
            if inside:
                img[y][x] = c


def save(img, path):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


WHITE, ORANGE, BROWN, GREEN, BLUE = (255, 255, 255), (240, 120, 20), (150, 90, 40), (40, 130, 60), (60, 120, 210)
YELLOW, RED, BLACK, GOLD, SKY = (250, 240, 190), (210, 30, 30), (20, 20, 20), (220, 180, 40), (200, 225, 250)


def control_flag():
    img = canvas(SKY)
    rect(img, 0, 130, W, H, GREEN)
    rect(img, 150, 40, 156, 150, BROWN)
    polygon(img, [(70, 40), (150, 40), (150, 120), (70, 120)], WHITE)
    polygon(img, [(150, 40), (150, 120), (70, 120)], ORANGE)
    return img


def compass():
    img = canvas(WHITE)
    ellipse(img, 120, 80, 70, 70, BLACK)
    ellipse(img, 120, 80, 64, 64, YELLOW)
    polygon(img, [(120, 20), (132, 80), (108, 80)], RED)
    polygon(img, [(120, 140), (132, 80), (108, 80)], BLACK)
    ellipse(img, 120, 80, 6, 6, WHITE)
    return img


def contour_map():
    img = canvas(YELLOW)
    for i, r in enumerate((100, 78, 56, 34)):
        ellipse(img, 100, 85, r, r * 0.65, BROWN, ring=3.0 / r)
    ellipse(img, 200, 40, 30, 20, BLUE)
    polygon(img, [(10, 150), (60, 100), (66, 106), (16, 156)], BLACK)
    return img


def trophy():
    img = canvas(WHITE)
    polygon(img, [(80, 20), (160, 20), (150, 80), (130, 95), (110, 95), (90, 80)], GOLD)
    ellipse(img, 80, 45, 22, 20, GOLD, ring=0.3)
    ellipse(img, 160, 45, 22, 20, GOLD, ring=0.3)
    rect(img, 113, 95, 127, 120, GOLD)
    rect(img, 90, 120, 150, 135, BROWN)
    return img


def pine():
    img = canvas(SKY)
    rect(img, 0, 140, W, H, GREEN)
    rect(img, 112, 115, 128, 145, BROWN)
    for top, half, base in ((10, 30, 55), (35, 45, 85), (65, 60, 120)):
        polygon(img, [(120, top), (120 + half, base), (120 - half, base)], (30, 100, 45))
    return img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for n, draw in enumerate((control_flag, compass, contour_map, trophy, pine)):
        save(draw(), os.path.join(here, "bild%d.png" % n))
