"""Levenshtein distance and its normalised similarity, checked against the
full-matrix reference on every input kind and token width."""
import numpy as np
import pytest

from reference import edit

BYTES_STR = "^bytes and str inputs cannot be aligned directly against each other$"
NDARRAY = r"^ndarray inputs are only supported on the score-only path"
BAD_CUTOFF = "^score_cutoff must be None, -1 or a non-negative integer$"

# Lengths on both sides of one word and of the next block boundaries.
LENGTHS = (0, 1, 2, 7, 63, 64, 65, 127, 128, 129, 200)


@pytest.fixture(scope="module")
def lev(avx2):
    return avx2.levenshtein_score


@pytest.fixture(scope="module")
def lev_norm(avx2):
    return avx2.levenshtein_normalized_score


@pytest.mark.parametrize(
    "q, t, cutoff, expected",
    [
        ("", "", None, 0),
        ("", "abcdef", None, 6),
        ("", "abcdef", 2, 6),
        ("abcdef", b"", 0, 6),
        ("saturday", "sunday", None, 3),
        ("saturday", "sunday", -1, 3),
        ("saturday", "sunday", 2, 3),
        ("saturday", "sunday", 3, 3),
        ("saturday", "sunday", 0, 1),
        ("kitten", "sitting", 10, 3),
        (b"abc", "abc", None, 0),
        ("abc", b"abd", None, 1),
        ("abc", "ab\u010d", None, 1),
        ("\u00e9t\u00e9", "ete", None, 2),
        ("ab", ["a", "b"], None, 0),
        (b"ab", [97, 98], None, 0),
        ([1, 1.0, True], (True,), None, 2),
        ("abc", "xyz", True, 2),
        ("abc", "xyz", np.int64(1), 2),
    ],
)
def test_levenshtein_examples(lev, q, t, cutoff, expected):
    assert lev(q, t, cutoff) == expected
    assert lev(q, t, score_cutoff=cutoff) == expected


@pytest.mark.parametrize(
    "q, t, cutoff, expected",
    [
        ("", "", None, 1.0),
        ("", "abc", None, 0.0),
        ("abc", "", 5, 0.0),
        ("abcd", "abxy", None, 0.5),
        ("abcd", "abxy", 1, 0.5),
        ("abcd", "abxy", 0, 0.75),
        ("abc", "xyz", None, 0.0),
        ("ab", "abcd", None, 0.5),
        ("abc", "abc", 0, 1.0),
    ],
)
def test_normalized_examples(lev_norm, q, t, cutoff, expected):
    assert lev_norm(q, t, cutoff) == pytest.approx(expected, abs=0, rel=1e-15)


@pytest.mark.parametrize("fn", ["levenshtein_score", "levenshtein_normalized_score"])
@pytest.mark.parametrize(
    "cutoff, error, message",
    [
        (-2, ValueError, BAD_CUTOFF),
        (-10, ValueError, BAD_CUTOFF),
        (-(2**63), ValueError, BAD_CUTOFF),
        (0.8, RuntimeError, "^std::bad_cast$"),
        (2.0, RuntimeError, "^std::bad_cast$"),
        ("x", RuntimeError, "^std::bad_cast$"),
        ([3], RuntimeError, "^std::bad_cast$"),
        (2**63, RuntimeError, "^std::bad_cast$"),
    ],
)
def test_cutoff_refusals(avx2, fn, cutoff, error, message):
    with pytest.raises(error, match=message):
        getattr(avx2, fn)("abc", "xyz", cutoff)


@pytest.mark.parametrize("fn", ["levenshtein_score", "levenshtein_normalized_score"])
@pytest.mark.parametrize(
    "q, t, error, message",
    [
        (b"abc", "ab\u010d", TypeError, BYTES_STR),
        ("\U0001f600", b"", TypeError, BYTES_STR),
        (np.array([1, 2]), [1, 2], TypeError, NDARRAY),
        ("ab", np.array([1, 2], dtype=np.uint8), TypeError, NDARRAY),
        (np.arange(3, dtype=">i4"), [1], TypeError, NDARRAY),
        (bytearray(b"ab"), b"ab", TypeError, NDARRAY),
        (memoryview(b"ab"), b"ab", TypeError, NDARRAY),
        (None, "ab", TypeError, "^query must be bytes, str, or a sequence of immutable hashable objects$"),
        ("ab", 3, TypeError, "^target must be bytes, str, or a sequence of immutable hashable objects$"),
        ([[1]], [1], TypeError, "unhashable type"),
    ],
)
def test_input_refusals(avx2, fn, q, t, error, message):
    with pytest.raises(error, match=message):
        getattr(avx2, fn)(q, t)


def test_query_is_never_swapped(lev):
    # the cutoff test counts the target's remaining symbols
    assert lev("a" * 10, "b", 2) == 3
    assert lev("b", "a" * 10, 2) == 3
    assert lev("abc", "xyz", 0) == 1


