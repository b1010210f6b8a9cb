#!/usr/bin/env python3
"""Connected parts of the bench's meshes with scipy, what a user would reach for.

    build/default/bench/autoparts-bench --write-meshes DIR
    python3 bench/scipy_components.py DIR

Reads every DIR/*.bin that autoparts-bench wrote (its binary form is told in
bench/MeshFiles.h), and times what a user holding the mesh's polygon arrays
would run: build the sparse polygon-point incidence matrix (polygons and points
as the nodes of one graph, an edge from each polygon to each of its points)
and call scipy.sparse.csgraph.connected_components on it, undirected. Reading
the file is not timed. Prints one Markdown table; with DIR/times.tsv from the
same bench run it also gives the activation's time and the ratio.

Needs Debian's python3-scipy (and python3-numpy), run with /usr/bin/python3.
"""
import glob
import os
import sys
import time

import numpy as np
from scipy.sparse import csr_matrix
from scipy.sparse.csgraph import connected_components

REPEATS = 5


def read_mesh(path):
    with open(path, "rb") as f:
        if f.read(8) != b"APMESH1\n":
            raise ValueError(f"{path}: not a mesh written by autoparts-bench")
        polygons, points, positions = np.fromfile(f, dtype="<u8", count=3)
        starts = np.fromfile(f, dtype="<u8", count=int(polygons) + 1)
        indices = np.fromfile(f, dtype="<u4", count=int(positions))
    if len(indices) != positions:
        raise ValueError(f"{path}: ends early")
    # What a user would hold: int32 arrays, as scipy's sparse formats keep them.
    return int(polygons), int(points), starts.astype(np.int32), indices.astype(np.int32)


def parts(polygons, points, starts, indices):
    """The timed work: incidence matrix, then connected components."""
    nodes = polygons + points
    # Rows 0..polygons-1 are the polygons; each lists its points, shifted past them.
    indptr = np.concatenate([starts, np.full(points, starts[-1], dtype=np.int32)])
    data = np.ones(len(indices), dtype=np.int8)
    graph = csr_matrix((data, indices + polygons, indptr), shape=(nodes, nodes))
    _, labels = connected_components(graph, directed=False)
    return labels[:polygons]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = sys.argv[1]
    files = sorted(glob.glob(os.path.join(folder, "*.bin")))
    if not files:
        print(f"{folder}: no .bin meshes (run autoparts-bench --write-meshes {folder})",
              file=sys.stderr)
        return 2
    bench = {}
    times_file = os.path.join(folder, "times.tsv")
    if os.path.exists(times_file):
        with open(times_file) as f:
            next(f)
            for line in f:
                case, _, _, activation, union_find = line.rstrip("\n").split("\t")
                bench[case.replace("/", "_")] = (float(activation), float(union_find))

    print(f"scipy connected_components (median of {REPEATS}; ms)\n")
    print("| case | polygons | positions | parts | scipy | activation | activation / scipy |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for path in files:
        case = os.path.basename(path)[:-4]
        polygons, points, starts, indices = read_mesh(path)
        times = []
        labels = None
        for _ in range(REPEATS):
            start = time.perf_counter()
            labels = parts(polygons, points, starts, indices)
            times.append(time.perf_counter() - start)
        scipy_ms = sorted(times)[REPEATS // 2] * 1e3
        count = len(np.unique(labels)) if polygons else 0
        activation = bench.get(case, (float("nan"), 0))[0]
        print(f"| {case.replace('_', '/')} | {polygons} | {len(indices)} | {count} | "
              f"{scipy_ms:.1f} | {activation:.1f} | {activation / scipy_ms:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
