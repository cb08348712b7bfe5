"""OSA, true Damerau-Levenshtein, Indel, Hamming, Jaro and Jaro-Winkler, their
batch forms and the top-k selection, checked against plain references."""
import itertools
import random
from collections import deque

import numpy as np
import pytest

from reference import edit_metrics as ref

TDL_MESSAGE = "targets must be a sequence of target sequences"
SINGLE_TEXT = "targets must be an iterable of target sequences, not a single str/bytes"


# ---------------------------------------------------------------------------
# The references themselves


def _edit_graph_distances(source, alphabet, max_length):
    """Breadth-first search over single edits (insert, delete, substitute,
    swap two adjacent symbols): the unrestricted Damerau-Levenshtein metric."""
    dist = {source: 0}
    queue = deque([source])
    while queue:
        s = queue.popleft()
        d = dist[s]
        nxt = set()
        for i in range(len(s) + 1):
            if len(s) < max_length:
                for c in alphabet:
                    nxt.add(s[:i] + c + s[i:])
            if i < len(s):
                nxt.add(s[:i] + s[i + 1:])
                for c in alphabet:
                    nxt.add(s[:i] + c + s[i + 1:])
            if i + 1 < len(s):
                nxt.add(s[:i] + s[i + 1] + s[i] + s[i + 2:])
        for n in nxt:
            if n not in dist:
                dist[n] = d + 1
                queue.append(n)
    return dist


def test_true_damerau_reference_is_the_edit_graph_metric():
    words = ["".join(p) for n in range(5) for p in itertools.product("abc", repeat=n)]
    for q in words:
        graph = _edit_graph_distances(q, "abc", 5)
        for t in words:
            assert ref.true_damerau_levenshtein(q, t) == graph[t], (q, t)
            assert ref.osa(q, t) >= graph[t]


# ---------------------------------------------------------------------------
# Random inputs of every kind

ASCII = "abcd"
LATIN1 = "ab\u00e9\u00ff"
UCS2 = "ab\u0101\u20ac"
UCS4 = "ab\u0101\U0001f600"


def _text(rng, alphabet, n):
    return "".join(rng.choice(alphabet) for _ in range(n))


def _pair(rng, kind, n, m):
    """Two inputs of one kind plus their symbol sequences for the reference."""
    if kind == "bytes":
        q, t = _text(rng, ASCII, n).encode(), _text(rng, ASCII, m).encode()
        return q, t, q, t
    if kind == "bytes-str":
        q, t = _text(rng, LATIN1, n).encode("latin-1"), _text(rng, LATIN1, m)
        return q, t, q.decode("latin-1"), t
    if kind == "latin1":
        q, t = _text(rng, LATIN1, n), _text(rng, LATIN1, m)
        return q, t, q, t
    if kind == "ucs2":
        q, t = _text(rng, UCS2, n) + "\u0101", _text(rng, UCS2, m)
        return q, t, q, t
    if kind == "ucs2-ascii":
        q, t = _text(rng, ASCII, n), _text(rng, UCS2, m) + "\u20ac"
        return q, t, q, t
    if kind == "ucs4":
        q, t = _text(rng, UCS4, n), _text(rng, UCS4, m) + "\U0001f600"
        return q, t, q, t
    if kind == "tuple":
        # 1, 1.0 and True are one symbol.
        pool = [1, 1.0, True, 2, "x", None, (3,)]
        q = tuple(rng.choice(pool) for _ in range(n))
        t = tuple(rng.choice(pool) for _ in range(m))
        canon = lambda s: tuple(1 if x == 1 else x for x in s)  # noqa: E731
        return q, list(t), canon(q), canon(t)
    if kind == "str-list":
        q, t = _text(rng, ASCII, n), list(_text(rng, ASCII, m))
        return q, t, q, t
    raise AssertionError(kind)


KINDS = ["bytes", "bytes-str", "latin1", "ucs2", "ucs2-ascii", "ucs4", "tuple", "str-list"]
# Lengths on both sides of the one-word limit (64) and of the 8-bit token
# width (lengths summing to 127 / 128).
LENGTHS = [(0, 0), (0, 3), (3, 0), (1, 1), (5, 7), (20, 13), (63, 64), (64, 63), (64, 64), (65, 64), (64, 65),
           (65, 3), (3, 65), (70, 57), (120, 90)]


