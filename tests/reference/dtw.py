"""Plain dynamic time warping: the full cumulative-cost matrix, cell by cell.

Sakoe-Chiba band of radius `window` (None = unconstrained), never widened to
the length difference; each cell adds the local cost to the least of its three
predecessors; no normalisation. float32 data is summed in float32, int16 in
exact Python integers.
"""
import math

import numpy as np


def default_distance(dtype):
    return "l1" if np.dtype(dtype) == np.int16 else "l2_squared"


def resolve_window(window, len_q, len_t):
    """The radius a `window` argument gives for two lengths (None = no band)."""
    if window is None:
        return None
    if isinstance(window, float):
        return math.ceil(float(max(len_q, len_t)) * window)
    return int(window)


def dtw(query, target, window=None, distance=None):
    query = np.asarray(query).ravel()
    target = np.asarray(target).ravel()
    distance = distance or default_distance(query.dtype)
    n, m = len(query), len(target)
    if n == 0 or m == 0:
        return math.inf
    band = max(n, m) if window is None else min(window, max(n, m))

    if query.dtype == np.int16:
        q, t = [int(x) for x in query], [int(x) for x in target]
        inf = math.inf
    else:
        # numpy scalars keep float32 arithmetic in float32
        q, t = list(query), list(target)
        inf = query.dtype.type(np.inf)

    def cost(a, b):
        d = a - b
        return abs(d) if distance == "l1" else d * d

    D = [[inf] * (m + 1) for _ in range(n + 1)]
    D[0][0] = 0 if query.dtype == np.int16 else query.dtype.type(0)
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            if abs(i - j) > band:
                continue
            best = min(D[i - 1][j], D[i - 1][j - 1], D[i][j - 1])
            if best != inf:
                D[i][j] = best + cost(q[i - 1], t[j - 1])
    return float(D[n][m])
