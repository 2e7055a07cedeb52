#!/usr/bin/env python3
"""Writes the heavy-fire key script (bench/heavy_fire.keys) to standard output or a file.

24,000 frames: fire tapped every other frame, the ship weaving left and right (60 frames each
way, then a rest) and now and then forward and back, a bomb tried every 50 frames. Run with
--invincible; the last ~16,000 frames are the ending, with nothing alive.
"""

import sys

FRAMES = 24000


def ranges():
    out = []
    for f in range(0, FRAMES, 2):
        out.append((f, f, "shift"))
    for start in range(0, FRAMES, 240):
        out.append((start, min(start + 59, FRAMES - 1), "left"))
        if start + 120 < FRAMES:
            out.append((start + 120, min(start + 179, FRAMES - 1), "right"))
    for start in range(300, FRAMES, 600):
        out.append((start, min(start + 29, FRAMES - 1), "up"))
        if start + 30 < FRAMES:
            out.append((start + 30, min(start + 59, FRAMES - 1), "down"))
    for f in range(50, FRAMES, 50):
        out.append((f, f, "space"))
    out.sort()
    return out


def main():
    text = "".join(f"{a}-{b}:{key}\n" for a, b, key in ranges())
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w", encoding="ascii") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
