"""Substitution-matrix references: the Gotoh recurrences over alphabet indices
with a stride x stride matrix of signed bytes, plain Python integers, and a
re-scoring of an operations string.

A gap of k symbols scores gap_open + (k - 1) * gap_extend (linear gaps: open ==
extend). Local alignments may start with a gap at the border, where it pays
gap_open like anywhere else.
"""
NEG = -(1 << 200)  # minus infinity: far below any sum of real scores


def entry(matrix, stride, a, b):
    """Score of query index a against target index b, the byte read as signed."""
    v = matrix[a * stride + b]
    return v - 256 if v > 127 else v


def score(query, target, matrix, stride, gap_open, gap_extend=None, local=True):
    """Best local (never negative) or global alignment score."""
    if gap_extend is None:
        gap_extend = gap_open
    n, m = len(query), len(target)
    if local:
        h_prev = [0] * (m + 1)
    else:
        h_prev = [0] + [gap_open + (j - 1) * gap_extend for j in range(1, m + 1)]
    d_prev = [NEG] * (m + 1)
    best = 0
    for i in range(1, n + 1):
        h = [0 if local else gap_open + (i - 1) * gap_extend]
        d = [h[0] if not local else NEG]
        ins = NEG
        for j in range(1, m + 1):
            dv = max(h_prev[j] + gap_open, d_prev[j] + gap_extend)
            ins = max(h[j - 1] + gap_open, ins + gap_extend)
            v = max(dv, ins, h_prev[j - 1] + entry(matrix, stride, query[i - 1], target[j - 1]))
            if local:
                v = max(v, 0)
                best = max(best, v)
            h.append(v)
            d.append(dv)
        h_prev, d_prev = h, d
    return best if local else h_prev[m]


def path_score(path, query, target, matrix, stride, gap_open, gap_extend=None, local=True):
    """Best score of an AlignmentPath's operations over its coordinates, and
    checks that they consume exactly the reported ranges and that '=' and 'X'
    follow index equality. A run of k gap operations may be one gap or several
    reopened ones, so it scores gap_open + (k - 1) * max(gap_open, gap_extend);
    only the run that starts a global alignment lies along the border, where
    the gap cannot be reopened (gap_open + (k - 1) * gap_extend)."""
    if gap_extend is None:
        gap_extend = gap_open
    step = max(gap_open, gap_extend)
    i, j = path.query_start, path.target_start
    total, prev, leading = 0, None, not local
    for op in path.operations:
        if op in "=X":
            assert (op == "=") == (query[i] == target[j])
            total += entry(matrix, stride, query[i], target[j])
            i, j = i + 1, j + 1
            leading = False
        else:
            assert op in "DI"
            if prev != op:
                total += gap_open
                leading = leading and prev is None
            else:
                total += gap_extend if leading else step
            if op == "D":
                i += 1
            else:
                j += 1
        prev = op
    assert (i, j) == (path.query_end, path.target_end)
    return total


def random_matrix(rng, stride, low=-128, high=127):
    """stride x stride signed entries in [low, high], as bytes."""
    return bytes(rng.randint(low, high) & 0xFF for _ in range(stride * stride))


def random_indices(rng, length, stride, related=None):
    """Indices below stride; with `related`, a mutated copy of it."""
    if related is None or not related:
        return bytes(rng.randrange(stride) for _ in range(length))
    out = bytearray(related)
    for _ in range(max(1, len(out) // 4)):
        k = rng.randrange(len(out))
        roll = rng.random()
        if roll < 0.4:
            out[k] = rng.randrange(stride)
        elif roll < 0.7:
            del out[k]
        else:
            out.insert(k, rng.randrange(stride))
        if not out:
            break
    return bytes(out)


def score_bound(query_length, target_length, matrix, gap_open, gap_extend=None):
    """(lengths) x max(largest |entry|, |gap_open|, |gap_extend|)."""
    if gap_extend is None:
        gap_extend = gap_open
    magnitude = max((abs(v - 256 if v > 127 else v) for v in matrix), default=0)
    return (query_length + target_length) * max(magnitude, abs(gap_open), abs(gap_extend))


def lane_width(bound):
    for width in (8, 16, 32, 64):
        if bound < (1 << (width - 1)):
            return width
    return None