def _cases(kind, seed):
    rng = random.Random(f"{kind}-{seed}")
    for n, m in LENGTHS:
        yield _pair(rng, kind, n, m)
    for _ in range(12):
        yield _pair(rng, kind, rng.randrange(0, 12), rng.randrange(0, 12))


@pytest.mark.parametrize("kind", KINDS)
def test_distances_match_references(avx2, kind):
    for q, t, rq, rt in _cases(kind, 1):
        assert avx2.damerau_levenshtein_score(q, t) == ref.osa(rq, rt), (q, t)
        d = ref.true_damerau_levenshtein(rq, rt)
        assert avx2.true_damerau_levenshtein_score(q, t) == d, (q, t)
        assert avx2.true_damerau_levenshtein_normalized_score(q, t) == ref.normalized_by_max(d, len(rq), len(rt))
        assert avx2.damerau_levenshtein_normalized_score(q, t) == ref.normalized_by_max(
            ref.osa(rq, rt), len(rq), len(rt))
        d = ref.indel(rq, rt)
        assert avx2.indel_score(q, t) == d, (q, t)
        assert avx2.indel_normalized_score(q, t) == ref.indel_normalized(d, len(rq), len(rt))


@pytest.mark.parametrize("kind", KINDS)
def test_jaro_matches_reference(avx2, kind):
    for q, t, rq, rt in _cases(kind, 2):
        assert avx2.jaro_similarity(q, t) == ref.jaro(rq, rt), (q, t)
        assert avx2.jaro_winkler_similarity(q, t) == ref.jaro_winkler(rq, rt), (q, t)
        for weight, threshold, cap in [(0.25, 0.0, 2), (0.1, 0.95, 100), (0.5, 0.7, 0)]:
            assert avx2.jaro_winkler_similarity(
                q, t, prefix_weight=weight, prefix_threshold=threshold, prefix_cap=cap
            ) == ref.jaro_winkler(rq, rt, weight, threshold, cap), (q, t)


def _similar_pairs(rng, n):
    """Pairs with many matches, so Jaro windows and transpositions matter."""
    for _ in range(n):
        length = rng.choice([4, 5, 9, 31, 63, 64, 65, 100])
        base = [rng.choice("abcdef") for _ in range(length)]
        other = list(base)
        for _ in range(rng.randrange(0, 5)):
            i = rng.randrange(len(other))
            j = min(len(other) - 1, i + rng.randrange(0, 4))
            other[i], other[j] = other[j], other[i]
        if rng.random() < 0.5:
            del other[rng.randrange(len(other))]
        yield "".join(base), "".join(other)


def test_jaro_on_near_matches_both_forms(avx2):
    rng = random.Random(7)
    for q, t in _similar_pairs(rng, 300):
        expected = ref.jaro(q, t)
        assert avx2.jaro_similarity(q, t) == expected, (q, t)
        assert avx2.jaro_similarity(q.encode(), t.encode()) == expected
        # The same symbols as 16-bit tokens take the token kernel.
        assert avx2.jaro_similarity(q + "\u0101", t + "\u0101") == ref.jaro(q + "\u0101", t + "\u0101")
        assert avx2.jaro_winkler_similarity(q, t) == ref.jaro_winkler(q, t)


def test_transposition_heavy_distances(avx2):
    rng = random.Random(11)
    for q, t in _similar_pairs(rng, 150):
        for a, b in [(q, t), (t, q)]:
            assert avx2.damerau_levenshtein_score(a, b) == ref.osa(a, b), (a, b)
            assert avx2.true_damerau_levenshtein_score(a, b) == ref.true_damerau_levenshtein(a, b), (a, b)
            assert avx2.damerau_levenshtein_score(list(a), list(b)) == ref.osa(a, b)


def _equal_length_pair(rng, kind, n):
    # Some kinds add a wide symbol to one side; pick the other length to match.
    for m in (n, n + 1, n - 1):
        q, t, rq, rt = _pair(rng, kind, n, m)
        if len(rq) == len(rt):
            return q, t, rq, rt
    raise AssertionError(kind)


