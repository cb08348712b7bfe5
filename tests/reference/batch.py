"""Plain references for the batch edit functions: full-matrix distances,
Jaro by its definition, the length-only score bound and the top-k heap."""


def levenshtein(a, b):
    a, b = list(a), list(b)
    prev = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        cur = [i] + [0] * len(b)
        for j in range(1, len(b) + 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1]))
        prev = cur
    return prev[len(b)]


def osa(a, b):
    a, b = list(a), list(b)
    d = [[0] * (len(b) + 1) for _ in range(len(a) + 1)]
    for i in range(len(a) + 1):
        d[i][0] = i
    for j in range(len(b) + 1):
        d[0][j] = j
    for i in range(1, len(a) + 1):
        for j in range(1, len(b) + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
            if i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[len(a)][len(b)]


def lcs(a, b):
    a, b = list(a), list(b)
    prev = [0] * (len(b) + 1)
    for i in range(1, len(a) + 1):
        cur = [0] * (len(b) + 1)
        for j in range(1, len(b) + 1):
            cur[j] = prev[j - 1] + 1 if a[i - 1] == b[j - 1] else max(prev[j], cur[j - 1])
        prev = cur
    return prev[len(b)]


def indel(a, b):
    return len(a) + len(b) - 2 * lcs(a, b)


def clamp(d, cutoff):
    """A distance above a cutoff (0 or more) is reported as cutoff + 1."""
    return cutoff + 1 if cutoff is not None and cutoff >= 0 and d > cutoff else d


def normalized(d, la, lb):
    """1 - d / max(la, lb): 1.0 when both are empty, 0.0 once d reaches max."""
    big = max(la, lb)
    if big == 0:
        return 1.0
    q = d / big
    return 0.0 if q >= 1.0 else 1.0 - q


def jaro(a, b):
    a, b = list(a), list(b)
    if not a and not b:
        return 1.0
    if not a or not b:
        return 0.0
    big = max(len(a), len(b))
    window = big // 2 - 1 if big >= 2 else 0
    a_flag = [False] * len(a)
    b_flag = [False] * len(b)
    m = 0
    for i, x in enumerate(a):
        for k in range(max(0, i - window), min(len(b), i + window + 1)):
            if not b_flag[k] and b[k] == x:
                a_flag[i] = b_flag[k] = True
                m += 1
                break
    if m == 0:
        return 0.0
    matched_a = [x for x, f in zip(a, a_flag) if f]
    matched_b = [x for x, f in zip(b, b_flag) if f]
    t = sum(x != y for x, y in zip(matched_a, matched_b)) // 2
    return ((m / len(a) + m / len(b)) + (m - t) / m) / 3.0


def common_prefix(a, b, cap):
    n = 0
    for x, y in zip(a, b):
        if n >= cap or x != y:
            break
        n += 1
    return n


def jaro_winkler(a, b, prefix_weight=0.1, prefix_threshold=0.7, prefix_cap=4):
    j = jaro(a, b)
    if prefix_threshold > j:
        return j
    return (common_prefix(list(a), list(b), prefix_cap) * prefix_weight) * (1 - j) + j


def best_possible(scorer, a, b, prefix_cap=4, prefix_weight=0.1):
    """Best normalised score two lengths allow."""
    m, big = min(a, b), max(a, b)
    if scorer in (1, 3, 11):
        return 1.0 if big == 0 else m / big
    if scorer == 5:
        return 1.0 if a == b else 0.0
    if scorer in (6, 7):
        if big == 0:
            j = 1.0
        elif m == 0:
            j = 0.0
        else:
            j = (m / big + 2) / 3
        return j if scorer == 6 else j + min(prefix_cap, m) * prefix_weight * (1 - j)
    if scorer == 9:
        return 1.0 if big == 0 else 2 * m / (a + b)
    return 1.0


def _adjust(h, hole, length, value, comp):
    top = hole
    while hole < (length - 1) // 2:
        child = 2 * hole + 2
        if comp(h[child], h[child - 1]):
            child -= 1
        h[hole] = h[child]
        hole = child
    if length % 2 == 0 and hole == (length - 2) // 2:
        h[hole] = h[2 * hole + 1]
        hole = 2 * hole + 1
    while hole > top and comp(h[(hole - 1) // 2], value):
        h[hole] = h[(hole - 1) // 2]
        hole = (hole - 1) // 2
    h[hole] = value


def top_k(items, scores, k, higher_is_better):
    """(item, score, index) of the k best, in the array order of the
    implicit binary heap that keeps the worst kept score at its root."""
    n = len(scores)
    if min(k, n) == 0:
        return []
    if k >= n:
        return [(items[i], scores[i], i) for i in range(n)]
    if higher_is_better:
        def comp(x, y):
            return x[0] > y[0]
    else:
        def comp(x, y):
            return x[0] < y[0]
    h = [(scores[i], i) for i in range(k)]
    for p in range((k - 2) // 2, -1, -1):
        _adjust(h, p, k, h[p], comp)
    for i in range(k, n):
        s = scores[i]
        if (s > h[0][0]) if higher_is_better else (s < h[0][0]):
            last = h[k - 1]
            h[k - 1] = h[0]
            _adjust(h, 0, k - 1, last, comp)  # pop-heap
            h[k - 1] = (s, i)
            hole, value = k - 1, h[k - 1]  # push-heap
            while hole > 0 and comp(h[(hole - 1) // 2], value):
                h[hole] = h[(hole - 1) // 2]
                hole = (hole - 1) // 2
            h[hole] = value
    return [(items[i], s, i) for s, i in h]
