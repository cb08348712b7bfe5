"""`_swar`'s linear score roads: smith_waterman_score, needleman_wunsch_score,
their batch and top-k forms (token pairs, closed forms, row DP) and the Farrar
road with its prepared object, against the plain row recurrences; what sets
them apart from `_avx2` (arrays refused, any number of symbols, exact scores
for positive gaps on the Farrar road) and where the two agree."""
import re
import zlib

import numpy as np
import pytest

from reference.align import lane_width, nw_score, random_pair, score_bound, sw_score
from reference.rowdp import nw_rowdp, sw_rowdp
from swar_roads import SCORE_ONLY

swar = pytest.importorskip("quendril._swar")

WIDTHS = (8, 16, 32, 64)
NARROWER = "width cannot be narrower than the automatically selected kernel width"
CHANNEL = "Farrar token channel supports at most 256 distinct symbols"
SINGLE_TEXT = "targets must be an iterable of target sequences, not a single str/bytes"
NOT_A_SEQUENCE = "targets must be a sequence of target sequences"

# (match, mismatch, gap): every sign of every score.
SCORES = [
    (2, -1, -1),
    (5, -3, -2),
    (2, -1, 0),
    (2, -1, 1),  # positive gap
    (3, -4, 2),
    (0, -4, 2),
    (3, 1, -2),  # positive mismatch
    (1, 3, -1),  # mismatch above match
    (2, 2, -1),  # equal substitution scores
    (-1, -2, -1),  # nothing positive
    (-2, 1, 1),
]
# Scale factors that move the score bound of ~100 cells into each lane width.
SCALES = (1, 300, 10**6, 10**12)

WIDE_TEXT = [chr(0x400 + i) for i in range(300)]
ASTRAL_TEXT = [chr(0x1F300 + i) for i in range(300)]
OBJECTS = [1, "a", (2, 3), None, b"x", 2.5, frozenset({1}), "b", -7, ("z",)] + [f"s{i}" for i in range(300)]


def random_inputs(kind, rng, len_q, lengths, size):
    """A query and targets of one kind over `size` symbols; "str_wide" and
    "tuple_wide" append 260 symbols of their own to the last target so that
    the inputs hold more than 256 distinct symbols."""
    if kind == "bytes":
        alphabet, make = [bytes([int(b)]) for b in rng.choice(256, size, replace=False)], b"".join
    elif kind.startswith("str"):
        pool = {"str1": [chr(c) for c in range(0x20, 0x100)], "str_wide": WIDE_TEXT, "str4": ASTRAL_TEXT}[kind]
        alphabet, make = [pool[int(i)] for i in rng.choice(len(pool) - 40, size, replace=False)], "".join
    else:
        alphabet, make = OBJECTS[:size], tuple
    pick = lambda n: [alphabet[int(i)] for i in rng.integers(0, size, n)]  # noqa: E731
    query = pick(len_q)
    targets = []
    for n in lengths:
        if rng.random() < 0.5 and query:
            targets.append([x if rng.random() > 0.2 else pick(1)[0] for x in query[:n]] + pick(max(0, n - len_q)))
        else:
            targets.append(pick(n))
    if kind == "str_wide":
        targets[-1] += WIDE_TEXT[-40:] + [chr(0x2000 + i) for i in range(220)]
    if kind == "tuple_wide":
        targets[-1] += OBJECTS[-260:]
    return make(query), [make(t) for t in targets]


def token_floor(query, target):
    """Narrowest token width of a token pair: bytes and one-byte str tokens
    are their values, other str their code points, sequences dense numbers."""
    if isinstance(query, bytes):
        return 8
    if isinstance(query, str):
        top = max(map(ord, query + target), default=0)
        return 8 if top < 256 else 16 if top < 65536 else 32
    distinct = len(set(query) | set(target))
    return 8 if distinct < 256 else 16


def widths_for(query, target, scores):
    floor = max(lane_width(score_bound(len(query), len(target), *scores)), token_floor(query, target))
    return [None] + [w for w in WIDTHS if w >= floor]


