"""Alignment batches: smith_waterman_scores, needleman_wunsch_scores,
smith_waterman_farrar_scores and smith_waterman_top_k against the pair
functions and the full-recurrence references, target by target; the pinned
smith_waterman_farrar_score; the batch input rules and errors."""
import re

import numpy as np
import pytest

from reference.align import KINDS, _alphabet, lane_width, make_input, nw_score, score_bound, sw_score
from reference.edit_metrics import top_k as reference_top_k
from swar_roads import SCORE_ONLY, is_swar

WIDTHS = (8, 16, 32, 64)

# (match, mismatch, gap_open, gap_extend): linear and affine batch roads, and
# positive gaps, which score target by target with the pair functions.
SCORE_SETS = [
    (2, -1, -1, -1),
    (5, -3, -2, -2),
    (1, -1, 0, 0),
    (3, 1, -2, -2),  # positive mismatch: padding lanes must not count
    (0, 0, -1, -1),
    (2, -1, -5, -1),
    (2, -1, -1, -3),  # extending dearer than opening
    (3, 2, -4, -1),
    (2, -1, 1, 1),  # positive linear gap: per-target road
    (2, -1, -2, 1),  # positive extend: per-target road
]

MIXED_KINDS = "bytes and str inputs cannot be aligned directly against each other"


