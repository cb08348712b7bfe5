"""smith_waterman_score: every input kind, lane width and gap model against
the full-recurrence reference, the routes, and the input and width errors."""
import array
import zlib

import numpy as np
import pytest

from reference.align import KINDS, lane_width, random_pair, score_bound, sw_score, symbols
from swar_roads import SCORE_ONLY, is_buffer, is_swar, refuses_kind, takes_token_pair

WIDTHS = (8, 16, 32, 64)

# (match, mismatch, gap_open, gap_extend): every sign of every score, linear
# (open == extend) and affine, open cheaper and dearer than extend.
SCORE_SETS = [
    (2, -1, -1, -1),
    (5, -3, -2, -2),
    (1, -1, 0, 0),
    (3, 1, -2, -2),  # positive mismatch: padding lanes must not count
    (-1, -2, -1, -1),  # nothing positive
    (0, 0, -1, -1),
    (2, 2, -1, -1),
    (2, -1, 1, 1),  # positive linear gap: anti-diagonal road
    (3, -2, 2, 2),
    (2, -1, -5, -1),
    (4, -3, -3, -1),
    (2, -1, -1, -3),  # extending dearer than opening
    (3, 2, -4, -1),
    (2, -1, 1, -1),  # positive open: scalar road
    (2, -1, -2, 1),
    (2, -1, 3, 2),
    (0, -1, 0, -2),
]


