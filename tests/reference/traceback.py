"""Plain traceback references: full dynamic-programming matrices with one
source per cell, walked back from the end cell.

Tie rules: a cell's source prefers the diagonal, then the vertical gap ('D'),
then the horizontal gap ('I'), a later candidate winning only when strictly
greater. The local end cell is the first cell (query index outer, target
index inner) holding the best score. Symbols compare as in reference.align.
"""
from reference.align import symbols

FNV_PRIME = 0x100000001B3
MASK = (1 << 64) - 1


def linear_path(query, target, match=2, mismatch=-1, gap=-1, local=True):
    """(score, query_start, query_end, target_start, target_end, operations)
    of the full-matrix linear traceback."""
    q, t = symbols(query), symbols(target)
    n, m = len(q), len(t)
    h = [[0] * (m + 1) for _ in range(n + 1)]
    d = [["stop"] * (m + 1) for _ in range(n + 1)]
    if not local:
        for c in range(1, m + 1):
            h[0][c], d[0][c] = c * gap, "left"
        for r in range(1, n + 1):
            h[r][0], d[r][0] = r * gap, "up"
    best, end = 0, (0, 0)
    for r in range(1, n + 1):
        for c in range(1, m + 1):
            val, src = h[r - 1][c - 1] + (match if q[r - 1] == t[c - 1] else mismatch), "diag"
            if h[r - 1][c] + gap > val:
                val, src = h[r - 1][c] + gap, "up"
            if h[r][c - 1] + gap > val:
                val, src = h[r][c - 1] + gap, "left"
            if local and val <= 0:
                val, src = 0, "stop"
            h[r][c], d[r][c] = val, src
            if local and val > best:
                best, end = val, (r, c)
    if not local:
        best, end = h[n][m], (n, m)
    r, c = end
    ops = []
    while (r, c) != (0, 0) and d[r][c] != "stop":
        src = d[r][c]
        if src == "diag":
            r, c = r - 1, c - 1
            ops.append("=" if q[r] == t[c] else "X")
        elif src == "up":
            r -= 1
            ops.append("D")
        else:
            c -= 1
            ops.append("I")
    return best, r, end[0], c, end[1], "".join(reversed(ops))


def rescore(query, target, query_start, target_start, ops, match, mismatch, gap_open, gap_extend):
    """Score of an operations string placed at the given starts; checks that
    '=' and 'X' columns really hold equal and different symbols."""
    q, t = symbols(query), symbols(target)
    i, j, score, prev = query_start, target_start, 0, None
    for op in ops:
        if op in "=X":
            assert (q[i] == t[j]) == (op == "="), (op, i, j)
            score += match if op == "=" else mismatch
            i, j = i + 1, j + 1
        elif op == "D":
            score += gap_extend if prev == "D" else gap_open
            i += 1
        else:
            score += gap_extend if prev == "I" else gap_open
            j += 1
        prev = op
    return score, i, j


def cigar_of(ops):
    out, k = [], 0
    while k < len(ops):
        n = k
        while n < len(ops) and ops[n] == ops[k]:
            n += 1
        out.append(f"{n - k}{ops[k]}")
        k = n
    return "".join(out)


def cigar_digest(text):
    h = 0x14650FB0739D0383
    data = text.encode()
    for b in data:
        h = ((h ^ b) * FNV_PRIME) & MASK
    return ((h ^ len(data)) * FNV_PRIME) & MASK