def kw(scores, width=None):
    match, mismatch, gap = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_score=gap, width=width)


@pytest.mark.parametrize("kind", ["bytes", "str1", "str_wide", "str4", "tuple", "tuple_wide"])
@pytest.mark.parametrize("scores", SCORES, ids=str)
def test_linear_roads_match_the_row_recurrence(kind, scores):
    rng = np.random.default_rng(zlib.crc32(repr((kind, scores)).encode()))
    for scale in SCALES:
        scaled = tuple(s * scale for s in scores)
        len_q = int(rng.choice([0, 1, 7, 8, 9, 31, 33, int(rng.integers(1, 50))]))
        query, targets = random_inputs(kind, rng, len_q, [int(rng.integers(0, 45)) for _ in range(3)] + [0],
                                       int(rng.choice([1, 2, 4, 20])))
        sw = [sw_rowdp(query, t, *scaled) for t in targets]
        nw = [nw_rowdp(query, t, *scaled) for t in targets]
        for t, want_sw, want_nw in zip(targets, sw, nw):
            for width in widths_for(query, t, scaled):
                assert swar.smith_waterman_score(query, t, **kw(scaled, width)) == want_sw, (t, width)
                assert swar.needleman_wunsch_score(query, t, **kw(scaled, width)) == want_nw, (t, width)
        # Batches score target by target: each target gets its own lanes.
        assert swar.smith_waterman_scores(query, targets, **kw(scaled)).tolist() == sw
        assert swar.needleman_wunsch_scores(query, iter(targets), **kw(scaled)).tolist() == nw
        top = swar.smith_waterman_top_k(query, targets, k=2, **kw(scaled))
        assert sorted((s for _, s, _ in top), reverse=True) == sorted(sw, reverse=True)[:2]
        assert all(targets[i] is t and sw[i] == s for t, s, i in top)


@pytest.mark.parametrize("kind", ["bytes", "str1", "tuple"])
@pytest.mark.parametrize("scores", SCORES, ids=str)
def test_farrar_road_and_prepared_objects_match_the_row_recurrence(kind, scores):
    # Positive gap or mismatch scores leave the striped kernels for the row
    # recurrence, so every sign gives the textbook local score.
    rng = np.random.default_rng(zlib.crc32(repr((kind, scores, "farrar")).encode()))
    for scale in SCALES:
        scaled = tuple(s * scale for s in scores)
        query, targets = random_inputs(kind, rng, int(rng.choice([0, 9, 33, int(rng.integers(1, 70))])),
                                       [int(rng.integers(0, 60)) for _ in range(3)], int(rng.choice([2, 4, 20])))
        expected = [sw_rowdp(query, t, *scaled) for t in targets]
        assert swar.smith_waterman_farrar_scores(query, targets, **kw(scaled)).tolist() == expected
        for t, want in zip(targets, expected):
            for width in [None] + [w for w in WIDTHS if w >= lane_width(score_bound(len(query), len(t), *scaled))]:
                assert swar.smith_waterman_farrar_score(query, t, **kw(scaled, width)) == want, (t, width)
                prepared = swar._prepare_smith_waterman_farrar_score(query, t, **kw(scaled, width))
                assert swar._smith_waterman_farrar_score_prepared(prepared) == want
                assert swar._smith_waterman_farrar_score_prepared(prepared) == want


@pytest.mark.parametrize("len_q, len_t", [(1, 700), (700, 1), (33, 517), (517, 33), (600, 600)])
def test_long_and_lopsided_pairs(len_q, len_t):
    # Diagonals much longer and much shorter than the other side.
    rng = np.random.default_rng(len_q * 1000 + len_t)
    for kind in ("bytes", "str2"):
        query, target = random_pair(kind, rng, len_q, len_t, 4, similar=len_q == len_t)
        for scores in [(2, -1, -1), (2, -1, 1), (3, 1, -2), (2 << 31, -(1 << 31), -(1 << 31))]:
            assert swar.smith_waterman_score(query, target, **kw(scores)) == sw_score(query, target, *scores)
            assert swar.needleman_wunsch_score(query, target, **kw(scores)) == nw_score(query, target, *scores)


