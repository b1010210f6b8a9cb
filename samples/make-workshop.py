#!/usr/bin/env python3
"""Writes workshop.obj, the sample mesh: a workbench with its tools.

Several connected parts, some in groups the user named, some in a group an
earlier run named automatically, and some in no group at all, so that one
run of autoparts shows every rule: user names kept, automatic names
renumbered, missing names given. Run it again to remake the file exactly.
"""
import math
import os

out = []
points = 0  # points written so far


def emit(line):
    out.append(line)


def point(x, y, z):
    """Modelled with Z up; written Y up, as Modeler and OBJ readers expect."""
    global points
    emit("v %.4f %.4f %.4f" % (x, z, -y + 0.0))
    points += 1
    return points


def box(x0, y0, z0, x1, y1, z1, normals=True):
    """Six quads over eight new points; one connected part."""
    first = points + 1
    for z in (z0, z1):
        for y in (y0, y1):
            for x in (x0, x1):
                point(x, y, z)
    c = lambda i: first + i
    faces = [(0, 2, 3, 1, 1), (4, 5, 7, 6, 2), (0, 1, 5, 4, 3),
             (2, 6, 7, 3, 4), (0, 4, 6, 2, 5), (1, 3, 7, 5, 6)]
    for a, b, cc, d, n in faces:
        if normals:
            emit("f %d//%d %d//%d %d//%d %d//%d" % (c(a), n, c(b), n, c(cc), n, c(d), n))
        else:
            emit("f %d %d %d %d" % (c(a), c(b), c(cc), c(d)))


def cylinder(cx, cy, z0, z1, r, segments, top_radius=None):
    """A closed cylinder (or cone frustum): side quads and two caps."""
    top_radius = r if top_radius is None else top_radius
    bottom = points + 1
    for i in range(segments):
        a = 2 * math.pi * i / segments
        point(cx + r * math.cos(a), cy + r * math.sin(a), z0)
    top = points + 1
    for i in range(segments):
        a = 2 * math.pi * i / segments
        point(cx + top_radius * math.cos(a), cy + top_radius * math.sin(a), z1)
    for i in range(segments):
        j = (i + 1) % segments
        emit("f %d %d %d %d" % (bottom + i, bottom + j, top + j, top + i))
    emit("f " + " ".join(str(bottom + i) for i in reversed(range(segments))))
    emit("f " + " ".join(str(top + i) for i in range(segments)))
    return bottom, top


def torus(cx, cy, cz, big, small, around, across):
    first = points + 1
    for i in range(around):
        a = 2 * math.pi * i / around
        for j in range(across):
            b = 2 * math.pi * j / across
            r = big + small * math.cos(b)
            point(cx + r * math.cos(a), cy + r * math.sin(a), cz + small * math.sin(b))
    at = lambda i, j: first + (i % around) * across + (j % across)
    for i in range(around):
        for j in range(across):
            emit("f %d %d %d %d" % (at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)))


def sphere(cx, cy, cz, r, rings, segments):
    """UV sphere with texture coordinates: triangles at the poles, quads between."""
    first = points + 1
    for ring in range(1, rings):
        t = math.pi * ring / rings
        for s in range(segments):
            p = 2 * math.pi * s / segments
            point(cx + r * math.sin(t) * math.cos(p), cy + r * math.sin(t) * math.sin(p),
                  cz + r * math.cos(t))
    north = point(cx, cy, cz + r)
    south = point(cx, cy, cz - r)
    for ring in range(rings + 1):
        for s in range(segments + 1):
            emit("vt %.4f %.4f" % (s / segments, 1 - ring / rings))
    at = lambda ring, s: first + (ring - 1) * segments + (s % segments)
    uv = lambda ring, s: uv_first + ring * (segments + 1) + s
    uv_first = texcoords[0] + 1
    texcoords[0] += (rings + 1) * (segments + 1)
    for s in range(segments):
        emit("f %d/%d %d/%d %d/%d" % (north, uv(0, s), at(1, s), uv(1, s), at(1, s + 1),
                                      uv(1, s + 1)))
    for ring in range(1, rings - 1):
        for s in range(segments):
            emit("f %d/%d %d/%d %d/%d %d/%d" % (
                at(ring, s), uv(ring, s), at(ring + 1, s), uv(ring + 1, s),
                at(ring + 1, s + 1), uv(ring + 1, s + 1), at(ring, s + 1), uv(ring, s + 1)))
    for s in range(segments):
        emit("f %d/%d %d/%d %d/%d" % (south, uv(rings, s), at(rings - 1, s + 1),
                                      uv(rings - 1, s + 1), at(rings - 1, s), uv(rings - 1, s)))