@pytest.mark.parametrize("kind", edit.KINDS)
def test_differential(lev, lev_norm, kind):
    rng = np.random.default_rng(abs(hash(kind)) % 2**32)
    pairs = [(n, m) for n in LENGTHS for m in (0, 1, 64, 65, 129)]
    pairs += [tuple(int(v) for v in rng.integers(0, 300, size=2)) for _ in range(15)]
    for n, m in pairs:
        q, t = edit.random_pair(rng, kind, n, m)
        sq, st = edit.comparable(q, t)
        d = edit.levenshtein(sq, st)
        assert lev(q, t) == d, (kind, q, t)
        for cutoff in {-1, 0, d - 1, d, d + 1, int(rng.integers(0, 50))} - {-2}:
            capped = edit.with_cutoff(d, len(sq), len(st), cutoff)
            assert lev(q, t, cutoff) == capped, (kind, q, t, cutoff)
        cutoff = int(rng.integers(0, max(d, 1) + 1))
        capped = edit.with_cutoff(d, len(sq), len(st), cutoff)
        assert lev_norm(q, t) == edit.normalized(d, len(sq), len(st))
        assert lev_norm(q, t, cutoff) == edit.normalized(capped, len(sq), len(st))


def test_arrays_are_refused_but_their_items_are_symbols(lev):
    rng = np.random.default_rng(7)
    for _ in range(20):
        q = edit.random_input(rng, "array", int(rng.integers(0, 80)))
        t = edit.random_input(rng, "array", int(rng.integers(0, 80)))
        with pytest.raises(TypeError, match=NDARRAY):
            lev(q, t)
        assert lev(tuple(q), list(t)) == edit.levenshtein(list(q), list(t))


def test_long_inputs(lev):
    rng = np.random.default_rng(11)
    q = edit.random_input(rng, "str1", 1000)
    t = q[:300] + edit.random_input(rng, "str1", 50) + q[400:]
    d = edit.levenshtein(q, t)
    assert lev(q, t) == d
    assert lev(q, t, d) == d and lev(q, t, d - 1) == d
    assert lev(list(q), list(t)) == d
    assert lev(q.encode() + b"", t.encode()) == d



# --- kernels and slots called directly (developer builds only) -------------


@pytest.fixture(scope="module")
def probe():
    return pytest.importorskip("quendril._input_probe", reason="the input probe is built by developer builds only")


@pytest.mark.parametrize("width", [8, 16, 32, 64])
def test_every_width_slot(probe, width):
    rng = np.random.default_rng(width)
    top = 2**width - 1
    for n, m in [(0, 5), (5, 0), (1, 1), (63, 70), (64, 64), (65, 3), (128, 129), (150, 40)]:
        q = [int(v) for v in rng.integers(0, 4, size=n)]
        t = [int(v) for v in rng.integers(0, 4, size=m)]
        # the largest token of the width is a symbol like any other
        q = [top if v == 3 else v for v in q]
        t = [top if v == 3 else v for v in t]
        d = edit.levenshtein(q, t)
        assert probe.levenshtein_tokens(q, t, width, width, -1) == d
        for cutoff in (0, d - 1, d, 7):
            if cutoff >= 0:
                assert probe.levenshtein_tokens(q, t, width, width, cutoff) == edit.with_cutoff(d, n, m, cutoff)


@pytest.mark.parametrize("q, t", [(8, 16), (16, 8), (32, 64), (64, 8)])
def test_mismatched_widths(probe, q, t):
    with pytest.raises(RuntimeError, match="^levenshtein: mismatched token widths from preprocess$"):
        probe.levenshtein_tokens([1], [1], q, t, -1)


@pytest.mark.parametrize("n", [1, 2, 63, 64])
def test_one_word_kernel_limits(probe, n):
    rng = np.random.default_rng(n)
    q = bytes(rng.integers(97, 100, size=n, dtype=np.uint8))
    for m in (0, 1, 200):
        t = bytes(rng.integers(97, 100, size=m, dtype=np.uint8))
        assert probe.levenshtein_word(q, t, -1) == edit.levenshtein(q, t)
    assert probe.levenshtein_word(b"a" * n, b"a" * n, -1) == 0
    assert probe.levenshtein_word(b"a" * n, b"b" * n, -1) == n


@pytest.mark.parametrize("n", [1, 63, 64, 65, 128, 130, 300])
def test_prepared_block_loop(probe, n):
    rng = np.random.default_rng(n)
    q = bytes(rng.integers(0, 4, size=n, dtype=np.uint8))
    for m in (0, 1, 65, 257):
        t = bytes(rng.integers(0, 4, size=m, dtype=np.uint8))
        d = edit.levenshtein(q, t)
        assert probe.levenshtein_blocks(q, t, -1) == d
        assert probe.levenshtein_blocks(q, t, 3) == (d if m == 0 else min(d, 4))


@pytest.mark.parametrize(
    "m, vp",
    [(0, []), (1, [1]), (63, [2**63 - 1]), (64, [2**64 - 1]), (65, [2**64 - 1, 1]), (130, [2**64 - 1] * 2 + [3])],
)
def test_init_bit_vectors(probe, m, vp):
    assert probe.levenshtein_init_bit_vectors(m) == (vp, [0] * len(vp))


@pytest.mark.parametrize(
    "d, a, b, expected",
    [(0, 0, 0, 1.0), (5, 0, 0, 1.0), (0, 3, 0, 1.0), (3, 3, 0, 0.0), (4, 3, 2, 0.0), (1, 4, 2, 0.75), (2, 3, 6, 2 / 3)],
)
def test_normalization(probe, d, a, b, expected):
    assert probe.normalized(d, a, b) == pytest.approx(expected, abs=0, rel=1e-15)