@pytest.mark.parametrize("fn, query, target, scores, expected", [
    ("smith_waterman_score", "C", "BADD", (0, -4, 2), 8),  # a gap run from the border
    ("smith_waterman_score", "AB", "BA", (1, -1, 2), 6),
    ("needleman_wunsch_score", "AB", "BA", (1, -1, 2), 8),  # four gaps
    ("needleman_wunsch_score", "ACGT", "AGT", (2, -1, -1), 5),
    ("needleman_wunsch_score", "GATTACA", "GCATGCT", (1, -1, -1), 0),
    ("smith_waterman_score", "GATTACA", "GCATGCT", (2, -1, -1), 5),
    ("needleman_wunsch_score", "", "abc", (2, -1, -2), -6),
    ("needleman_wunsch_score", "abcd", "", (2, -1, -3), -12),
    ("needleman_wunsch_score", "", "", (2, -1, -3), 0),
    ("smith_waterman_score", "", "abc", (2, -1, 3), 0),
    ("smith_waterman_score", "abc", "", (2, -1, 3), 0),
    ("smith_waterman_farrar_score", "AB", "BA", (1, -1, 2), 6),
    ("smith_waterman_farrar_score", "ACGT", "ACGT", (2, -1, -1), 8),  # closed form
    ("smith_waterman_farrar_score", "ACGTT", "CGT", (2, -1, -1), 6),
    ("smith_waterman_farrar_score", "GATTACA", "GCATGCT", (2, -1, -1), 5),
])
@pytest.mark.parametrize("width", [None, 16, 32, 64])
def test_worked_examples(fn, query, target, scores, expected, width):
    assert getattr(swar, fn)(query, target, **kw(scores, width)) == expected


@pytest.mark.parametrize("call", [
    lambda q, t: swar.smith_waterman_score(q, t),
    lambda q, t: swar.smith_waterman_score(q, t, gap_score=2),
    lambda q, t: swar.needleman_wunsch_score(q, t, gap_score=0),
    lambda q, t: swar.smith_waterman_scores(q, [t]),
    lambda q, t: swar.needleman_wunsch_scores(q, [t]),
    lambda q, t: swar.smith_waterman_top_k(q, [t], k=1),
])
@pytest.mark.parametrize("query, target", [
    (np.arange(4, dtype=np.uint8), np.arange(3, dtype=np.uint8)),
    (np.arange(4, dtype=np.int32), np.arange(3, dtype=np.int32)),
    (np.arange(4, dtype=np.int16), np.arange(3, dtype=np.uint16)),
    (b"abc", bytearray(b"abc")),
    (memoryview(b"abc"), b"abc"),
    ("abc", np.arange(3)),
])
def test_linear_roads_refuse_buffer_objects(call, query, target):
    with pytest.raises(TypeError) as info:
        call(query, target)
    assert str(info.value) == SCORE_ONLY


def test_farrar_and_affine_roads_keep_the_alignment_pair():
    # The Farrar road and the affine road convert through the 8-bit channel:
    # arrays score, more than 256 symbols do not.
    q, t = np.array([1, 2, 3, 4], dtype=np.int32), np.array([2, 3], dtype=np.int32)
    assert swar.smith_waterman_farrar_score(q, t) == 4
    assert swar.smith_waterman_score(q, t, gap_open_score=-3, gap_extend_score=-1) == 4
    wide = "".join(WIDE_TEXT[:257])
    assert swar.smith_waterman_score(wide, wide[::-1] + wide) == 2 * 257
    with pytest.raises(ValueError, match=CHANNEL):
        swar.smith_waterman_farrar_score(wide, "a")
    with pytest.raises(ValueError, match=CHANNEL):
        swar._prepare_smith_waterman_farrar_score(wide, "a")