@pytest.mark.parametrize("kind", KINDS)
def test_hamming_matches_reference(avx2, kind):
    rng = random.Random(f"hamming-{kind}")
    for n in [1, 15, 16, 17, 31, 32, 33, 48, 64, 100]:
        q, t, rq, rt = _equal_length_pair(rng, kind, n)
        d = ref.hamming(rq, rt)
        assert avx2.hamming_score(q, t) == d, (q, t)
        assert avx2.hamming_normalized_score(q, t) == ref.hamming_normalized(d, len(rq))


# ---------------------------------------------------------------------------
# Edge cases of the pair functions


class StrChild(str):
    pass


@pytest.mark.parametrize("q, t, osa, tdl", [
    ("", "", 0, 0),
    ("", "abc", 3, 3),
    ("abc", "", 3, 3),
    ("ab", "ba", 1, 1),
    ("abc", "acb", 1, 1),
    ("ca", "abc", 3, 2),
    ("abcdef", "badcfe", 3, 3),
    ("a" * 65, "a" * 64 + "b", 1, 1),
    ("a" * 64, "a" * 63 + "b", 1, 1),
    (b"ca", "abc", 3, 2),
    (StrChild("ca"), b"abc", 3, 2),
    ([1, 2], (2, 1), 1, 1),
])
def test_transposition_distances(avx2, q, t, osa, tdl):
    assert avx2.damerau_levenshtein_score(q, t) == osa
    assert avx2.true_damerau_levenshtein_score(q, t) == tdl


@pytest.mark.parametrize("fn, q, t, expected", [
    ("damerau_levenshtein_normalized_score", "", "", 1.0),
    ("damerau_levenshtein_normalized_score", "", "ab", 0.0),
    ("true_damerau_levenshtein_normalized_score", "", "", 1.0),
    ("true_damerau_levenshtein_normalized_score", "ab", "", 0.0),
    ("true_damerau_levenshtein_normalized_score", "ca", "abc", 1 - 2 / 3),
    ("indel_normalized_score", "", "", 1.0),
    ("indel_normalized_score", "abc", "", 0.0),
    ("indel_normalized_score", "abc", "acb", 1 - 2 / 6),
    ("indel_normalized_score", "abc", "xyz", 0.0),
    ("hamming_normalized_score", "", "", 1.0),
    ("hamming_normalized_score", "karolin", "kathrin", 1 - 3 / 7),
])
def test_normalized_edge_cases(avx2, fn, q, t, expected):
    assert getattr(avx2, fn)(q, t) == expected


@pytest.mark.parametrize("q, t, expected", [
    ("", "", 0),
    ("abc", "", 3),
    ("abc", "abc", 0),
    ("abc", "xyz", 6),
    ("abc", "acb", 2),
    (b"abc", "abd", 2),
    ("a" * 64, "a" * 64, 0),
    ("ab" * 40, "ba" * 40, 2),
])
def test_indel_cases(avx2, q, t, expected):
    assert avx2.indel_score(q, t) == expected


def test_hamming_cases(avx2):
    assert avx2.hamming_score("", "") == 0
    assert avx2.hamming_score("karolin", "kathrin") == 3
    assert avx2.hamming_score(b"abc", "abd") == 1
    # 'é' has one-byte storage, '€' two: the token route compares code points.
    assert avx2.hamming_score("\u00e9a", "\u00e9\u20ac") == 1
    with pytest.raises(ValueError, match=r"^Hamming requires equal-length inputs \(query has length 3, "
                                         r"target has length 4\)$"):
        avx2.hamming_score("abc", "abcd")
    with pytest.raises(ValueError, match=r"^Hamming requires equal-length inputs \(query has length 2, "
                                         r"target has length 1\)$"):
        avx2.hamming_normalized_score([1, 2], "\u20ac")