def call(avx2, query, target, scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return avx2.smith_waterman_score(query, target, match_score=match, mismatch_score=mismatch,
                                     gap_open_score=gap_open, gap_extend_score=gap_extend, width=width)


def token_bound(query, target):
    """Largest token of the positive-gap road's token pair."""
    if isinstance(query, bytes):
        return max(query + target, default=0)
    if isinstance(query, str):
        return max(map(ord, query + target), default=0)
    return len(set(symbols(query)) | set(symbols(target)))


def valid_widths(avx2, query, target, scores):
    bound = score_bound(len(query), len(target), *scores)
    auto = lane_width(bound)
    linear = scores[2] == scores[3]
    if takes_token_pair(avx2, scores[2], scores[3]):
        tokens = token_bound(query, target)
        auto = max(auto, 8 if tokens <= 255 else 16 if tokens <= 65535 else 32)
    elif linear:
        # The linear striped road keeps an explicit width at or above the
        # storage width of a str.
        chars = [ord(c) for side in (query, target) if isinstance(side, str) for c in side]
        auto = max([auto] + [8 if c <= 0xFF else 16 if c <= 0xFFFF else 32 for c in chars])
    return [w for w in WIDTHS if w >= auto]


def check_all_widths(avx2, query, target, scores):
    if is_swar(avx2) and takes_token_pair(avx2, scores[2], scores[3]) and is_buffer(query):
        with pytest.raises(TypeError) as info:
            call(avx2, query, target, scores)
        assert str(info.value) == SCORE_ONLY
        return
    expected = sw_score(query, target, *scores)
    for width in [None] + valid_widths(avx2, query, target, scores):
        assert call(avx2, query, target, scores, width) == expected, (query, target, scores, width)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("scores", SCORE_SETS, ids=str)
def test_random_pairs_match_the_reference(avx2, kind, scores):
    # The token-pair road takes no numeric arrays (check_all_widths checks
    # the refusal of `_swar`).
    if refuses_kind(avx2, kind, scores[2], scores[3]) and not is_swar(avx2):
        pytest.skip("numeric arrays take no positive linear gap")
    rng = np.random.default_rng(zlib.crc32(repr((kind, scores)).encode()))
    for case in range(6):
        len_q = int(rng.choice([0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, int(rng.integers(1, 300))]))
        len_t = int(rng.choice([0, 1, 3, int(rng.integers(1, 300))]))
        alphabet = int(rng.choice([1, 2, 4, 20, 60]))
        query, target = random_pair(kind, rng, len_q, len_t, alphabet, similar=case % 2 == 0)
        check_all_widths(avx2, query, target, scores)


@pytest.mark.parametrize("kind", ["bytes", "str1", "str2", "tuple", "uint8", "int16", "float64"])
def test_alphabets_of_up_to_256_symbols(avx2, kind):
    rng = np.random.default_rng(7)
    size = 223 if kind == "str1" else 256
    query, target = random_pair(kind, rng, 300, 260, size)
    for scores in [(2, -1, -1, -1), (3, -1, -4, -1)]:
        check_all_widths(avx2, query, target, scores)


def test_short_targets_with_large_alphabets(avx2):
    # At 16 and 32 bits a target of more than 127 positions with at least
    # three distinct symbols in four gets one profile row per position.
    rng = np.random.default_rng(11)
    alphabet = [chr(0x400 + i) for i in range(256)]
    for len_t, distinct in [(128, 96), (200, 150), (200, 149), (127, 127)]:
        symbols_t = list(rng.permutation(alphabet)[:distinct])
        target = "".join(symbols_t + list(rng.choice(symbols_t, len_t - distinct)))
        query = "".join(rng.choice(alphabet[:200], 150))
        check_all_widths(avx2, query, target, (2, -1, -1, -1))
        check_all_widths(avx2, query, target, (300, -100, -100, -100))


def test_long_vertical_gaps_cross_many_lanes(avx2):
    # A strong local alignment followed by a long gap in the target: the
    # vertical gap runs across several lanes of each width before the
    # alignment picks up again.
    rng = np.random.default_rng(5)
    head, tail = random_pair("bytes", rng, 120, 0, 4)[0], random_pair("bytes", rng, 60, 0, 4)[0]
    for gap_len in (1, 17, 33, 100, 300):
        filler = random_pair("bytes", rng, gap_len, 0, 4)[0]
        query, target = head + filler + tail, head + tail
        for scores in [(2, -1, -3, -1), (2, -1, -1, -1), (3, -2, -1, 0), (2, -1, -2, -3)]:
            check_all_widths(avx2, query, target, scores)
            check_all_widths(avx2, target, query, scores)


@pytest.mark.parametrize("scores", [(2, -1, -1, -1), (2, -1, 0, 0), (5, -4, -3, -3), (3, -1, -4, -1),
                                    (2, 1, -1, -1)], ids=str)
@pytest.mark.parametrize("len_q", [1023, 1024, 1025])
@pytest.mark.parametrize("kind", ["bytes", "str2", "tuple", "int32"])
def test_1024_symbol_queries(avx2, scores, len_q, kind):
    # 1024 query symbols with a non-positive linear gap take the fixed-length
    # kernels at 16 and 32 bits; 1023 and 1025 stay in the general kernel.
    rng = np.random.default_rng(len_q)
    cases = [(4, 200), (20, 40), (2, 1024)] if kind == "bytes" else [(8, 150)]
    for alphabet, len_t in cases:
        query, target = random_pair(kind, rng, len_q, len_t, alphabet, similar=len_t == 1024)
        check_all_widths(avx2, query, target, scores)


def test_gap_crossing_lanes_of_a_1024_symbol_query(avx2):
    # Positions 63 and 66 match the target; the gap over 64 and 65 crosses
    # from lane 0 into lane 1 at 16-bit lanes (64 segments).
    for length in (1023, 1024, 1025):
        query = bytearray(b"x" * length)
        query[63], query[66] = ord("A"), ord("B")
        for width in (None, 16, 32, 64):
            assert avx2.smith_waterman_score(bytes(query), b"AB", match_score=5, mismatch_score=-5, gap_score=-1,
                                             width=width) == 8


@pytest.mark.parametrize("len_q, len_t", [(1, 700), (700, 1), (33, 517), (517, 33), (257, 256), (640, 640)])
def test_positive_gaps_on_long_and_lopsided_pairs(avx2, len_q, len_t):
    # The anti-diagonal road: diagonals far longer than a vector, partial
    # vectors at both ends, and either side the longer one.
    rng = np.random.default_rng(len_q * 1000 + len_t)
    for kind, alphabet in [("bytes", 4), ("str2", 30)]:
        query, target = random_pair(kind, rng, len_q, len_t, alphabet, similar=len_q == len_t)
        for scores in [(2, -1, 1, 1), (3, -4, 2, 2)]:
            check_all_widths(avx2, query, target, scores)


@pytest.mark.parametrize("width", WIDTHS)
def test_scores_at_each_lane_limit(avx2, width):
    # The largest scores whose bound still fits each lane width.
    limit = {8: 127, 16: 32767, 32: 2147483647, 64: (1 << 63) - 1}[width]
    rng = np.random.default_rng(width)
    query, target = random_pair("bytes", rng, 40, 23, 4, similar=True)
    match = limit // (len(query) + len(target))
    for scores in [(match, -match, -match, -match), (match, -1, -match, -1), (match, match // 2, -1, -1),
                   (-match, -match, match, match)]:
        assert lane_width(score_bound(len(query), len(target), *scores)) == width
        if scores[2] > 0 and width == 64:
            continue  # the anti-diagonal reference is too slow to matter here
        check_all_widths(avx2, query, target, scores)


@pytest.mark.parametrize("width", WIDTHS)
def test_affine_roads_with_and_without_padding_at_lane_limits(avx2, width):
    # Both correction roads of the local affine kernel (prefix scan and lazy
    # F), queries with and without padding lanes, a positive mismatch that
    # makes padding lanes outgrow real ones, and the score bound at the limit.
    lanes = 256 // width
    limit = {8: 127, 16: 32767, 32: 2147483647, 64: 1 << 46}[width]
    rng = np.random.default_rng(width + 200)
    n = lanes // 2 if width == 8 else 3 * lanes
    for len_q, len_t in [(n, n // 2 + 1), (n - 1, n + 2)]:
        scale = limit // (len_q + len_t)
        query, tail = random_pair("bytes", rng, len_q, max(0, len_t - len_q), 4)
        # The target runs past the query's end: a positive mismatch then
        # carries the best real cell on into the padding lanes.
        target = (query + tail)[:len_t]
        for mismatch in (-scale, scale // 2):
            for gaps in [(-scale, -(scale // 2)), (-(scale // 2), -scale)]:
                scores = (scale, mismatch, *gaps)
                assert lane_width(score_bound(len_q, len_t, *scores)) == width
                expected = sw_score(query, target, *scores)
                for w in (None, width):
                    assert call(avx2, query, target, scores, w) == expected, (len_q, len_t, scores, w)


@pytest.mark.parametrize(
    "query, target, kwargs, expected",
    [
        # Padding lanes never count, even with a positive mismatch score.
        ("A", "AB", dict(match_score=2, mismatch_score=1, gap_score=-1), 2),
        ("A", "BC", dict(match_score=2, mismatch_score=1, gap_open_score=-3, gap_extend_score=-1), 1),
        ("AB", "A", dict(gap_open_score=-10, gap_extend_score=-9), 2),
        # Positive gaps pay at the border: scalar and anti-diagonal roads.
        ("A", "B", dict(gap_score=1), 1),
        ("ACGT", "TTTT", dict(gap_score=1), 7),
        ("ABC", "XYZ", dict(match_score=5, mismatch_score=-3, gap_score=2), 10),
        ("A", "B", dict(match_score=5, gap_score=1), 1),
        ("ACGT", "AGT", dict(gap_open_score=1, gap_extend_score=-1), 7),
        ("GATTACA", "GCATGCT", dict(gap_open_score=2, gap_extend_score=1), 26),
        ("AAAA", "CCCC", dict(gap_open_score=-1, gap_extend_score=1), 3),
        # Closed forms.
        ("abc", "xyz", dict(), 0),
        ("", "abc", dict(gap_score=5), 0),
        ("aaa", "aaaaaaa", dict(match_score=2, mismatch_score=2, gap_score=3), 27),
        ("ABCBDAB", "BDCABA", dict(match_score=3, gap_score=0), 12),
    ],
)
def test_worked_examples(avx2, query, target, kwargs, expected):
    assert avx2.smith_waterman_score(query, target, **kwargs) == expected


def test_gap_arguments_choose_the_road(avx2):
    q, t = "GATTACAGATTACA", "GCATGCTTACA"
    f = avx2.smith_waterman_score
    # extend follows open; equal scores are the linear road whatever gap_score says
    assert f(q, t, gap_open_score=-2) == f(q, t, gap_score=-2) == sw_score(q, t, 2, -1, -2)
    assert f(q, t, gap_score=7, gap_open_score=-3, gap_extend_score=-3) == sw_score(q, t, 2, -1, -3)
    assert f(q, t, gap_open_score=-2, gap_extend_score=-1) == sw_score(q, t, 2, -1, -2, -1)
    assert f(q, t, gap_score=-4, gap_extend_score=-1) == sw_score(q, t, 2, -1, -4, -1)


def test_input_kinds_share_one_alphabet(avx2):
    f = avx2.smith_waterman_score
    assert f("abc", ["a", "b", "c"]) == 6
    assert f(b"ab", [97, 1]) == 2
    assert f([1, 1.0, True], (1,)) == 2
    assert f(iter("abc"), "abc") == 6
    if is_swar(avx2):
        return  # buffer objects: refused by the token pair (test_swar_linear.py)
    assert f(np.array([0.0, -0.0, 1.5]), np.array([-0.0])) == 2
    assert f(np.array([0.0]), np.array([-0.0])) == 0
    nan = np.array([np.nan], dtype=np.float64)
    assert f(nan, nan.copy()) == 2
    assert f(np.array([-1, 0, -1], dtype=np.int8), np.array([255, 0], dtype=np.uint8).view(np.int8)) == 4
    assert f(bytearray(b"abc"), memoryview(b"xbc")) == 4
    assert f(np.array([[1, 2], [3, 4]], dtype=np.int32), np.array([2, 3], dtype=np.int32)) == 4
    assert f(array.array("q", [5, 6, 7]), np.array([6, 7], dtype=np.int64)) == 4


def test_scoring_repeats_give_one_answer(avx2):
    rng = np.random.default_rng(3)
    query, target = random_pair("str1", rng, 200, 180, 8, similar=True)
    first = avx2.smith_waterman_score(query, target, gap_open_score=-3, gap_extend_score=-1)
    assert all(avx2.smith_waterman_score(query, target, gap_open_score=-3, gap_extend_score=-1) == first
               for _ in range(5))


UNSUPPORTED_DTYPE = ("ndarray dtype is not supported for alignment; supported dtypes are int8/16/32/64, "
                     "uint8/16/32/64, and float16/32/64. Object-dtype arrays, record dtypes, and non-contiguous "
                     "arrays are rejected \u2014 use a list for object-typed sequences")
MIXED = ("ndarray inputs can only align against another ndarray of the same dtype; mixing ndarray with "
         "bytes/str/sequence is not supported")
CHANNEL = "Farrar token channel supports at most 256 distinct symbols"
NARROWER = "width cannot be narrower than the automatically selected kernel width"
BAD_WIDTH = "width must be None, 0, 8, 16, 32, or 64"
OVERFLOW = "alignment score bound exceeds the 64-bit kernel capacity"


@pytest.mark.parametrize(
    "query, target, kwargs, error, message",
    [
        (b"abc", "abc", dict(), TypeError, "bytes and str inputs cannot be aligned directly against each other"),
        ("abc", b"abc", dict(gap_score=1, width=7), TypeError,
         "bytes and str inputs cannot be aligned directly against each other"),
        (np.arange(6, dtype=np.int32)[::2], np.arange(3, dtype=np.int32), dict(), TypeError, UNSUPPORTED_DTYPE),
        (np.array([1, 2], dtype=np.int32), np.array([True]), dict(), TypeError, UNSUPPORTED_DTYPE),
        (np.array([1j]), np.array([1j]), dict(), TypeError, UNSUPPORTED_DTYPE),
        (np.array([1, "a"], dtype=object), np.array([1], dtype=object), dict(), TypeError, UNSUPPORTED_DTYPE),
        (np.zeros(2, dtype="i4,i4"), np.zeros(2, dtype="i4,i4"), dict(), TypeError, UNSUPPORTED_DTYPE),
        (np.array([1, 2], dtype=np.int32), [1, 2], dict(), TypeError, MIXED),
        (b"ab", bytearray(b"ab"), dict(), TypeError, MIXED),
        (np.array([1], dtype=np.int16), np.array([1], dtype=np.uint16), dict(), TypeError,
         "ndarray query and target must share the same dtype"),
        (np.array([1], dtype=np.int8), np.array([1], dtype=np.int8), dict(gap_score=1), TypeError, SCORE_ONLY),
        (None, "a", dict(), TypeError, "query must be bytes, str, or a sequence of immutable hashable objects"),
        ("a", 5, dict(), TypeError, "target must be bytes, str, or a sequence of immutable hashable objects"),
        ("a", 5, dict(gap_open_score=-2, gap_extend_score=-1), TypeError,
         "target must be bytes, str, or a sequence of immutable hashable objects"),
        ([[1]], [1], dict(), TypeError, "unhashable type: 'list'"),
        (tuple(range(200)), tuple(range(100, 257)), dict(), ValueError,
         "Farrar token channel supports at most 256 distinct symbols"),
        (b"a", b"b", dict(match_score=1 << 62, width=7), OverflowError, OVERFLOW),
        (b"a", b"b", dict(match_score=1 << 62, gap_score=1, width=7), OverflowError, OVERFLOW),
        # ... but on the linear striped road a str's storage floor is tested first.
        ("a", "b", dict(match_score=1 << 62, width=7), ValueError, NARROWER),
        ("a", "", dict(match_score=-(1 << 63)), OverflowError, OVERFLOW),
        ("a", "b", dict(match_score=1 << 62, gap_open_score=-2, gap_extend_score=-1, width=7), OverflowError,
         OVERFLOW),
        ("a" * 40, "a" * 40, dict(width=8), ValueError, NARROWER),
        ("a" * 40, "a" * 40, dict(gap_open_score=-3, gap_extend_score=-1, width=8), ValueError, NARROWER),
        ("a" * 40, "a" * 40, dict(width=12), ValueError, BAD_WIDTH),
        ("a", "b", dict(width=1 << 31), ValueError, BAD_WIDTH),
        # The first fault in the order of the checks decides.
        (np.array([True]), [1], dict(), TypeError, UNSUPPORTED_DTYPE),
        (np.array([1], dtype=np.int16), np.arange(300, dtype=np.uint16), dict(), TypeError,
         "ndarray query and target must share the same dtype"),
        ([[1]], [1], dict(width=12), TypeError, "unhashable type: 'list'"),
        (tuple(range(257)), (), dict(match_score=1 << 62, width=12), ValueError,
         "Farrar token channel supports at most 256 distinct symbols"),
        ("a", "b", dict(width=-1), RuntimeError, "std::bad_cast"),
        ("a", "b", dict(width=8.0), RuntimeError, "std::bad_cast"),
        ("a", "b", dict(gap_open_score=1.5), RuntimeError, "std::bad_cast"),
        ("a", "b", dict(gap_extend_score="x"), RuntimeError, "std::bad_cast"),
        # An explicit width below the storage of a str fails before any
        # tokenising on the striped road.
        ("\u0400" * 2, "ab" + "".join(map(chr, range(0x500, 0x600))), dict(width=8), ValueError, NARROWER),
    ],
)
def test_errors(avx2, query, target, kwargs, error, message):
    gap_open = kwargs.get("gap_open_score", kwargs.get("gap_score", -1))
    differs = is_buffer(query) or is_buffer(target) or message in (NARROWER, CHANNEL)
    if differs and is_swar(avx2) and gap_open == kwargs.get("gap_extend_score", gap_open):
        pytest.skip("_swar's linear road builds a token pair (test_swar_linear.py)")
    with pytest.raises(error) as info:
        avx2.smith_waterman_score(query, target, **kwargs)
    assert str(info.value) == message


def test_non_integer_scores_are_argument_errors(avx2):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        avx2.smith_waterman_score("a", "b", match_score=1.5)


def test_empty_sides_need_no_width(avx2):
    # Both sides empty: the bound is 0 whatever the scores.
    assert avx2.smith_waterman_score("", "", match_score=-(1 << 63), width=8) == 0
    assert avx2.smith_waterman_score(b"", b"", gap_open_score=-(1 << 63), gap_extend_score=5) == 0


@pytest.mark.parametrize("bound, width", [(127, 8), (128, 16), (32767, 16), (32768, 32), (2147483647, 32),
                                          (2147483648, 64)])
@pytest.mark.parametrize("gaps", [dict(gap_score=-1), dict(gap_open_score=-2, gap_extend_score=-1)])
def test_automatic_width_boundaries(avx2, bound, width, gaps):
    # One symbol against nothing: the bound is the match score itself.
    assert avx2.smith_waterman_score(b"a", b"", match_score=bound, width=width, **gaps) == 0
    if width > 8:
        with pytest.raises(ValueError, match="^width cannot be narrower"):
            avx2.smith_waterman_score(b"a", b"", match_score=bound, width=width // 2, **gaps)