@pytest.mark.parametrize("fn", ["smith_waterman_scores", "needleman_wunsch_scores", "smith_waterman_farrar_scores",
                                "smith_waterman_top_k"])
def test_batch_targets(fn):
    f = getattr(swar, fn)
    for bad in ("abc", b"abc"):
        with pytest.raises(TypeError, match=re.escape(SINGLE_TEXT)):
            f("ab", bad)
    with pytest.raises(TypeError, match=NOT_A_SEQUENCE):
        f("ab", 5)
    empty = f("ab", [])
    if fn.endswith("top_k"):
        assert empty == []
    else:
        assert empty.dtype == np.int64 and empty.shape == (0,)
    # A generator is read once; the first failing target stops the call.
    seen = []
    gen = (seen.append(t) or t for t in ["ab", "b"])
    assert len(f("ab", gen)) == 2 and seen == ["ab", "b"]
    with pytest.raises(TypeError, match="bytes and str inputs cannot be aligned"):
        f("ab", ["ab", b"ab"])


def test_batch_widths_are_per_target():
    # The first target fits 8-bit lanes at width 8, the second needs 16.
    assert swar.smith_waterman_scores("a" * 10, ["a" * 3], width=8).tolist() == [6]
    with pytest.raises(ValueError, match=NARROWER):
        swar.smith_waterman_scores("a" * 10, ["a" * 3, "b" * 60], width=8)


@pytest.mark.parametrize("call", [swar.smith_waterman_score, swar.needleman_wunsch_score,
                                  swar.smith_waterman_farrar_score, swar._prepare_smith_waterman_farrar_score])
def test_width_rules(call):
    with pytest.raises(ValueError, match=NARROWER):
        call("a" * 40, "a" * 40, width=8)
    with pytest.raises(ValueError, match="width must be None, 0, 8, 16, 32, or 64"):
        call("a", "b", width=12)
    with pytest.raises(OverflowError, match="alignment score bound exceeds the 64-bit kernel capacity"):
        call("ab", "b", match_score=1 << 62)


def test_prepared_linear_gaps_only():
    with pytest.raises(ValueError, match="prepared Farrar scoring currently requires linear gaps"):
        swar._prepare_smith_waterman_farrar_score("ab", "ab", gap_open_score=-3, gap_extend_score=-1)
    # extend follows open
    prepared = swar._prepare_smith_waterman_farrar_score("GATTACA", "GCATGCT", gap_open_score=-2)
    assert swar._smith_waterman_farrar_score_prepared(prepared) == sw_rowdp("GATTACA", "GCATGCT", 2, -1, -2)
    with pytest.raises(TypeError):
        swar._smith_waterman_farrar_score_prepared(swar._prepare_smith_waterman_affine_score("ab", "ab"))


@pytest.mark.parametrize("scores", [(2, -1, -1), (2, -1, 0), (2, -1, 1), (3, 1, -2), (1, 3, -1), (-1, -2, 2)],
                         ids=str)
def test_linear_roads_equal_avx2(scores):
    # For inputs other than buffers both modules give the textbook scores.
    avx2 = pytest.importorskip("quendril._avx2")
    rng = np.random.default_rng(zlib.crc32(repr(scores).encode()))
    for kind in ("bytes", "str1", "str_wide", "tuple"):
        query, targets = random_inputs(kind, rng, int(rng.integers(0, 60)), [int(rng.integers(0, 60))] * 3, 4)
        for fn in ("smith_waterman_scores", "needleman_wunsch_scores"):
            assert getattr(swar, fn)(query, targets, **kw(scores)).tolist() == getattr(avx2, fn)(
                query, targets, **kw(scores)).tolist()
        assert swar.smith_waterman_top_k(query, targets, **kw(scores)) == avx2.smith_waterman_top_k(
            query, targets, **kw(scores))
        if kind != "str_wide" and max(scores[1], scores[2]) <= 0:
            assert swar.smith_waterman_farrar_scores(query, targets, **kw(scores)).tolist() == \
                avx2.smith_waterman_farrar_scores(query, targets, **kw(scores)).tolist()