@pytest.mark.parametrize("q, t, jaro, winkler", [
    ("", "", 1.0, 1.0),
    ("", "a", 0.0, 0.0),
    ("a", "", 0.0, 0.0),
    ("MARTHA", "MARHTA", 0.9444444444444445, 0.9611111111111111),
    ("a", "a", 1.0, 1.0),
    ("a", "b", 0.0, 0.0),
    ("ab", "ba", 0.0, 0.0),
    ("aab", "aba", (1 / 3 + 1 / 3 + 1) / 3, None),  # 5/9 in double arithmetic
    (b"MARTHA", "MARHTA", 0.9444444444444445, 0.9611111111111111),
])
def test_jaro_cases(avx2, q, t, jaro, winkler):
    assert avx2.jaro_similarity(q, t) == jaro
    if winkler is not None:
        assert avx2.jaro_winkler_similarity(q, t) == winkler


def test_jaro_winkler_threshold_and_cap(avx2):
    j = avx2.jaro_similarity("MARTHA", "MARHTA")
    # A value equal to the threshold gets the bonus; just below it does not.
    assert avx2.jaro_winkler_similarity("MARTHA", "MARHTA", prefix_threshold=j) > j
    assert avx2.jaro_winkler_similarity("MARTHA", "MARHTA", prefix_threshold=j + 1e-12) == j
    assert avx2.jaro_winkler_similarity("MARTHA", "MARHTA", prefix_cap=0) == j
    assert avx2.jaro_winkler_similarity("MARTHA", "MARHTA", prefix_cap=1000) == ref.jaro_winkler(
        "MARTHA", "MARHTA", prefix_cap=1000)
    # No clamp: a large weight can pass 1.0.
    assert avx2.jaro_winkler_similarity("MARTHA", "MARHTA", prefix_weight=1.0) > 1.0
    with pytest.raises(TypeError):
        avx2.jaro_winkler_similarity("a", "b", prefix_cap=-1)
    with pytest.raises(TypeError):
        avx2.jaro_winkler_similarity("a", "b", prefix_cap=1.5)


PAIR_FUNCTIONS = [
    "damerau_levenshtein_score", "damerau_levenshtein_normalized_score",
    "true_damerau_levenshtein_score", "true_damerau_levenshtein_normalized_score",
    "indel_score", "indel_normalized_score", "hamming_score", "hamming_normalized_score",
    "jaro_similarity", "jaro_winkler_similarity",
]


@pytest.mark.parametrize("fn", PAIR_FUNCTIONS)
def test_pair_input_errors(avx2, fn):
    f = getattr(avx2, fn)
    with pytest.raises(TypeError, match="^bytes and str inputs cannot be aligned directly against each other$"):
        f(b"ab", "a\u0101")
    with pytest.raises(TypeError, match="^ndarray inputs are only supported on the score-only path"):
        f(np.array([1, 2], dtype=np.int32), [1, 2])
    for bad in (None, 5):
        with pytest.raises(TypeError, match="^query must be bytes, str, or a sequence of immutable hashable objects$"):
            f(bad, [1])
    with pytest.raises(TypeError, match="^target must be bytes, str, or a sequence of immutable hashable objects$"):
        f([1], 5)
    with pytest.raises(TypeError, match="unhashable"):
        f([[1]], [1])


@pytest.mark.parametrize("fn", ["indel_normalized_score", "true_damerau_levenshtein_normalized_score",
                                "hamming_normalized_score"])
def test_normalized_pair_needs_lengths(avx2, fn):
    # The distance is computed from the generator; its length is not there.
    with pytest.raises(TypeError, match="has no len"):
        getattr(avx2, fn)((c for c in "ab"), "ab")


def test_jaro_winkler_reads_a_one_shot_query_once(avx2):
    expected = avx2.jaro_winkler_similarity(list("MARTHA"), list("MARHTA"))
    assert avx2.jaro_winkler_similarity(iter("MARTHA"), iter("MARHTA")) == expected


# ---------------------------------------------------------------------------
# Batch forms

BATCHES = [
    # (scores function, pair function)
    ("true_damerau_levenshtein_scores", "true_damerau_levenshtein_score"),
    ("true_damerau_levenshtein_normalized_scores", "true_damerau_levenshtein_normalized_score"),
    ("indel_scores", "indel_score"),
    ("indel_normalized_scores", "indel_normalized_score"),
]


