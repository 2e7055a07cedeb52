#!/usr/bin/env python3
"""Writes a large text .x mesh for the reader's throughput figures (bench/README.md).

usage: write_text_mesh.py OUT.x [MEGABYTES]   (default 40)

A height-field grid with normals and texture coordinates, numbers printed the way exporters
print them (six decimals; positions up to a few hundred, so most have 7 to 9 digits). The
same size always gives the same file.
"""

import math
import random
import sys


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    out_path = sys.argv[1]
    try:
        megabytes = float(sys.argv[2]) if len(sys.argv) == 3 else 40.0
    except ValueError:
        sys.stderr.write("write_text_mesh.py: MEGABYTES must be a number\n")
        return 2
    if megabytes <= 0:
        sys.stderr.write("write_text_mesh.py: MEGABYTES must be positive\n")
        return 2
    # About 180 bytes of text per grid vertex (position, normal, uv, two faces twice).
    side = max(2, int(math.sqrt(megabytes * 1e6 / 180)))
    rng = random.Random(side)
    vertices = side * side
    faces = 2 * (side - 1) * (side - 1)

    def grid_faces(lines):
        lines.append("  %d;" % faces)
        last = faces - 1
        n = 0
        for y in range(side - 1):
            for x in range(side - 1):
                a = y * side + x
                b, c, d = a + 1, a + side, a + side + 1
                for tri in ((a, c, b), (b, c, d)):
                    lines.append("  3;%d,%d,%d;%s" % (tri[0], tri[1], tri[2], ";" if n == last else ","))
                    n += 1

    lines = ["xof 0303txt 0032", "", "Mesh grid {", "  %d;" % vertices]
    heights = [rng.uniform(-40.0, 40.0) for _ in range(vertices)]
    for i in range(vertices):
        x = (i % side) * 0.731 - side * 0.3655
        z = (i // side) * 0.731 - side * 0.3655
        end = ";" if i == vertices - 1 else ","
        lines.append("  %f;%f;%f;%s" % (x, heights[i], z, end))
    grid_faces(lines)

    lines.append("  MeshNormals {")
    lines.append("  %d;" % vertices)
    for i in range(vertices):
        nx, ny, nz = rng.uniform(-1, 1), rng.uniform(0.2, 1), rng.uniform(-1, 1)
        length = math.sqrt(nx * nx + ny * ny + nz * nz)
        end = ";" if i == vertices - 1 else ","
        lines.append("  %f;%f;%f;%s" % (nx / length, ny / length, nz / length, end))
    grid_faces(lines)
    lines.append("  }")

    lines.append("  MeshTextureCoords {")
    lines.append("  %d;" % vertices)
    for i in range(vertices):
        end = ";" if i == vertices - 1 else ","
        lines.append("  %f;%f;%s" % ((i % side) / (side - 1), (i // side) / (side - 1), end))
    lines.append("  }")
    lines.append("}")
    lines.append("")
    try:
        with open(out_path, "w", encoding="ascii", newline="\n") as out:
            out.write("\n".join(lines))
    except OSError as e:
        sys.stderr.write("write_text_mesh.py: cannot write %s: %s\n" % (out_path, e.strerror))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
