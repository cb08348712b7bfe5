"""Plain references for the linear-space CIGAR engines: full-matrix
tracebacks with the engines' tie rules, and a re-scorer of CIGAR texts.

Sequences are anything indexable whose items compare by equality (bytes,
str, lists). A gap of k symbols scores gap_open + (k - 1) * gap_extend.
"""
import re

import numpy as np

_RUN = re.compile(r"(\d+)([=XID])")


def parse_cigar(cigar):
    """[(op, count), ...] of a CIGAR text; raises on anything malformed."""
    runs = [(op, int(n)) for n, op in _RUN.findall(cigar)]
    assert "".join(f"{n}{op}" for op, n in runs) == cigar, f"malformed CIGAR {cigar!r}"
    assert all(n > 0 for _, n in runs), f"empty run in {cigar!r}"
    assert all(a[0] != b[0] for a, b in zip(runs, runs[1:])), f"unmerged runs in {cigar!r}"
    return runs


def consumed(cigar):
    """(query symbols, target symbols) a CIGAR covers."""
    q = t = 0
    for op, n in parse_cigar(cigar):
        if op in "=XD":
            q += n
        if op in "=XI":
            t += n
    return q, t


def rescore(query, target, cigar, match, mismatch, gap_open, gap_extend=None, q_start=0, t_start=0,
            border=False):
    """Score of a CIGAR laid on the sequences from (q_start, t_start); returns
    (score, q_end, t_end). Checks that '=' and 'X' fit the symbols and that
    the alignment stays inside both sequences. `border`: a global alignment,
    whose leading gap runs along the first row or column as one gap."""
    if gap_extend is None:
        gap_extend = gap_open
    # A gap may reopen right after a gap of the same kind, so a run of k
    # symbols scores as the best split into gaps: one gap when extending is at
    # least as good as opening, k single gaps otherwise.
    step = max(gap_open, gap_extend)
    i, j, score = q_start, t_start, 0
    for k, (op, n) in enumerate(parse_cigar(cigar)):
        run_step = gap_extend if border and k == 0 else step
        if op in "=X":
            for _ in range(n):
                assert i < len(query) and j < len(target), "alignment runs past a sequence"
                same = query[i] == target[j]
                assert same == (op == "="), f"{op} at query {i}, target {j}"
                score += match if same else mismatch
                i += 1
                j += 1
        elif op == "D":
            assert i + n <= len(query), "deletion runs past the query"
            score += gap_open + (n - 1) * run_step
            i += n
        else:
            assert j + n <= len(target), "insertion runs past the target"
            score += gap_open + (n - 1) * run_step
            j += n
    return score, i, j


def _runs_text(ops_reversed):
    """CIGAR text of operations collected from the alignment's end."""
    text, ops = [], "".join(reversed(ops_reversed))
    k = 0
    while k < len(ops):
        e = k
        while e < len(ops) and ops[e] == ops[k]:
            e += 1
        text.append(f"{e - k}{ops[k]}")
        k = e
    return "".join(text)


def nw_linear_cigar(query, target, match, mismatch, gap):
    """Global linear-gap CIGAR from a full direction matrix: ties prefer
    diagonal, then up ('D'), then left ('I')."""
    m, n = len(query), len(target)
    prev = [j * gap for j in range(n + 1)]
    dirs = [[3] * (n + 1)]
    for i in range(1, m + 1):
        cur, row = [i * gap] + [0] * n, [2] + [0] * n
        for j in range(1, n + 1):
            h, d = prev[j - 1] + (match if query[i - 1] == target[j - 1] else mismatch), 1
            if prev[j] + gap > h:
                h, d = prev[j] + gap, 2
            if cur[j - 1] + gap > h:
                h, d = cur[j - 1] + gap, 3
            cur[j], row[j] = h, d
        dirs.append(row)
        prev = cur
    ops, i, j = [], m, n
    while i > 0 or j > 0:
        d = dirs[i][j] if i > 0 else 3
        if d == 1:
            ops.append("=" if query[i - 1] == target[j - 1] else "X")
            i, j = i - 1, j - 1
        elif d == 2:
            ops.append("D")
            i -= 1
        else:
            ops.append("I")
            j -= 1
    return _runs_text(ops)


def nw_linear_last_row(query, target, match, mismatch, gap):
    """[global linear-gap score of query against target[:k] for k = 0..n],
    for a gap score of 0 or less; rows as numpy vectors, the left candidates
    as H[j] = max over k <= j of (B[k] + (j - k) * gap)."""
    assert gap <= 0
    table = {}
    q = [table.setdefault(x, len(table)) for x in query]
    t = np.array([table.setdefault(x, len(table)) for x in target], dtype=np.int64)
    k = np.arange(len(t) + 1, dtype=np.int64)
    row = k * gap
    for i, symbol in enumerate(q, 1):
        b = np.concatenate(([i * gap], np.maximum(row[:-1] + np.where(t == symbol, match, mismatch), row[1:] + gap)))
        row = np.maximum.accumulate(b - k * gap) + k * gap
    return row.tolist()


def hirschberg_cigar(query, target, match, mismatch, gap):
    """Global linear-gap CIGAR of Hirschberg's recursion (gap 0 or less):
    split the query at its middle h, the target at the first k maximising
    F[k] + B[n - k], recurse; boxes of at most 4,096 cells, or of one query
    symbol, take the full direction matrix."""
    ops = []

    def solve(q, t):
        m, n = len(q), len(t)
        if m == 0 or n == 0:
            ops.append("I" * n + "D" * m)
            return
        if m * n <= 4096 or m == 1:
            ops.extend(op * count for op, count in parse_cigar(nw_linear_cigar(q, t, match, mismatch, gap)))
            return
        h = m // 2
        forward = nw_linear_last_row(q[:h], t, match, mismatch, gap)
        backward = nw_linear_last_row(q[h:][::-1], t[::-1], match, mismatch, gap)
        sums = [forward[k] + backward[n - k] for k in range(n + 1)]
        split = sums.index(max(sums))
        solve(q[:h], t[:split])
        solve(q[h:], t[split:])

    solve(query, target)
    return ops_to_cigar("".join(ops))