def _batch_inputs(rng):
    """Queries of several kinds with targets mixing every kind they accept."""
    for n in [0, 1, 5, 30, 64, 65]:
        q = _text(rng, LATIN1, n)
        targets = [_text(rng, LATIN1, rng.randrange(0, 70)) for _ in range(6)]
        targets += [t.encode("latin-1") for t in targets[:2]] + [_text(rng, UCS2, 5), list("ab\u00e9"), ""]
        yield q, targets
        yield q.encode("latin-1"), targets[:6] + [b"", b"\xe9a"]
        yield tuple(q), targets[:6] + [(1, 2.0)]


@pytest.mark.parametrize("batch, pair", BATCHES)
def test_batch_equals_pairs(avx2, batch, pair):
    rng = random.Random(batch)
    f, g = getattr(avx2, batch), getattr(avx2, pair)
    for q, targets in _batch_inputs(rng):
        out = f(q, targets)
        assert out.dtype == (np.int64 if "normalized" not in batch else np.float64)
        assert out.tolist() == [g(q, t) for t in targets]


def test_hamming_batch_equals_pairs(avx2):
    rng = random.Random(5)
    for n in [0, 1, 31, 32, 33, 70]:
        q = _text(rng, LATIN1, n)
        targets = [_text(rng, LATIN1, n) for _ in range(5)]
        for query, ts in [(q, targets), (q.encode("latin-1"), targets + [t.encode("latin-1") for t in targets]),
                          (q, targets + [list(q)]), (list(q), targets)]:
            assert avx2.hamming_scores(query, ts).tolist() == [avx2.hamming_score(query, t) for t in ts]
            assert avx2.hamming_normalized_scores(query, ts).tolist() == [
                avx2.hamming_normalized_score(query, t) for t in ts]


@pytest.mark.parametrize("fn", [b for b, _ in BATCHES] + ["hamming_scores", "hamming_normalized_scores"])
def test_batch_shapes_and_errors(avx2, fn):
    f = getattr(avx2, fn)
    empty = f("ab", [])
    assert empty.shape == (0,)
    assert empty.dtype == (np.float64 if "normalized" in fn else np.int64)
    for bad in (5, None):
        with pytest.raises(TypeError, match=f"^{TDL_MESSAGE}$"):
            f("ab", bad)
    with pytest.raises(TypeError, match="^bytes and str inputs cannot be aligned directly against each other$"):
        f(b"ab", ["ab", "a\u0101"])


@pytest.mark.parametrize("fn, expected", [
    ("true_damerau_levenshtein_scores", [1, 1]),
    ("indel_scores", [1, 1]),
    ("indel_normalized_scores", [1 - 1 / 3, 1 - 1 / 3]),
])
def test_single_str_targets_are_its_characters(avx2, fn, expected):
    assert getattr(avx2, fn)("ab", "ab").tolist() == expected


def test_single_bytes_targets_are_ints_and_refused(avx2):
    with pytest.raises(TypeError, match="^target must be bytes, str"):
        avx2.indel_scores("ab", b"ab")


def test_batch_reads_one_shot_query_and_targets_once(avx2):
    targets = ["abc", "abd", "xbc", "ab"]
    for batch, pair in BATCHES[::2]:
        expected = [getattr(avx2, pair)("abc", t) for t in targets]
        got = getattr(avx2, batch)(iter("abc"), (t for t in targets))
        assert got.tolist() == expected, batch
    assert avx2.hamming_scores(iter("abc"), (t for t in ["abc", "abd", "xyz"])).tolist() == [0, 1, 3]
    assert avx2.indel_normalized_scores("abc", (t for t in targets)).tolist() == [
        avx2.indel_normalized_score("abc", t) for t in targets]


@pytest.mark.parametrize("fn", ["true_damerau_levenshtein_normalized_scores", "indel_normalized_scores",
                                "hamming_normalized_scores"])
def test_normalized_batch_needs_query_length(avx2, fn):
    with pytest.raises(TypeError, match="has no len"):
        getattr(avx2, fn)((c for c in "ab"), ["ab"])


def test_indel_normalized_batch_divides_by_python_lengths(avx2):
    assert avx2.indel_normalized_scores("", [""]).tolist() == [1.0]
    assert avx2.hamming_normalized_scores("", ["", b""]).tolist() == [1.0, 1.0]