def kwargs(scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def random_batch(kind, rng, len_q, lengths, alphabet_size):
    """A query and targets of one kind over one alphabet: some targets mutated
    copies of the query, one repeated, one empty."""
    alphabet = _alphabet(kind, alphabet_size, rng)
    pick = lambda n: [alphabet[int(i)] for i in rng.integers(0, len(alphabet), n)]  # noqa: E731
    q = pick(len_q)
    targets = []
    for n in lengths:
        if n and q and rng.random() < 0.4:
            t = [x if rng.random() > 0.2 else alphabet[int(rng.integers(len(alphabet)))] for x in q][:n]
            t += pick(n - len(t))
        else:
            t = pick(n)
        targets.append(make_input(kind, t))
    targets.append(make_input(kind, []))
    targets.insert(1, targets[0])
    return make_input(kind, q), targets


def pair_road_floor(query, targets, scores):
    """Narrowest width the pair functions accept for an explicit width beyond
    the score bound: the positive-gap road's token width, the linear striped
    road's str storage width."""
    if scores[2] != scores[3]:
        return 8
    sides = [query] + list(targets)
    if scores[2] > 0 and not isinstance(query, (bytes, str)):
        return 8 if isinstance(query, np.ndarray) else (8 if len({x for s in sides for x in s}) < 256 else 16)
    codes = [c if isinstance(c, int) else ord(c) for s in sides if isinstance(s, (bytes, str)) for c in s]
    if scores[2] > 0:
        top = max(codes, default=0)
        return 8 if top <= 255 else 16 if top <= 65535 else 32
    chars = [c for s in sides if isinstance(s, str) for c in map(ord, s)]
    return max([8] + [8 if c <= 0xFF else 16 if c <= 0xFFFF else 32 for c in chars])


def batch_widths(query, targets, scores):
    longest = max((len(t) for t in targets), default=0)
    auto = lane_width(score_bound(len(query), longest, *scores))
    floor = max(auto, pair_road_floor(query, targets, scores))
    return [None] + [w for w in WIDTHS if w >= floor]


def outcome(call):
    """The call's value as a list, or the type of the exception it raised."""
    try:
        value = call()
    except (TypeError, ValueError) as error:
        return type(error)
    return value.tolist() if isinstance(value, np.ndarray) else value


def check_batch(avx2, query, targets, scores):
    """Every batch function equals its pair function on every target, at
    every width both roads accept, and the reference wherever the pair
    function takes the input (the positive-gap pair roads refuse arrays, and
    then so do the batches)."""
    sw_expected = [sw_score(query, t, *scores) for t in targets]
    nw_expected = [nw_score(query, t, *scores) for t in targets]
    for width in batch_widths(query, targets, scores):
        args = kwargs(scores, width)
        sw = outcome(lambda: [avx2.smith_waterman_score(query, t, **args) for t in targets])
        assert sw in (sw_expected, TypeError)
        assert outcome(lambda: avx2.smith_waterman_scores(query, targets, **args)) == sw, (query, targets, width)
        assert avx2.smith_waterman_scores(query, targets[:0], **args).dtype == np.int64
        nw = outcome(lambda: [avx2.needleman_wunsch_score(query, t, **args) for t in targets])
        assert nw in (nw_expected, TypeError)
        assert outcome(lambda: avx2.needleman_wunsch_scores(query, targets, **args)) == nw, (query, targets, width)
        farrar = outcome(lambda: avx2.smith_waterman_farrar_scores(query, targets, **args))
        if scores[2] <= 0 and scores[3] <= 0:
            assert farrar == sw_expected
        else:
            assert farrar == [avx2.smith_waterman_farrar_score(query, t, **args) for t in targets]
        for k in (0, 1, 3, len(targets)):
            top = outcome(lambda: avx2.smith_waterman_top_k(query, targets, k=k, **args))
            assert top == (TypeError if sw is TypeError else reference_top_k(targets, sw_expected, k, True))


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("scores", SCORE_SETS, ids=str)
def test_random_batches_match_the_pairs_and_the_reference(avx2, kind, scores):
    rng = np.random.default_rng(abs(hash((kind, scores))) % 2**32)
    # Short batches reach 8-bit lanes, longer ones the wider lanes and more
    # segments; alphabets small (many matches) and large.
    # Eight targets or more: the global batch scores across targets too.
    for len_q, lengths, alphabet_size in [(5, [3, 7, 1], 3), (17, [16, 40, 2, 33, 9, 1, 17, 25, 12], 6),
                                          (70, [65, 3, 90], 20), (1, [1, 2, 1, 5, 0, 3, 1, 8, 4, 2], 2)]:
        query, targets = random_batch(kind, rng, len_q, lengths, alphabet_size)
        check_batch(avx2, query, targets, scores)


@pytest.mark.parametrize("len_q", [0, 1, 31, 32, 33, 64, 256])
def test_query_lengths_around_the_lane_counts(avx2, len_q):
    rng = np.random.default_rng(len_q)
    query, targets = random_batch("bytes", rng, len_q, [0, 1, 30, 257], 4)
    for scores in [(2, -1, -1, -1), (2, -1, -3, -1), (1, -3, -2, -2)]:
        check_batch(avx2, query, targets, scores)


def test_scores_near_the_8_bit_limit(avx2):
    # A bound of exactly 127 keeps 8-bit lanes; the identical target scores
    # the most any target can.
    query = b"ACGTACGTAC" * 4 + b"A"  # 41 symbols
    targets = [query[:-1] + b"T", query[:21], b"", b"GGGG" * 10 + b"G", query[:40]]
    scores = (3, -3, -3, -3)  # (41 + 41) x 3 = 246 -> 16 bits; keep one of 127 below
    check_batch(avx2, query, targets, scores)
    small = (1, -1, -1, -1)
    q, ts = b"AC" * 32, [b"AC" * 31 + b"A", b"CA" * 30, b"A"]  # (64 + 63) x 1 = 127
    assert avx2.smith_waterman_scores(q, ts, width=8, gap_score=-1, match_score=1).tolist() == [
        sw_score(q, t, *small) for t in ts]
    check_batch(avx2, q, ts, small)


@pytest.mark.parametrize("scores", [(1, -1, -1, -1), (1, -1, -3, -1), (2, -3, -2, -2), (3, 2, -4, -1)], ids=str)
def test_scores_around_127_on_wide_batches(avx2, scores):
    # 16-bit batches whose local scores run from below to above 127: the
    # automatic width scores them on narrow lanes first and must rescore
    # exactly those that reach 127 there.
    rng = np.random.default_rng(5)
    query = b"A" * 150 + bytes(rng.choice(list(b"CGT"), 100).astype(np.uint8))
    match = scores[0]
    targets = [b"A" * (n // match) + b"C" for n in range(118, 138)] + [b"A" * 60 + b"G" + b"A" * 66, b"T" * 300]
    expected = [sw_score(query, t, *scores) for t in targets]
    assert min(expected) < 127 <= max(expected)
    for fn in ("smith_waterman_scores", "smith_waterman_farrar_scores"):
        assert getattr(avx2, fn)(query, targets, **kwargs(scores)).tolist() == expected
        assert getattr(avx2, fn)(query, targets, **kwargs(scores, 16)).tolist() == expected
    assert avx2.smith_waterman_top_k(query, targets, k=4, **kwargs(scores)) == reference_top_k(targets, expected, 4,
                                                                                              True)


@pytest.mark.parametrize("scores", [(2, -1, -1, -1), (2, -1, -11, -1), (1, -3, -2, -4), (3, 3, -1, -1), (2, -1, 1, 1),
                                    (2, -1, 3, -2), (5, -4, -3, -1), (0, -1, 0, 0)], ids=str)
@pytest.mark.parametrize("len_q", [1, 37, 150])
def test_batches_across_targets(avx2, scores, len_q):
    # Many targets of scattered lengths: sorted into groups of 32, 16 or 8
    # lanes whose lanes end at different columns, empty targets between them,
    # some near copies of the query that score past 127.
    rng = np.random.default_rng(len_q)
    query, targets = random_batch("str1", rng, len_q, [int(n) for n in rng.integers(0, 160, 41)], 5)
    sw_expected = [sw_score(query, t, *scores) for t in targets]
    nw_expected = [nw_score(query, t, *scores) for t in targets]
    for width in (None, 32):
        assert avx2.smith_waterman_scores(query, targets, **kwargs(scores, width)).tolist() == sw_expected
        assert avx2.needleman_wunsch_scores(query, targets, **kwargs(scores, width)).tolist() == nw_expected


@pytest.mark.parametrize("magnitude", [100, 204, 205])
def test_global_batches_at_the_16_bit_reach(avx2, magnitude):
    # Bound (80 + 80) x magnitude: 204 gives 32640, inside 16 bits, but with
    # two more gap symbols only 32-bit lanes hold every value across targets;
    # 205 gives a 32-bit batch.
    rng = np.random.default_rng(magnitude)
    query, targets = random_batch("bytes", rng, 80, [80, 79, 1, 80, 40, 80, 3, 77, 80], 3)
    for scores in [(magnitude, -magnitude, -magnitude, -magnitude), (magnitude // 2, -magnitude, -magnitude, -1),
                   (1, -1, -magnitude, -magnitude)]:
        expected = [nw_score(query, t, *scores) for t in targets]
        assert avx2.needleman_wunsch_scores(query, targets, **kwargs(scores)).tolist() == expected


@pytest.mark.parametrize("scores", [(2, -1, -2, -2), (2, -1, -11, -1), (100, -90, -120, -30), (90, -90, -90, -90)],
                         ids=str)
def test_batches_of_mostly_high_scores(avx2, scores):
    # Most targets are near copies of the query and score past 127, so the
    # narrow pass gives up early and the wide kernels score the rest, low
    # scores included: on 16-bit lanes, or 32-bit ones for the large scores.
    rng = np.random.default_rng(2)
    query = bytes(rng.choice(list(b"ACDEFGHIKLMNPQRSTVWY"), 200).astype(np.uint8))
    targets = [bytes(c if rng.random() > 0.1 else 65 for c in query) for _ in range(100)]
    targets += [bytes(rng.choice(list(b"ACGT"), int(rng.integers(1, 200))).astype(np.uint8)) for _ in range(30)]
    targets = [targets[i] for i in rng.permutation(len(targets))]
    expected = [avx2.smith_waterman_score(query, t, **kwargs(scores)) for t in targets]
    assert sum(score >= 127 for score in expected) > 64
    assert avx2.smith_waterman_scores(query, targets, **kwargs(scores)).tolist() == expected
    assert avx2.smith_waterman_scores(query[:100], targets, **kwargs(scores)).tolist() == [
        avx2.smith_waterman_score(query[:100], t, **kwargs(scores)) for t in targets]


def test_1024_symbol_query_takes_the_fixed_length_kernel(avx2):
    rng = np.random.default_rng(7)
    query, targets = random_batch("bytes", rng, 1024, [200, 5, 1024], 4)
    check_batch(avx2, query, targets, (2, -1, -2, -2))


def test_targets_are_read_once(avx2):
    targets = [b"GATTACA", b"CAT", b"", b"TACA"]
    expected = avx2.smith_waterman_scores(b"GCATTAC", targets).tolist()
    for scores in [(2, -1, -1, -1), (2, -1, -3, -1), (2, -1, 1, 1)]:
        args = kwargs(scores)
        for fn in ("smith_waterman_scores", "smith_waterman_farrar_scores"):
            listed = getattr(avx2, fn)(b"GCATTAC", targets, **args).tolist()
            assert getattr(avx2, fn)(b"GCATTAC", (t for t in targets), **args).tolist() == listed
            assert getattr(avx2, fn)(b"GCATTAC", tuple(targets), **args).tolist() == listed
        listed = avx2.smith_waterman_scores(b"GCATTAC", targets, **args).tolist()
        nw = avx2.needleman_wunsch_scores(b"GCATTAC", targets, **args).tolist()
        assert avx2.needleman_wunsch_scores(b"GCATTAC", iter(targets), **args).tolist() == nw
        assert avx2.smith_waterman_top_k(b"GCATTAC", (t for t in targets), k=2, **args) == reference_top_k(
            targets, listed, 2, True)
    assert expected == [avx2.smith_waterman_score(b"GCATTAC", t) for t in targets]

    class Shrinking:
        """Iterates one target fewer every time it is asked."""

        def __init__(self, items):
            self.items = list(items)

        def __iter__(self):
            items, self.items = self.items, self.items[:-1]
            return iter(items)

    for k in (1, 10):
        got = avx2.smith_waterman_top_k(b"GCATTAC", Shrinking(targets), k=k)
        assert got == reference_top_k(targets, expected, k, True)
    assert avx2.smith_waterman_scores(b"GCATTAC", Shrinking(targets)).tolist() == expected


def test_top_k_keeps_the_earlier_of_equal_scores(avx2):
    targets = ["abc", "xyz", "abd", "abc", "zab"]
    scores = [avx2.smith_waterman_score("abcd", t) for t in targets]
    got = avx2.smith_waterman_top_k("abcd", targets, k=2)
    assert got == reference_top_k(targets, scores, 2, True)
    assert all(item is targets[index] for item, _, index in got)
    assert avx2.smith_waterman_top_k("abcd", [], k=3) == []
    assert avx2.smith_waterman_top_k("abcd", targets, k=0) == []


@pytest.mark.parametrize("query, targets", [
    (b"ab", ["a", "b"]),
    ("ab", [b"a"]),
    (b"ab", [b"a", "b"]),  # one str target among bytes ones
    ("ab", ["a", b"b", "c"]),  # one bytes target among str ones
])
@pytest.mark.parametrize("scores", [(2, -1, -1, -1), (2, -1, -3, -1), (2, -1, 1, 1)], ids=str)
def test_bytes_and_str_targets_raise_as_the_pairs_do(avx2, query, targets, scores):
    for fn in ("smith_waterman_scores", "smith_waterman_farrar_scores", "needleman_wunsch_scores"):
        with pytest.raises(TypeError, match=MIXED_KINDS):
            getattr(avx2, fn)(query, targets, **kwargs(scores))
    with pytest.raises(TypeError, match=MIXED_KINDS):
        avx2.smith_waterman_top_k(query, targets, **kwargs(scores))


def test_sequence_targets_share_the_alphabet_with_text(avx2):
    # A str query against tuple targets, and a bytes query against list
    # targets, take the object channel as their pairs do.
    for query, targets in [("abc", [("a", "b"), ["c", "x"], "bc"]), (b"ab", [[97, 1], (98,), []])]:
        for scores in [(2, -1, -1, -1), (2, -1, -3, -1)]:
            got = avx2.smith_waterman_scores(query, targets, **kwargs(scores)).tolist()
            assert got == [avx2.smith_waterman_score(query, t, **kwargs(scores)) for t in targets]
            assert got == [sw_score(query, t, *scores) for t in targets]


def test_str_storage_kinds_mix_in_one_batch(avx2):
    # One- and two-byte strings share the direct table, a four-byte one sends
    # the batch through the code-point map; the scores are the same.
    query = "ab\u0100c"
    for extra in ["c\u0100", "\U0001F600b"]:
        targets = ["a", "abc", extra, ""]
        got = avx2.smith_waterman_scores(query, targets).tolist()
        assert got == [sw_score(query, t) for t in targets]


def test_empty_targets_give_empty_results(avx2):
    for fn in ("smith_waterman_scores", "smith_waterman_farrar_scores", "needleman_wunsch_scores"):
        for gap in (-1, 1):
            out = getattr(avx2, fn)("abc", [], gap_score=gap)
            assert out.dtype == np.int64 and out.shape == (0,)
            out[:] = 0  # writable
    assert avx2.smith_waterman_top_k("abc", iter([])) == []


def test_farrar_score_is_pinned_to_the_striped_kernels(avx2):
    rng = np.random.default_rng(3)
    for scores in [(2, -1, 1, 1), (3, -2, 2, 2), (2, -1, 1, -1), (2, -1, -2, 1), (2, -1, -5, -1), (2, -1, -2, -2)]:
        for _ in range(10):
            query, targets = random_batch("str1", rng, int(rng.integers(1, 40)), [int(rng.integers(0, 40))], 4)
            for t in targets:
                assert avx2.smith_waterman_farrar_score(query, t, **kwargs(scores)) == sw_score(query, t, *scores)
    # No wide-token route: 257 distinct symbols are refused.
    text = "".join(chr(0x100 + i) for i in range(257))
    with pytest.raises(ValueError, match="Farrar token channel supports at most 256 distinct symbols"):
        avx2.smith_waterman_farrar_score(text, "a")


# Messages of the checks that look at a whole batch at once.
BATCH_INPUT_MESSAGES = {
    "ndarray query and targets must all share the same dtype",
    "ndarray target dtype is not supported for alignment",
    "ndarray query dtype is not supported for alignment",
    "ndarray targets cannot align against a non-ndarray query; convert all sides to the same input kind",
}


@pytest.mark.parametrize("call, error, message", [
    (lambda m: m.smith_waterman_scores("ab", "abc"), TypeError,
     "targets must be an iterable of target sequences, not a single str/bytes"),
    (lambda m: m.needleman_wunsch_scores("ab", b"abc", gap_score=2), TypeError,
     "targets must be an iterable of target sequences, not a single str/bytes"),
    (lambda m: m.smith_waterman_top_k("ab", 5), TypeError, "targets must be a sequence of target sequences"),
    (lambda m: m.smith_waterman_scores("ab", 5, gap_score=1), TypeError,
     "targets must be a sequence of target sequences"),
    (lambda m: m.smith_waterman_scores(np.arange(3, dtype=np.int32), [np.arange(2, dtype=np.int32),
                                                                      np.arange(2, dtype=np.int64)]),
     TypeError, "ndarray query and targets must all share the same dtype"),
    (lambda m: m.smith_waterman_scores(np.arange(3, dtype=np.int32), [np.arange(2, dtype=np.int32), [1, 2]]),
     TypeError, "ndarray inputs can only align against another ndarray of the same dtype"),
    (lambda m: m.smith_waterman_scores(np.arange(3, dtype=np.int32), [np.array([1j])]),
     TypeError, "ndarray target dtype is not supported for alignment"),
    (lambda m: m.smith_waterman_scores(np.array([1j]), [np.array([1j])]),
     TypeError, "ndarray query dtype is not supported for alignment"),
    (lambda m: m.smith_waterman_scores([1, 2], [np.arange(2)]), TypeError,
     "ndarray targets cannot align against a non-ndarray query; convert all sides to the same input kind"),
    (lambda m: m.smith_waterman_scores("ab", [[1], 5]), TypeError, "target must be bytes, str, or a sequence"),
    (lambda m: m.smith_waterman_scores("ab", [[{}]]), TypeError, "unhashable"),
    # Sequences of objects keep the 256-symbol limit; text and arrays past it
    # take the wide-token route.
    (lambda m: m.needleman_wunsch_scores(tuple(range(200)), [tuple(range(150, 300))]),
     ValueError, "Farrar token channel supports at most 256 distinct symbols"),
    # The bound takes the longest target: (10 + 60) x 2 = 140 needs 16 bits.
    (lambda m: m.smith_waterman_scores("a" * 10, ["a" * 3, "b" * 60], width=8), ValueError,
     "width cannot be narrower than the automatically selected kernel width"),
    (lambda m: m.smith_waterman_scores("ab", ["a"], width=12), ValueError, "width must be None, 0, 8, 16, 32, or 64"),
    (lambda m: m.smith_waterman_scores("ab", ["a"], match_score=-2**63), OverflowError,
     "alignment score bound exceeds the 64-bit kernel capacity"),
    (lambda m: m.smith_waterman_top_k("ab", ["a"], width=-1), RuntimeError, "std::bad_cast"),
])
def test_errors(avx2, call, error, message):
    if is_swar(avx2) and message.startswith("ndarray"):
        error, message = TypeError, re.escape(SCORE_ONLY)  # the linear road's token pairs take no arrays
    if is_swar(avx2) and message.startswith("Farrar token channel"):
        pytest.skip("_swar's linear road takes any number of symbols (test_swar_linear.py)")
    with pytest.raises(error, match=message):
        call(avx2)


def test_array_batches(avx2):
    rng = np.random.default_rng(11)
    for dtype in ("int8", "uint16", "float32", "int64"):
        query = rng.integers(0, 5, 40).astype(dtype)
        targets = [rng.integers(0, 5, n).astype(dtype) for n in (0, 12, 50)]
        for scores in [(2, -1, -2, -2), (2, -1, -4, -1)]:
            if is_swar(avx2) and scores[2] == scores[3]:
                with pytest.raises(TypeError, match=re.escape(SCORE_ONLY)):
                    avx2.smith_waterman_scores(query, targets, **kwargs(scores))
                continue
            check_batch(avx2, query, targets, scores)
    if is_swar(avx2):
        return
    # -0.0 and 0.0 are two symbols.
    assert avx2.smith_waterman_scores(np.array([0.0]), [np.array([-0.0]), np.array([0.0])]).tolist() == [0, 2]