texcoords = [0]

emit("# workshop.obj: a workbench with its tools, the sample mesh of autoparts.")
emit("# Made by samples/make-workshop.py.")
emit("mtllib workshop.mtl")
for n in ((0, 0, -1), (0, 0, 1), (0, -1, 0), (0, 1, 0), (-1, 0, 0), (1, 0, 0)):
    emit("vn %d %d %d" % (n[0], n[2], -n[1] + 0))
emit("")
emit("o Workbench")
emit("usemtl oak")
emit("g tabletop")
box(0, 0, 0.9, 2.0, 0.8, 0.96)
emit("# the legs have no names yet")
emit("g default")
for x, y in ((0.05, 0.05), (1.85, 0.05), (0.05, 0.65), (1.85, 0.65)):
    box(x, y, 0, x + 0.1, y + 0.1, 0.9)
emit("g drawer")
box(0.6, 0.02, 0.7, 1.4, 0.7, 0.88)
emit("g")
box(0.95, -0.02, 0.77, 1.05, 0.02, 0.81)  # the drawer's handle, loose

emit("")
emit("o Vise")
emit("usemtl steel")
emit("# named by an earlier run; these names are renumbered")
emit("g AutoPart00007")
box(0.1, 0.3, 0.96, 0.3, 0.5, 1.06)
box(0.3, 0.35, 0.96, 0.34, 0.45, 1.06)
emit("s off")

emit("")
emit("o Bolts")
emit("g default")
for i in range(12):
    cylinder(1.2 + 0.06 * (i % 6), 0.15 + 0.08 * (i // 6), 0.96, 1.02, 0.01, 8)

emit("")
emit("o Lamp")
emit("usemtl brass")
emit("s 1")
# The arm and the shade share the shade's bottom ring: one part, part named.
_, arm_top = cylinder(1.8, 0.6, 0.96, 1.4, 0.015, 10)
emit("g lamp shade")
shade_top = points + 1
for i in range(10):
    a = 2 * math.pi * i / 10
    point(1.8 + 0.12 * math.cos(a), 0.6 + 0.12 * math.sin(a), 1.55)
for i in range(10):
    j = (i + 1) % 10
    emit("f %d %d %d %d" % (arm_top + i, arm_top + j, shade_top + j, shade_top + i))

emit("")
emit("o TapeRoll")
emit("usemtl tape")
emit("g")
torus(0.6, 0.5, 1.0, 0.05, 0.02, 24, 10)

emit("")
emit("o Globe")
emit("usemtl paper")
emit("g globe")
sphere(0.9, 0.45, 1.1, 0.12, 12, 20)

emit("")
emit("o Cable")
emit("g")
cable = [point(1.8 + 0.05 * i, 0.75, 0.96 - 0.1 * i) for i in range(10)]
emit("l " + " ".join(str(c) for c in cable))
emit("# two loose screws on the floor, as points")
emit("p %d" % point(0.3, 1.2, 0))
emit("p %d" % point(0.5, 1.25, 0))
emit("# end of workshop.obj")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "workshop.obj"), "w", newline="\n") as f:
    f.write("\n".join(out) + "\n")
