"""The linear-gap local and global scores as two plain rows of the textbook
recurrence, for any sign of the scores. Symbols are compared by Python
equality (bytes by value, str by code point, sequences by their items)."""


def sw_rowdp(query, target, match, mismatch, gap):
    """max over cells of H(i, j) = max(0, H(i-1, j) + gap, H(i-1, j-1) + s,
    H(i, j-1) + gap) with a zero border."""
    query, target = list(query), list(target)
    prev = [0] * (len(target) + 1)
    best = 0
    for a in query:
        cur = [0] * (len(target) + 1)
        for j, b in enumerate(target, 1):
            cur[j] = max(0, prev[j] + gap, prev[j - 1] + (match if a == b else mismatch), cur[j - 1] + gap)
            best = max(best, cur[j])
        prev = cur
    return best


def nw_rowdp(query, target, match, mismatch, gap):
    """H(len_q, len_t) with H(i, 0) = i x gap and H(0, j) = j x gap."""
    query, target = list(query), list(target)
    prev = [j * gap for j in range(len(target) + 1)]
    for i, a in enumerate(query, 1):
        cur = [i * gap] + [0] * len(target)
        for j, b in enumerate(target, 1):
            cur[j] = max(prev[j] + gap, prev[j - 1] + (match if a == b else mismatch), cur[j - 1] + gap)
        prev = cur
    return prev[-1]
