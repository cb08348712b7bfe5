"""Plain traceback references: full dynamic-programming matrices with one
source per cell, walked back from the end cell.

Tie rules: a cell's source prefers the diagonal, then the vertical gap ('D'),
then the horizontal gap ('I'), a later candidate winning only when strictly
greater. The local end cell is the first cell (query index outer, target
index inner) holding the best score. Symbols compare as in reference.align.
"""
import re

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


def rescore(query, target, query_start, target_start, ops, match, mismatch, gap_open, gap_extend, local=True):
    """Score of an operations string placed at the given starts; checks that
    '=' and 'X' columns really hold equal and different symbols. A gap run
    pays gap_open for its first symbol and the better of gap_extend and a
    fresh gap_open for each further one, as the recurrences do (a gap may
    reopen right after a gap of the same kind). A global alignment's leading
    run lies on the matrix border, which holds one gap."""
    step = max(gap_open, gap_extend)
    lead = 0 if local or not ops else len(ops) - len(ops.lstrip(ops[0])) if ops[0] in "ID" else 0
    q, t = symbols(query), symbols(target)
    i, j, score, prev = query_start, target_start, 0, None
    for k, op in enumerate(ops):
        if op in "=X":
            assert (q[i] == t[j]) == (op == "="), (op, i, j)
            score += match if op == "=" else mismatch
            i, j = i + 1, j + 1
        elif op == "D":
            score += (gap_extend if k < lead else step) if prev == "D" else gap_open
            i += 1
        else:
            score += (gap_extend if k < lead else step) if prev == "I" else gap_open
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


def operations_of(cigar):
    """The operation string a CIGAR text run-length encodes (cigar_of's inverse)."""
    return "".join(int(n) * op for n, op in re.findall(r"(\d+)(\D)", cigar))


def cigar_digest(text):
    h = 0x14650FB0739D0383
    data = text.encode()
    for b in data:
        h = ((h ^ b) * FNV_PRIME) & MASK
    return ((h ^ len(data)) * FNV_PRIME) & MASK


NEG_INF = float("-inf")


def band_half_width(len_q, len_t):
    """Half-width of the affine band, or None when it would cover the matrix."""
    longest = max(len_q, len_t)
    base = 32 if longest < 512 else min(longest >> 4, 128)
    half = base + abs(len_q - len_t)
    return half if half < longest else None


def affine_trace(query, target, match, mismatch, gap_open, gap_extend, local, half=None):
    """Gotoh traceback over one source byte per cell. Ties: diagonal, then the
    vertical gap, then the horizontal gap; a gap extension wins over an
    opening of equal score. With `half`, only cells with |i - j| <= half exist
    (the others read as minus infinity) and None stands for a walk that would
    leave the band. Returns (score, qs, qe, ts, te, ops)."""
    q, t = symbols(query), symbols(target)
    n, m = len(q), len(t)

    def inside(i, j):
        return half is None or abs(i - j) <= half

    def gap(k):
        return gap_open + (k - 1) * gap_extend

    H = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    F = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    trace = {}
    for j in range(m + 1):
        if inside(0, j):
            H[0][j] = 0 if (local or j == 0) else gap(j)
            trace[0, j] = 0 if (local or j == 0) else (3 if j == 1 else 11)
    for i in range(1, n + 1):
        if inside(i, 0):
            H[i][0] = 0 if local else gap(i)
            if not local:
                F[i][0] = H[i][0]
            trace[i, 0] = 0 if local else (2 if i == 1 else 6)
    best, end = 0, (0, 0)
    for i in range(1, n + 1):
        e = NEG_INF
        for j in range(1, m + 1):
            if not inside(i, j):
                continue
            f_ext, f_open = F[i - 1][j] + gap_extend, H[i - 1][j] + gap_open
            f_bit = f_ext >= f_open
            F[i][j] = f_ext if f_bit else f_open
            e_ext, e_open = e + gap_extend, H[i][j - 1] + gap_open
            e_bit = e_ext >= e_open
            e = e_ext if e_bit else e_open
            h, src = H[i - 1][j - 1] + (match if q[i - 1] == t[j - 1] else mismatch), 1
            if F[i][j] > h:
                h, src = F[i][j], 2
            if e > h:
                h, src = e, 3
            if local and h <= 0:
                h, src = 0, 0
            H[i][j] = h
            trace[i, j] = src | 4 * f_bit | 8 * e_bit
            if local and h > best:
                best, end = h, (i, j)
    if not local:
        best, end = H[n][m], (n, m)
    r, c = end
    ops = []
    while True:
        if half is not None and not inside(r, c):
            return None
        src = trace[r, c] & 3
        if src == 0:
            break
        move = 3 if r == 0 else 2 if c == 0 else src
        if move == 1:
            r, c = r - 1, c - 1
            ops.append("=" if q[r] == t[c] else "X")
        elif move == 2:
            while True:
                if half is not None and not inside(r, c):
                    return None
                b = trace[r, c]
                ops.append("D")
                r -= 1
                if r == 0 or not b & 4:
                    break
        else:
            while True:
                if half is not None and not inside(r, c):
                    return None
                b = trace[r, c]
                ops.append("I")
                c -= 1
                if c == 0 or not b & 8:
                    break
    return best, r, end[0], c, end[1], "".join(reversed(ops))


def affine_dispatch(query, target, match, mismatch, gap_open, gap_extend, local, known=None):
    """The banded traceback when it reaches the optimal score, else the full
    matrix; a local known score of 0 or less is the empty alignment."""
    full = affine_trace(query, target, match, mismatch, gap_open, gap_extend, local)
    if known is None:
        known = full[0]
    if local and known <= 0:
        return 0, 0, 0, 0, 0, ""
    half = band_half_width(len(symbols(query)), len(symbols(target)))
    if half is not None:
        banded = affine_trace(query, target, match, mismatch, gap_open, gap_extend, local, half)
        if banded is not None and banded[0] == known:
            return banded
    return full
