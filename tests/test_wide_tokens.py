"""The wide-token route: buffers of 2-, 4- and 8-byte elements and text with
more than 256 distinct code points, for pairs and batches, local and global,
linear and affine, against the full-recurrence references; lanes wide enough
for the score whatever the token width; the same tokens scoring the same
whatever their input kind."""
import zlib

import numpy as np
import pytest

from conftest import avx2_only
from reference.align import _alphabet, nw_score, sw_score
from swar_roads import is_buffer, is_swar

ARRAYS_REFUSED = "_swar's linear road builds token pairs, which take no arrays (test_swar_linear.py)"


@pytest.fixture(autouse=True)
def wide_route_only(module):
    avx2_only(module, "the wide-token route (the portable module takes 8-bit tokens or token pairs)")

WIDE_DTYPES = ["int16", "uint16", "float16", "int32", "uint32", "float32", "int64", "uint64", "float64"]

# (match, mismatch, gap_open, gap_extend): every gap sign, linear and affine.
SCORE_SETS = [
    (2, -1, -1, -1),
    (3, 1, -2, -2),  # positive mismatch
    (2, -1, 0, 0),
    (2, -1, -5, -1),
    (2, -1, -1, -3),
    (2, -1, 1, 1),  # positive linear gap
    (2, -1, -5, 1),  # positive extend
    (2, -1, 2, -1),  # positive open
]


