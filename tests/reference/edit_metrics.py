"""Plain full-matrix references for the edit metrics and the top-k heap order.

Inputs are any Python sequences (bytes, str, tuples, lists); symbols compare
by equality. Nothing here is fast; everything is meant to be obviously right.
"""


def osa(q, t):
    """Restricted Damerau-Levenshtein: no substring is edited twice."""
    n, m = len(q), len(t)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            cost = 0 if q[i - 1] == t[j - 1] else 1
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost)
            if i > 1 and j > 1 and q[i - 1] == t[j - 2] and q[i - 2] == t[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[n][m]


def true_damerau_levenshtein(q, t):
    """Unrestricted Damerau-Levenshtein (Lowrance-Wagner with adjacent transpositions)."""
    n, m = len(q), len(t)
    inf = n + m
    d = [[inf] * (m + 2) for _ in range(n + 2)]
    for i in range(n + 1):
        d[i + 1][1] = i
    for j in range(m + 1):
        d[1][j + 1] = j
    last_row = {}
    for i in range(1, n + 1):
        last_col = 0
        for j in range(1, m + 1):
            k = last_row.get(t[j - 1], 0)
            l = last_col
            if q[i - 1] == t[j - 1]:
                cost = 0
                last_col = j
            else:
                cost = 1
            d[i + 1][j + 1] = min(
                d[i][j] + cost,
                d[i + 1][j] + 1,
                d[i][j + 1] + 1,
                d[k][l] + (i - k - 1) + 1 + (j - l - 1),
            )
        last_row[q[i - 1]] = i
    return d[n + 1][m + 1]


def lcs(q, t):
    n, m = len(q), len(t)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            if q[i - 1] == t[j - 1]:
                d[i][j] = d[i - 1][j - 1] + 1
            else:
                d[i][j] = max(d[i - 1][j], d[i][j - 1])
    return d[n][m]


def indel(q, t):
    return len(q) + len(t) - 2 * lcs(q, t)


def hamming(q, t):
    assert len(q) == len(t)
    return sum(1 for a, b in zip(q, t) if a != b)


def normalized_by_max(d, a, b):
    m = max(a, b)
    if m == 0:
        return 1.0
    x = d / m
    return 0.0 if x >= 1.0 else 1.0 - x


def indel_normalized(d, a, b):
    return 1.0 if a + b == 0 else 1.0 - d / (a + b)


def hamming_normalized(d, n):
    return 1.0 if n == 0 else 1.0 - d / n


def jaro(a, b):
    """Each query position takes the first free equal target position within
    the window; transpositions are half the out-of-order matched pairs."""
    if not a and not b:
        return 1.0
    if not a or not b:
        return 0.0
    longest = max(len(a), len(b))
    window = 0 if longest <= 3 else longest // 2 - 1
    a_flags = [False] * len(a)
    b_flags = [False] * len(b)
    m = 0
    for i, symbol in enumerate(a):
        for k in range(max(0, i - window), min(len(b) - 1, i + window) + 1):
            if not b_flags[k] and b[k] == symbol:
                a_flags[i] = b_flags[k] = True
                m += 1
                break
    if m == 0:
        return 0.0
    a_matched = [s for s, f in zip(a, a_flags) if f]
    b_matched = [s for s, f in zip(b, b_flags) if f]
    t = sum(1 for x, y in zip(a_matched, b_matched) if x != y) // 2
    return ((m / len(a) + m / len(b)) + (m - t) / m) / 3.0


def common_prefix(a, b, cap):
    n = 0
    while n < min(cap, len(a), len(b)) and a[n] == b[n]:
        n += 1
    return n


def jaro_winkler(a, b, prefix_weight=0.1, prefix_threshold=0.7, prefix_cap=4):
    j = jaro(a, b)
    if prefix_threshold > j:
        return j
    return ((common_prefix(a, b, prefix_cap) * prefix_weight) * (1 - j)) + j


# Top-k: the implicit binary heap, operation for operation.

def _adjust(h, hole, length, value, comp):
    top = hole
    child = hole
    while child < int((length - 1) / 2):
        child = 2 * (child + 1)
        if comp(h[child], h[child - 1]):
            child -= 1
        h[hole] = h[child]
        hole = child
    if length % 2 == 0 and child == int((length - 2) / 2):
        child = 2 * (child + 1)
        h[hole] = h[child - 1]
        hole = child - 1
    _sift_up(h, hole, top, value, comp)


def _sift_up(h, hole, top, value, comp):
    parent = (hole - 1) // 2
    while hole > top and comp(h[parent], value):
        h[hole] = h[parent]
        hole = parent
        parent = (hole - 1) // 2
    h[hole] = value


def top_k(targets, scores, k, higher_is_better):
    """(target, score, index) tuples in the selection's heap-array order."""
    n = len(scores)
    kk = min(k, n)
    if kk == 0:
        return []
    if k >= n:
        return [(targets[i], scores[i], i) for i in range(n)]
    if higher_is_better:
        def comp(x, y): return x[0] > y[0]
    else:
        def comp(x, y): return x[0] < y[0]
    h = [(scores[i], i) for i in range(kk)]
    if kk >= 2:
        for p in range((kk - 2) // 2, -1, -1):
            _adjust(h, p, kk, h[p], comp)
    for i in range(kk, n):
        if not comp((scores[i], i), h[0]):
            continue
        value = h[kk - 1]
        h[kk - 1] = h[0]
        _adjust(h, 0, kk - 1, value, comp)
        h[kk - 1] = (scores[i], i)
        _sift_up(h, kk - 1, 0, h[kk - 1], comp)
    return [(targets[i], s, i) for s, i in h]