def test_hamming_batch_length_messages(avx2):
    indexed = r"^Hamming requires equal-length inputs \(target index 2 has length 2, query has length 3\)$"
    with pytest.raises(ValueError, match=indexed):
        avx2.hamming_scores(b"abc", [b"abd", "abc", b"ab", b"abcd"])
    with pytest.raises(ValueError, match=indexed):
        avx2.hamming_normalized_scores("abc", ["abd", "abc", "ab"])
    # A target that is not byte-compatible first: the pairwise message.
    pairwise = r"^Hamming requires equal-length inputs \(query has length 3, target has length 2\)$"
    with pytest.raises(ValueError, match=pairwise):
        avx2.hamming_scores(b"abc", [list(b"abc"), b"ab"])
    with pytest.raises(ValueError, match=pairwise):
        avx2.hamming_scores("ab\u0101", ["abc", "ab"])


# ---------------------------------------------------------------------------
# Top-k

TOP_K = [
    # (top-k function, scores function, higher is better)
    ("true_damerau_levenshtein_top_k", "true_damerau_levenshtein_scores", False),
    ("true_damerau_levenshtein_normalized_top_k", "true_damerau_levenshtein_normalized_scores", True),
    ("indel_top_k", "indel_scores", False),
    ("indel_normalized_top_k", "indel_normalized_scores", True),
    ("hamming_top_k", "hamming_scores", False),
    ("hamming_normalized_top_k", "hamming_normalized_scores", True),
]


@pytest.mark.parametrize("top_k, scores, higher", TOP_K)
def test_top_k_follows_the_heap_order(avx2, top_k, scores, higher):
    rng = random.Random(top_k)
    f, g = getattr(avx2, top_k), getattr(avx2, scores)
    for _ in range(30):
        n = rng.randrange(0, 40)
        # A small alphabet and length make many ties.
        targets = [_text(rng, "ab", 4) for _ in range(n)]
        expected_scores = g("abab", targets).tolist()
        for k in sorted({0, 1, 2, 3, rng.randrange(0, 50), n - 1, n, n + 1} - {-1}):
            got = f("abab", targets, k)
            assert got == ref.top_k(targets, expected_scores, k, higher), (targets, k)
            assert all(type(s) is (float if higher else int) for _, s, _ in got)
            assert all(t is targets[i] for t, _, i in got)
    assert f("abab", ["abab"]) == f("abab", ["abab"], 5) == f("abab", ["abab"], k=5)


@pytest.mark.parametrize("top_k", [name for name, _, _ in TOP_K])
def test_top_k_argument_errors(avx2, top_k):
    f = getattr(avx2, top_k)
    for single in ["ab", b"ab", "", StrChild("ab")]:
        with pytest.raises(TypeError, match=f"^{SINGLE_TEXT}$"):
            f("ab", single)
    for bad in (5, None):
        with pytest.raises(TypeError, match=f"^{TDL_MESSAGE}$"):
            f("ab", bad)
    with pytest.raises(TypeError):
        f("ab", ["ab"], -1)
    with pytest.raises(TypeError):
        f("ab", ["ab"], 1.0)
    assert [(t, i) for t, _, i in f("ab", (t for t in ["ab", "ba"]))] == [("ab", 0), ("ba", 1)]


def test_hamming_top_k_length_error(avx2):
    with pytest.raises(ValueError, match=r"^Hamming requires equal-length inputs \(target index 1 has length 2, "
                                         r"query has length 3\)$"):
        avx2.hamming_top_k(b"abc", [b"abd", b"ab"])
    assert avx2.hamming_normalized_top_k("", ["", ""]) == [("", 1.0, 0), ("", 1.0, 1)]


# ---------------------------------------------------------------------------
# Selection and LCS kernels reached through the test-only probe

probe = None
try:
    from quendril import _edit_probe as probe
except ImportError:  # pragma: no cover - installed builds have no probe
    pass
needs_probe = pytest.mark.skipif(probe is None, reason="the edit probe is built by developer builds only")


