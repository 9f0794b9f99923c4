#!/usr/bin/env python3
"""Compares two renderings of the demo gallery (out/gallery from ./build.sh demo), image by image.

    bench/gallery_diff.py BEFORE_DIR AFTER_DIR

For every PNG present in both folders: whether the sizes match, the largest difference of each
channel (R, G, B, A) and how many pixels differ at all and in alpha. Pixels are read through
ImageMagick's convert as raw 8-bit RGBA. Exit status 1 when any image differs in size or by more
than --limit (default 1) in any channel.
"""
import argparse
import os
import subprocess
import sys


def rgba(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
    w, h = (int(v) for v in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    return w, h, raw


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--limit", type=int, default=1)
    args = ap.parse_args()
    names = sorted(n for n in os.listdir(args.before) if n.endswith(".png") and
                   os.path.exists(os.path.join(args.after, n)))
    worst = [0, 0, 0, 0]
    changed = changed_alpha = pixels = 0
    bad = False
    print(f"{'image':34} {'size':>11} {'maxR':>4} {'maxG':>4} {'maxB':>4} {'maxA':>4} {'changed':>8} {'alpha':>7}")
    for n in names:
        w0, h0, a = rgba(os.path.join(args.before, n))
        w1, h1, b = rgba(os.path.join(args.after, n))
        if (w0, h0) != (w1, h1):
            print(f"{n:34} {w0}x{h0} -> {w1}x{h1}: sizes differ")
            bad = True
            continue
        peak = [0, 0, 0, 0]
        ch = cha = 0
        for i in range(0, len(a), 4):
            if a[i:i + 4] == b[i:i + 4]:
                continue
            ch += 1
            for c in range(4):
                peak[c] = max(peak[c], abs(a[i + c] - b[i + c]))
            if a[i + 3] != b[i + 3]:
                cha += 1
        pixels += w0 * h0
        changed += ch
        changed_alpha += cha
        worst = [max(x, y) for x, y in zip(worst, peak)]
        bad = bad or max(peak) > args.limit
        print(f"{n:34} {w0:>5}x{h0:<5} {peak[0]:4} {peak[1]:4} {peak[2]:4} {peak[3]:4} {ch:8} {cha:7}")
    print(f"{len(names)} images, {pixels} pixels: largest difference R {worst[0]} G {worst[1]} B {worst[2]} "
          f"A {worst[3]}; {changed} pixels changed, {changed_alpha} in alpha")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