def kwargs(scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def wide_text(rng, length, alphabet):
    return "".join(alphabet[int(i)] for i in rng.integers(0, len(alphabet), length))


def text_alphabet(size, base=0x400):
    return [chr(base + i) for i in range(size)]


def random_inputs(kind, rng, len_q, lengths):
    """A query and targets of one wide kind; some targets are mutated copies
    of the query, one is empty."""
    if kind == "str":
        alphabet = text_alphabet(300)
        pick = lambda n: [alphabet[int(i)] for i in rng.integers(0, 8, n)]  # noqa: E731
        # The 300-symbol alphabet is spread over the query so that the union
        # exceeds 256 code points while the sides share a few symbols.
        q = pick(len_q) + alphabet[8:]
        make = "".join
    else:
        alphabet = _alphabet(kind, 6, rng)
        pick = lambda n: [alphabet[int(i)] for i in rng.integers(0, len(alphabet), n)]  # noqa: E731
        q = pick(len_q)
        make = lambda items: np.array(items, dtype=kind)  # noqa: E731
    targets = []
    for n in lengths:
        if rng.random() < 0.4 and q:
            t = [x if rng.random() > 0.2 else pick(1)[0] for x in q[:n]]
        else:
            t = pick(n)
        targets.append(make(t))
    targets.append(make([]))
    return make(q), targets


def listed(scores):
    return np.asarray(scores).tolist()


def references(query, target, scores):
    return sw_score(query, target, *scores), nw_score(query, target, *scores)


def refuses_arrays(avx2, query, scores):
    """`_swar`'s linear roads refuse buffer objects."""
    return is_swar(avx2) and is_buffer(query) and scores[2] == scores[3]


def resolved_gaps(kw):
    gap_open = kw.get("gap_open_score", kw.get("gap_score", -1))
    return gap_open, kw.get("gap_extend_score", gap_open)


@pytest.mark.parametrize("kind", WIDE_DTYPES + ["str"])
@pytest.mark.parametrize("scores", SCORE_SETS)
def test_pairs_and_batches_match_the_reference(avx2, kind, scores):
    rng = np.random.default_rng(zlib.crc32(repr((kind, scores)).encode()))
    for _ in range(3):
        len_q = int(rng.integers(0, 40))
        query, targets = random_inputs(kind, rng, len_q, [int(rng.integers(0, 45)) for _ in range(4)])
        if refuses_arrays(avx2, query, scores):
            for name, t in [("smith_waterman_score", targets[0]), ("needleman_wunsch_scores", targets)]:
                with pytest.raises(TypeError, match="only supported on the score-only path"):
                    getattr(avx2, name)(query, t, **kwargs(scores))
            continue
        expected = [references(query, t, scores) for t in targets]
        for t, (sw, nw) in zip(targets, expected):
            assert avx2.smith_waterman_score(query, t, **kwargs(scores)) == sw
            assert avx2.needleman_wunsch_score(query, t, **kwargs(scores)) == nw
        assert listed(avx2.smith_waterman_scores(query, targets, **kwargs(scores))) == [e[0] for e in expected]
        assert listed(avx2.needleman_wunsch_scores(query, targets, **kwargs(scores))) == [e[1] for e in expected]


@pytest.mark.parametrize("dtype", ["int16", "uint32", "int64", "float64"])
@pytest.mark.parametrize("scores", SCORE_SETS)
def test_wide_arrays_score_as_bytes(avx2, dtype, scores):
    # Tokens below 256: the wide route and the 8-bit road agree.
    rng = np.random.default_rng(7)
    for _ in range(4):
        q = rng.integers(0, 5, int(rng.integers(0, 30))).tolist()
        t = rng.integers(0, 5, int(rng.integers(0, 30))).tolist()
        wq, wt = np.array(q, dtype=dtype), np.array(t, dtype=dtype)
        if refuses_arrays(avx2, wq, scores):
            pytest.skip(ARRAYS_REFUSED)
        for name in ("smith_waterman_score", "needleman_wunsch_score"):
            f = getattr(avx2, name)
            assert f(wq, wt, **kwargs(scores)) == f(bytes(q), bytes(t), **kwargs(scores))
        for name in ("smith_waterman_scores", "needleman_wunsch_scores"):
            f = getattr(avx2, name)
            assert listed(f(wq, [wt, wq], **kwargs(scores))) == listed(f(bytes(q), [bytes(t), bytes(q)], **kwargs(scores)))


@pytest.mark.parametrize("call, query, target, kw, expected", [
    # Positive gaps take the 8-bit road's kernels: borders as for bytes.
    ("smith_waterman_score", np.arange(1, 6, dtype=np.int32), np.array([9], dtype=np.int32),
     dict(gap_score=1), 5),
    ("smith_waterman_score", np.arange(1, 5, dtype=np.int16), np.array([9], dtype=np.int16),
     dict(gap_open_score=-5, gap_extend_score=1), 0),
    # Lanes as wide as the score needs, not as the tokens.
    ("smith_waterman_score", np.arange(20000, dtype=np.int16), np.arange(20000, dtype=np.int16), {}, 40000),
    ("needleman_wunsch_score", np.arange(20000, dtype=np.int16) % 300, np.arange(20000, dtype=np.int16) % 300,
     dict(gap_open_score=-3, gap_extend_score=-1), 40000),
    ("smith_waterman_score", np.arange(20000, dtype=np.int16) % 300, np.arange(20000, dtype=np.int16) % 300,
     dict(gap_open_score=-3, gap_extend_score=-1, width=64), 40000),
    ("smith_waterman_score", np.zeros(3, dtype=np.uint32), np.zeros(3, dtype=np.uint32),
     dict(match_score=1 << 40), 3 << 40),
    ("needleman_wunsch_score", np.zeros(0, dtype=np.int64), np.arange(3, dtype=np.int64), {}, -3),
    # A C-contiguous array of several dimensions aligns as its elements in order.
    ("smith_waterman_score", np.arange(6, dtype=np.uint32).reshape(2, 3), np.arange(6, dtype=np.uint32), {}, 12),
    # Bit patterns: -0.0 and 0.0 differ, equal NaNs match.
    ("smith_waterman_score", np.array([0.0, np.nan], dtype=np.float32), np.array([-0.0, np.nan], dtype=np.float32),
     {}, 2),
])
def test_pair_cases(avx2, call, query, target, kw, expected):
    if refuses_arrays(avx2, query, (0, 0) + resolved_gaps(kw)):
        pytest.skip(ARRAYS_REFUSED)
    assert getattr(avx2, call)(query, target, **kw) == expected


def test_long_batches_get_wide_lanes(avx2):
    if is_swar(avx2):
        pytest.skip(ARRAYS_REFUSED)
    a = np.arange(20000, dtype=np.int16) % 300
    b = a.copy()
    b[10000] = -1
    assert listed(avx2.smith_waterman_scores(a, [a, b, a[:5]])) == [40000, 39997, 10]
    assert listed(avx2.needleman_wunsch_scores(a, [a, a[:19999]])) == [40000, 39997]


@pytest.mark.parametrize("distinct", [257, 5000, 65535, 65536, 70000])
def test_large_text_alphabets(avx2, distinct):
    # A short query against a target holding the whole alphabet: 16-bit dense
    # codes up to 65 535 code points, 32-bit code points beyond.
    rng = np.random.default_rng(distinct)
    alphabet = [chr(c) for c in range(0x100, 0x100 + distinct + 2048) if not 0xD800 <= c < 0xE000][:distinct]
    target = "".join(alphabet)
    query = wide_text(rng, 25, alphabet[:4]) + target[1000 % distinct:1000 % distinct + 10]
    for scores in [(2, -1, -1, -1), (2, -1, -3, -1), (2, -1, 1, 1)]:
        sw, nw = references(query, target, scores)
        assert avx2.smith_waterman_score(query, target, **kwargs(scores)) == sw
        assert avx2.needleman_wunsch_score(query, target, **kwargs(scores)) == nw
        if scores[2] <= 0:
            assert listed(avx2.smith_waterman_scores(query, [target, query])) == [sw_score(query, target), 2 * len(query)]


def test_text_route_boundaries(avx2):
    # 256 distinct code points stay on the 8-bit road, 257 take the route;
    # either way the score is the reference's.
    for n in (256, 257):
        alphabet = text_alphabet(n)
        q, t = "".join(alphabet[: n // 2]), "".join(alphabet[n // 2:]) + alphabet[0]
        assert avx2.smith_waterman_score(q, t) == sw_score(q, t)
        assert listed(avx2.needleman_wunsch_scores(q, [t, q])) == [nw_score(q, t), 2 * len(q)]


def test_large_profiles_leave_the_striped_kernels(avx2):
    # 9 000 distinct shared symbols in 32-bit lanes: a striped profile of
    # 9 001 rows x 9 000 slots would pass the memory budget.
    alphabet = text_alphabet(9000, base=0x4E00)
    query = "".join(alphabet)
    target = query[4500:] + "x" + query[:4500]
    assert avx2.smith_waterman_score(query, target) == 9000
    assert avx2.smith_waterman_score(query, target, gap_open_score=-3, gap_extend_score=-1) == 9000
    assert listed(avx2.needleman_wunsch_scores(query, [query, target])) == [18000, nw_score(query, target)]


@pytest.mark.parametrize("call, error, message", [
    (lambda m: m.smith_waterman_scores(np.arange(3, dtype=np.int16), [np.arange(2, dtype=np.int16), [1, 2]]),
     TypeError, "ndarray inputs can only align against another ndarray of the same dtype"),
    (lambda m: m.needleman_wunsch_scores(np.arange(3, dtype=np.int16), [np.arange(2, dtype=np.uint16)]),
     TypeError, "ndarray query and targets must all share the same dtype"),
    # Pairs that are not wide keep the 8-bit road's errors.
    (lambda m: m.smith_waterman_score(np.arange(3, dtype=np.int16), np.arange(3, dtype=np.uint16)), TypeError,
     "ndarray query and target must share the same dtype"),
    (lambda m: m.smith_waterman_score("".join(map(chr, range(0x400, 0x600))), b"ab"), TypeError,
     "bytes and str inputs cannot be aligned directly against each other"),
    (lambda m: m.smith_waterman_score(np.arange(3, dtype=np.int16), np.arange(3, dtype=np.int16), width=7),
     ValueError, "width must be None, 0, 8, 16, 32, or 64"),
    (lambda m: m.smith_waterman_score(np.arange(100, dtype=np.int16), np.arange(100, dtype=np.int16),
                                      match_score=200, width=16),
     ValueError, "width cannot be narrower than the automatically selected kernel width"),
    (lambda m: m.needleman_wunsch_score(np.arange(2, dtype=np.int64), np.arange(2, dtype=np.int64),
                                        match_score=1 << 61), OverflowError,
     "alignment score bound exceeds the 64-bit kernel capacity"),
    (lambda m: m.smith_waterman_scores(np.arange(2, dtype=np.int64), [np.arange(2, dtype=np.int64)],
                                       match_score=1 << 61), OverflowError,
     "alignment score bound exceeds the 64-bit kernel capacity"),
])
def test_errors(avx2, call, error, message):
    if is_swar(avx2) and message.startswith(("ndarray", "width", "alignment score")):
        error, message = TypeError, "only supported on the score-only path"  # every case holds arrays
    with pytest.raises(error, match=message):
        call(avx2)


def test_batch_ignores_a_bad_width(avx2):
    if is_swar(avx2):
        pytest.skip(ARRAYS_REFUSED)
    q = np.arange(5, dtype=np.int16)
    assert listed(avx2.smith_waterman_scores(q, [q], width=7)) == [10]
    assert avx2.smith_waterman_top_k(q, [q[:2], q], k=1)[0][1] == 10


@pytest.mark.parametrize("dtype", ["int16", "int32"])
def test_fixed_length_queries(avx2, dtype):
    if is_swar(avx2):
        pytest.skip(ARRAYS_REFUSED)
    # 1024-symbol queries run the fixed-length linear kernels on wide profiles.
    rng = np.random.default_rng(5)
    query, targets = random_inputs(dtype, rng, 1024, [1000, 300])
    for t in targets:
        assert avx2.smith_waterman_score(query, t, gap_score=-2) == sw_score(query, t, 2, -1, -2)
    assert listed(avx2.smith_waterman_scores(query, targets, gap_score=-2)) == [
        sw_score(query, t, 2, -1, -2) for t in targets]