@pytest.mark.parametrize("scores, k, higher, expected", [
    ([5, 3, 8, 1, 9, 2], 3, False, [(1, 3), (3, 1), (5, 2)]),
    ([0.5, 0.9, 0.1, 0.9, 0.7], 3, True, [(4, 0.7), (3, 0.9), (1, 0.9)]),
    ([1, 2, 3, 4, 5, 6, 7], 4, True, [(3, 4), (5, 6), (4, 5), (6, 7)]),
    ([2, 2, 2, 1, 1], 2, False, [(3, 1), (4, 1)]),
    ([1, 1, 1], 2, False, [(1, 1), (0, 1)]),
    ([3, 1, 2], 0, False, []),
    ([], 3, False, []),
    ([3, 1, 2], 3, False, [(0, 3), (1, 1), (2, 2)]),
    ([3, 1, 2], 7, True, [(0, 3), (1, 1), (2, 2)]),
    ([3, 1, 2], 1, False, [(1, 1)]),
])
def test_selection_heap_order(scores, k, higher, expected):
    targets = [f"t{i}" for i in range(len(scores))]
    want = [(targets[i], s, i) for i, s in expected]
    assert ref.top_k(targets, scores, k, higher) == want
    if probe is not None:
        select = probe.select_top_k_float if any(isinstance(s, float) for s in scores) else probe.select_top_k_int
        assert select(targets, scores, k, higher) == want


@needs_probe
def test_selection_matches_heap_replay():
    rng = random.Random(3)
    for _ in range(400):
        n = rng.randrange(0, 60)
        ints = [rng.randrange(-5, 6) for _ in range(n)]
        floats = [rng.choice([0.0, 0.25, 0.5, 1.0, float("nan")]) for _ in range(n)]
        targets = [object() for _ in range(n)]
        k = rng.randrange(0, n + 3)
        for higher in (False, True):
            assert probe.select_top_k_int(targets, ints, k, higher) == ref.top_k(targets, ints, k, higher)
            got = probe.select_top_k_float(targets, floats, k, higher)
            want = ref.top_k(targets, floats, k, higher)
            # NaN never compares; identities and indices must still agree.
            assert [(t, i) for t, _, i in got] == [(t, i) for t, _, i in want]


@needs_probe
@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_lcs_length_per_width(width):
    rng = random.Random(width)
    top = min(2 ** width - 1, 2 ** 40)
    cases = [([], [1]), ([1], []), (list(range(100)), list(range(100)))]
    for n, m in [(1, 1), (63, 64), (64, 64), (65, 30), (127, 128), (130, 200), (300, 7)]:
        symbols = [rng.randrange(0, top) for _ in range(4)]
        cases.append(([rng.choice(symbols) for _ in range(n)], [rng.choice(symbols) for _ in range(m)]))
    for q, t in cases:
        if width == 8:
            q, t = [x % 256 for x in q], [x % 256 for x in t]
        assert probe.lcs_length(q, t, width) == ref.lcs(q, t), (q, t)


@needs_probe
@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_every_kernel_per_token_width(width):
    """The per-width kernels on raw tokens, including values that use the
    top bits of the width (wide hash keys) and alphabets larger than 64."""
    rng = random.Random(f"kernels-{width}")
    top = 2 ** width - 1
    for n, m in [(0, 0), (0, 4), (4, 0), (1, 1), (7, 7), (63, 64), (64, 64), (64, 7), (65, 65), (90, 40)]:
        for spread in (3, 200):
            symbols = [rng.randrange(0, top + 1) for _ in range(spread)] + [top]
            q = [rng.choice(symbols) for _ in range(n)]
            t = [rng.choice(symbols) for _ in range(m)]
            if spread == 3 and m:
                t[: len(q)] = q[:m]  # a shared prefix and many matches
            got = probe.kernels(q, t, width)
            assert got["osa"] == ref.osa(q, t), (q, t)
            assert got["true_damerau"] == ref.true_damerau_levenshtein(q, t), (q, t)
            assert got["indel"] == ref.indel(q, t), (q, t)
            assert got["jaro"] == ref.jaro(q, t), (q, t)
            assert got["prefix3"] == ref.common_prefix(q, t, 3)
            if n == m:
                assert got["hamming"] == ref.hamming(q, t)
                assert got.get("hamming_bytes", got["hamming"]) == got["hamming"]
