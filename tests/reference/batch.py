"""Plain references for the batch edit functions: the full-matrix
Levenshtein distance, cutoff clamping, normalisation and the length-only
score bound; the other metrics and the top-k heap come from edit_metrics."""
from reference.edit_metrics import indel, jaro, jaro_winkler, lcs, osa, top_k  # noqa: F401
from reference.edit_metrics import normalized_by_max as normalized  # noqa: F401


def levenshtein(a, b):
    a, b = list(a), list(b)
    prev = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        cur = [i] + [0] * len(b)
        for j in range(1, len(b) + 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1]))
        prev = cur
    return prev[len(b)]


def clamp(d, cutoff):
    """A distance above a cutoff (0 or more) is reported as cutoff + 1."""
    return cutoff + 1 if cutoff is not None and cutoff >= 0 and d > cutoff else d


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
