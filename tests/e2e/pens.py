#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The widths of the plot's pens in a picture of it, in the picture's pixels: the solid black axes,
# the dotted black axes through O' and the green curve. Prints "THICK THIN CURVE", 0 for a pen
# not found, -1 for axes of a kind that differ.
#   pens.py PICTURE.ppm   (a binary PPM, as convert PNG -crop ... ppm:- writes it)
# An axis is a band of rows (or columns) where black crosses the picture: the solid ones those
# that hold the most black, the dotted ones those that hold about a third as much (a dot and two
# gaps of the pen's width). The curve's width is its most common run across, along a row or a
# column.
import sys
from collections import Counter


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("pens.py: not an 8-bit binary PPM")
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[at + 1:at + 1 + 3 * w * h]


def bands(counts, low, high):
    """The lengths of the runs of consecutive indices whose count lies in [low, high)."""
    out, run = [], 0
    for c in counts + [None]:
        if c is not None and low <= c < high:
            run += 1
        elif run:
            out.append(run)
            run = 0
    return out


def axis_widths(rows):
    """(thick, thin) of the lines along the given rows, each a list of booleans."""
    counts = [sum(r) for r in rows]
    most = max(counts, default=0)
    if most == 0:
        return 0, 0
    solid = bands(counts, 0.8 * most, most + 1)
    dotted = bands(counts, 0.15 * most, 0.6 * most)
    return max(solid, default=0), max(dotted, default=0)


def same(along_rows, along_columns):
    """The width of both axes of a kind, where the picture shows one or both: -1 where they
    differ, which the plot's own picture never has."""
    found = {w for w in (along_rows, along_columns) if w}
    return found.pop() if len(found) == 1 else (0 if not found else -1)


def main():
    w, h, px = read_ppm(sys.argv[1])
    black = [[px[3 * (y * w + x):3 * (y * w + x) + 3] == b"\0\0\0" for x in range(w)]
             for y in range(h)]
    green_rgb = bytes((0, 128, 0))
    green = [[px[3 * (y * w + x):3 * (y * w + x) + 3] == green_rgb for x in range(w)]
             for y in range(h)]
    columns = [list(c) for c in zip(*black)]
    thick_h, thin_h = axis_widths(black)
    thick_v, thin_v = axis_widths(columns)
    runs = Counter()
    for line in green + [list(c) for c in zip(*green)]:
        run = 0
        for g in line + [False]:
            if g:
                run += 1
            elif run:
                runs[run] += 1
                run = 0
    curve = runs.most_common(1)[0][0] if runs else 0
    print(same(thick_h, thick_v), same(thin_h, thin_v), curve)


main()