def sw_linear_best(query, target, match, mismatch, gap):
    """(best local score, query end, target end) for a gap score of 0 or
    less: the first strict maximum in row-major order, (0, 0, 0) when no cell
    is positive. Rows are numpy vectors; along a row the left candidates are
    H[j] = max over k <= j of (B[k] + (j - k) * gap), B being max(0, diagonal,
    up)."""
    assert gap <= 0
    table = {}
    q = [table.setdefault(x, len(table)) for x in query]
    t = np.array([table.setdefault(x, len(table)) for x in target], dtype=np.int64)
    n = len(t)
    k = np.arange(1, n + 1, dtype=np.int64)
    prev, best = np.zeros(n + 1, dtype=np.int64), (0, 0, 0)
    for i, symbol in enumerate(q, 1):
        b = np.maximum(np.maximum(prev[:-1] + np.where(t == symbol, match, mismatch), prev[1:] + gap), 0)
        h = np.maximum.accumulate(b - k * gap) + k * gap
        if n and h.max() > best[0]:
            j = int(h.argmax())
            best = (int(h[j]), i, j + 1)
        prev = np.concatenate(([0], h))
    return best


def trade_box(query, target, match, mismatch, gap):
    """(query symbols, target symbols) of the trade CIGAR's local box: from
    the best cell, the first cell of the global recurrence run backwards
    (fewest query symbols first, then fewest target symbols) whose score is
    the best local score; None when no cell is positive."""
    best, q_end, t_end = sw_linear_best(query, target, match, mismatch, gap)
    if best <= 0:
        return None
    table = {}
    q = [table.setdefault(x, len(table)) for x in query[:q_end][::-1]]
    t = np.array([table.setdefault(x, len(table)) for x in target[:t_end][::-1]], dtype=np.int64)
    k = np.arange(len(t) + 1, dtype=np.int64)
    row = k * gap
    for r, symbol in enumerate(q, 1):
        b = np.concatenate(([r * gap], np.maximum(row[:-1] + np.where(t == symbol, match, mismatch), row[1:] + gap)))
        row = np.maximum.accumulate(b - k * gap) + k * gap
        hits = np.flatnonzero(row[1:] == best)
        if hits.size:
            return r, int(hits[0]) + 1
    raise AssertionError("no cell of the reverse pass holds the best score")


def ops_to_cigar(ops):
    """CIGAR text of an operations string in alignment order."""
    return _runs_text(ops[::-1])


def affine_cigar(query, target, match, mismatch, gap_open, gap_extend=None, local=True):
    """Affine CIGAR from a full matrix of trace bytes (source of H in bits
    0-1; bit 2 when E extends the E above, bit 3 when F extends the F to the
    left, an equal extension winning over a new gap). H ties prefer diagonal,
    then E ('D'), then F ('I'); the local end cell is the first maximum in
    row-major order and a local H of 0 or less stops the walk."""
    if gap_extend is None:
        gap_extend = gap_open
    m, n = len(query), len(target)
    if local and (m == 0 or n == 0):
        return ""
    NEG = None

    def gap(k):
        return gap_open + (k - 1) * gap_extend

    h_prev = [0] + [0 if local else gap(j) for j in range(1, n + 1)]
    e_prev = [NEG] * (n + 1)
    trace = [[0] * (n + 1)]
    best = (0, 0, 0)
    for i in range(1, m + 1):
        h_cur, e_cur = [0 if local else gap(i)] + [0] * n, [NEG] * (n + 1)
        row = [0 if local else (6 if i > 1 else 2)] + [0] * n
        f = NEG
        for j in range(1, n + 1):
            byte = 0
            e = h_prev[j] + gap_open
            if e_prev[j] is not NEG and e_prev[j] + gap_extend >= e:
                e, byte = e_prev[j] + gap_extend, byte | 4
            left_open = h_cur[j - 1] + gap_open
            if f is not NEG and f + gap_extend >= left_open:
                f, byte = f + gap_extend, byte | 8
            else:
                f = left_open
            h, src = h_prev[j - 1] + (match if query[i - 1] == target[j - 1] else mismatch), 1
            if h < e:
                h, src = e, 2
            if h < f:
                h, src = f, 3
            if local and h <= 0:
                h, src = 0, 0
            h_cur[j], e_cur[j], row[j] = h, e, byte | src
            if local and h > best[0]:
                best = (h, i, j)
        trace.append(row)
        h_prev, e_prev = h_cur, e_cur
    if local:
        if best[0] <= 0:
            return ""
        i, j = best[1], best[2]
    else:
        i, j = m, n
    ops, state = [], "H"
    while i > 0 and j > 0:
        b = trace[i][j]
        if state == "H":
            src = b & 3
            if src == 0:
                break
            if src == 1:
                ops.append("=" if query[i - 1] == target[j - 1] else "X")
                i, j = i - 1, j - 1
            else:
                state = "E" if src == 2 else "F"
        elif state == "E":
            ops.append("D")
            i -= 1
            state = "E" if b & 4 else "H"
        else:
            ops.append("I")
            j -= 1
            state = "F" if b & 8 else "H"
    if not local:
        ops.extend("I" * j)
        ops.extend("D" * i)
    return _runs_text(ops)
