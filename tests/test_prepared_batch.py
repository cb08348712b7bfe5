"""Prepared batch objects: one query and many targets prepared once, scored
again and again with the result of their one-shot batch twins; copies,
lifetimes, the mode of the linear class and refusals."""
import gc

import numpy as np
import pytest

from reference.align import _alphabet, make_input, nw_score, sw_score

probe = pytest.importorskip("quendril._prepared_probe", reason="the prepared probe is built by developer builds only")

LINEAR_GAPS = "prepared Farrar scoring currently requires linear gaps; gap_open_score and gap_extend_score must match"

# (match, mismatch, gap_open, gap_extend): linear and affine, zero, positive
# gaps and positive mismatch scores included.
SCORES = [
    (2, -1, -1, -1),
    (2, -1, -3, -1),
    (2, -1, -1, -3),
    (3, 1, -2, -2),  # positive mismatch
    (1, 3, -3, -1),  # mismatch above match
    (1, 3, -1, -1),
    (2, -1, 0, 0),
    (-1, -2, -1, -1),
    (2, -1, 1, 1),  # positive linear gap
    (2, -1, 2, -1),  # positive open
    (2, -1, -1, 1),  # positive extend
    (5, -3, 2, -1),
]
KINDS = ["bytes", "str1", "str2", "tuple", "uint8", "int32"]

# (builder, scoring function, one-shot twin) per class.
LINEAR = [
    ("_prepare_smith_waterman_scores", "_smith_waterman_scores_prepared", "smith_waterman_scores"),
    ("_prepare_smith_waterman_farrar_scores", "_smith_waterman_scores_prepared", "smith_waterman_scores"),
    ("_prepare_smith_waterman_scores", "_smith_waterman_farrar_scores_prepared", "smith_waterman_farrar_scores"),
    ("_prepare_smith_waterman_farrar_scores", "_smith_waterman_farrar_scores_prepared",
     "smith_waterman_farrar_scores"),
    ("_prepare_needleman_wunsch_scores", "_needleman_wunsch_scores_prepared", "needleman_wunsch_scores"),
]
AFFINE_BUILDERS = ["_prepare_smith_waterman_affine_scores", "_prepare_smith_waterman_affine_farrar_scores",
                   "_prepare_needleman_wunsch_affine_scores"]
# Either affine builder serves both modes.
AFFINE = [(build, fn, twin) for build in AFFINE_BUILDERS for fn, twin in [
    ("_smith_waterman_affine_scores_prepared", "smith_waterman_scores"),
    ("_smith_waterman_affine_farrar_scores_prepared", "smith_waterman_farrar_scores"),
    ("_needleman_wunsch_affine_scores_prepared", "needleman_wunsch_scores"),
]]


@pytest.fixture
def m(module):
    if not hasattr(module, "_prepare_smith_waterman_scores"):
        pytest.skip("this module leaves the batch prepared entries out")
    return module


def kw(scores, width=None):
    match, mismatch, gap_open, gap_extend = scores
    return dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open, gap_extend_score=gap_extend,
                width=width)


def random_batch(kind, rng, len_q, count, max_len=60, alphabet_size=6):
    """A query and `count` targets over one alphabet: some mutated copies of
    the query, some random, one empty."""
    alphabet = _alphabet(kind, alphabet_size, rng)
    pick = lambda n: [alphabet[int(i)] for i in rng.integers(0, len(alphabet), n)]  # noqa: E731
    q = pick(len_q)
    targets = []
    for i in range(count):
        if i == 1:
            t = []
        elif i % 2 and q:
            t = [x if rng.random() > 0.15 else alphabet[int(rng.integers(0, len(alphabet)))] for x in q
                 if rng.random() > 0.1]
        else:
            t = pick(int(rng.integers(1, max_len)))
        targets.append(make_input(kind, t))
    return make_input(kind, q), targets


def one_shot(m, twin, query, targets, scores, width):
    """The one-shot batch scores, or the reference where the one-shot refuses
    the input kind (numeric arrays take no positive linear gap)."""
    try:
        return list(getattr(m, twin)(query, targets, **kw(scores, width)))
    except TypeError:
        ref = nw_score if twin.startswith("needleman") else sw_score
        return [ref(query, t, *scores) for t in targets]


def scored_twice(fn, prepared):
    first = fn(prepared)
    assert isinstance(first, np.ndarray) and first.dtype == np.int64 and first.ndim == 1
    second = fn(prepared)
    assert np.array_equal(first, second)
    return list(first)


# ------------------------------------------------------------ differential


@pytest.mark.parametrize("scores", SCORES, ids=str)
@pytest.mark.parametrize("kind", KINDS)
def test_batch_objects_equal_their_one_shot_twins(m, kind, scores):
    rng = np.random.default_rng(hash((kind, scores)) % 2**32)
    cases = AFFINE + (LINEAR if scores[2] == scores[3] else [])
    for n, width in enumerate((None, 16, 64)):
        query, targets = random_batch(kind, rng, (0, 40, 70)[n], int(rng.integers(2, 20)))
        for build, fn, twin in cases:
            prepared = getattr(m, build)(query, targets, **kw(scores, width))
            expected = one_shot(m, twin, query, targets, scores, width)
            assert scored_twice(getattr(m, fn), prepared) == expected, (build, fn, width)


@pytest.mark.parametrize("len_q, lengths, width", [
    (16, [16, 15, 17, 16, 40], 16),  # filled-square kernel for the 16s, filled for the rest
    (17, [17, 16, 40, 1], 16),  # padded kernel
    (300, [1024, 300, 255, 1], None),
    (33, [1] * 40 + [33] * 20, None),  # many targets
])
def test_long_and_lane_boundary_batches(m, len_q, lengths, width):
    rng = np.random.default_rng(len_q + len(lengths))
    alphabet = b"ACGTN"
    query = bytes(rng.choice(list(alphabet), len_q))
    targets = [bytes(rng.choice(list(alphabet), n)) for n in lengths]
    for scores in [(2, -1, -1, -1), (2, -1, -5, -1), (3, 1, -2, -1), (2, -1, 1, 1)]:
        cases = AFFINE + (LINEAR if scores[2] == scores[3] else [])
        for build, fn, twin in cases:
            prepared = getattr(m, build)(query, targets, **kw(scores, width))
            assert list(getattr(m, fn)(prepared)) == list(getattr(m, twin)(query, targets, **kw(scores, width)))


@pytest.mark.parametrize("len_q, count, len_t, scores, width, road", [
    (40, 40, 40, (2, -1, -1, -1), None, "automatic"),  # across targets
    (40, 40, 40, (2, -1, -3, -1), None, "automatic"),
    (200, 20, 50, (2, -1, -1, -1), None, "automatic"),  # local: a narrow pass first
    (700, 10, 100, (2, -1, -1, -1), None, "automatic"),  # a linear query too long to go across targets
    (40, 40, 40, (200, -100, -50, -50), None, "automatic"),  # beyond 8-bit lanes
    (40, 3, 40, (2, -1, -3, -1), None, "automatic"),
    (40, 40, 40, (2, -1, -1, -1), 16, "striped"),  # an explicit width: the striped loops
    (0, 40, 40, (2, -1, -1, -1), None, "striped"),
    (40, 40, 40, (2, -1, 1, 1), None, "per_target"),
    (40, 40, 40, (2, -1, -2, 0), 32, "striped"),  # a zero gap score is not positive
])
def test_scoring_roads(m, len_q, count, len_t, scores, width, road):
    rng = np.random.default_rng(len_q + count + len_t + scores[0])
    alphabet = list(b"ACDEFGHIKLMNPQRSTVWY")
    query = bytes(rng.choice(alphabet, len_q))
    targets = [query[i % 7:] + bytes(rng.choice(alphabet, len_t)) if i % 3 == 0 else bytes(rng.choice(alphabet, len_t))
               for i in range(count)]
    cases = AFFINE + (LINEAR if scores[2] == scores[3] else [])
    objects = {build: getattr(m, build)(query, targets, **kw(scores, width)) for build, _, _ in cases}
    for build, fn, twin in cases:
        assert probe.batch_record(objects[build])[2] == road
        expected = list(getattr(m, twin)(query, targets, **kw(scores, width)))
        assert scored_twice(getattr(m, fn), objects[build]) == expected, (build, fn)


def test_edge_batches(m):
    for build, fn, _ in LINEAR + AFFINE:
        empty = getattr(m, fn)(getattr(m, build)("ACGT", []))
        assert empty.dtype == np.int64 and empty.shape == (0,)
    # Empty query: local 0; global the gap score per target symbol (affine:
    # open + (n - 1) x extend), 0 for an empty target.
    args = dict(gap_open_score=-3, gap_extend_score=-1)
    obj = m._prepare_smith_waterman_affine_scores("", ["", "AC", "ACGT"], **args)
    assert list(m._smith_waterman_affine_scores_prepared(obj)) == [0, 0, 0]
    assert list(m._needleman_wunsch_affine_scores_prepared(obj)) == [0, -4, -6]
    assert list(m._needleman_wunsch_scores_prepared(m._prepare_needleman_wunsch_scores("", ["", "AC"], gap_score=-2))) \
        == [0, -4]
    assert list(m._smith_waterman_scores_prepared(m._prepare_smith_waterman_scores("", ["", "AC"]))) == [0, 0]
    # An empty target among others, repeated targets, order kept.
    obj = m._prepare_needleman_wunsch_affine_scores("ACGT", ["ACGT", "", "ACGT", "TT"], **args)
    assert list(m._needleman_wunsch_affine_scores_prepared(obj)) == [8, -6, 8, m.needleman_wunsch_score(
        "ACGT", "TT", **args)]
    assert list(m._smith_waterman_affine_scores_prepared(obj)) == [8, 0, 8, 2]


def test_targets_are_read_once(m):
    # Any iterable is read once into a list; a generator is not asked twice.
    for build, fn, twin in [LINEAR[0], AFFINE[0]]:
        prepared = getattr(m, build)("ACGT", (t for t in ["AC", "GT", "ACGT"]))
        assert list(getattr(m, fn)(prepared)) == list(getattr(m, twin)("ACGT", ["AC", "GT", "ACGT"]))


@pytest.mark.parametrize("width, index", [(None, 0), (8, 0), (16, 1), (32, 2), (64, 3)])
def test_lane_width_picks_the_alternative(m, width, index):
    for build in ["_prepare_smith_waterman_scores", "_prepare_needleman_wunsch_affine_scores"]:
        assert probe.batch_record(getattr(m, build)("ACGT", ["AC", "ACGTT"], width=width))[0] == index
    # The longest target sets the width of the whole batch.
    assert probe.batch_record(m._prepare_smith_waterman_scores("ACGT", ["AC", "A" * 60]))[0] == 1


# ------------------------------------------------------------ modes and refusals


def test_linear_objects_refuse_the_other_mode(m):
    local = m._prepare_smith_waterman_scores("ACGT", ["ACGA"])
    local2 = m._prepare_smith_waterman_farrar_scores("ACGT", ["ACGA"])
    glob = m._prepare_needleman_wunsch_scores("ACGT", ["ACGA"])
    assert [probe.batch_record(o)[1] for o in (local, local2, glob)] == ["local", "local", "global"]
    for obj in (local, local2):
        with pytest.raises(TypeError, match="^_PreparedScoreBatch was prepared for local alignment; use "
                                            "_smith_waterman_scores_prepared"):
            m._needleman_wunsch_scores_prepared(obj)
    for fn in ("_smith_waterman_scores_prepared", "_smith_waterman_farrar_scores_prepared"):
        with pytest.raises(TypeError, match="^_PreparedScoreBatch was prepared for global alignment; use "
                                            "_needleman_wunsch_scores_prepared$"):
            getattr(m, fn)(glob)
    # The object still scores in its own mode afterwards.
    assert list(m._needleman_wunsch_scores_prepared(glob)) == list(m.needleman_wunsch_scores("ACGT", ["ACGA"]))


@pytest.mark.parametrize("function, wrong", [
    ("_smith_waterman_scores_prepared", "affine_batch"),
    ("_needleman_wunsch_scores_prepared", "affine_pair"),
    ("_smith_waterman_affine_scores_prepared", "linear_batch"),
    ("_smith_waterman_affine_farrar_scores_prepared", "affine_pair"),
    ("_needleman_wunsch_affine_scores_prepared", "linear_batch"),
    ("_smith_waterman_farrar_score_prepared", "linear_batch"),
    ("_needleman_wunsch_affine_score_prepared", "affine_batch"),
])
def test_scoring_functions_refuse_other_classes(m, function, wrong):
    objects = dict(
        linear_batch=m._prepare_smith_waterman_scores("ab", ["ab"]),
        affine_batch=m._prepare_smith_waterman_affine_scores("ab", ["ab"]),
        affine_pair=m._prepare_smith_waterman_affine_score("ab", "ab"),
    )
    for bad in (objects[wrong], None):
        with pytest.raises(TypeError, match="incompatible function arguments"):
            getattr(m, function)(bad)


@pytest.mark.parametrize("cls", ["_PreparedScoreBatch", "_PreparedAffineScoreBatch"])
def test_classes_have_no_constructor(m, cls):
    with pytest.raises(TypeError, match="no constructor defined"):
        getattr(m, cls)()


def test_class_registrations_honour_the_entry_tag():
    # A module whose backend leaves the batch prepared entries out gets
    # neither batch class.
    assert probe.untagged_batch_classes() == []


@pytest.mark.parametrize("build", ["_prepare_smith_waterman_scores", "_prepare_needleman_wunsch_scores",
                                   "_prepare_smith_waterman_affine_scores", "_prepare_needleman_wunsch_affine_scores"])
def test_builders_pass_input_errors_through(m, build):
    fn = getattr(m, build)
    with pytest.raises(ValueError, match="at most 256 distinct symbols"):
        fn("a", ["".join(map(chr, range(0x400, 0x400 + 150))), "".join(map(chr, range(0x500, 0x500 + 150)))])
    with pytest.raises(TypeError, match="bytes and str"):
        fn(b"ab", ["ab"])
    with pytest.raises(TypeError, match="^targets must be a sequence of target sequences$"):
        fn("ab", 5)
    with pytest.raises(RuntimeError, match="^std::bad_cast$"):
        fn("ab", ["ab"], gap_open_score="x")
    with pytest.raises(ValueError):
        fn("ab", ["ab"], width=12)


@pytest.mark.parametrize("build", ["_prepare_smith_waterman_scores", "_prepare_smith_waterman_farrar_scores",
                                   "_prepare_needleman_wunsch_scores"])
def test_linear_builders_resolve_and_refuse_gaps(m, build):
    fn = getattr(m, build)
    with pytest.raises(ValueError, match=f"^{LINEAR_GAPS}$"):
        fn("ab", ["ab"], gap_extend_score=-1, gap_score=-2)
    # An open score alone sets the extend score too.
    scorer = "_needleman_wunsch_scores_prepared" if "needleman" in build else "_smith_waterman_scores_prepared"
    assert list(getattr(m, scorer)(fn("AAAA", ["A"], gap_open_score=-3, gap_score=-1))) == \
        ([-7] if "needleman" in build else [2])


# ------------------------------------------------------------ lifetimes


def test_objects_do_not_depend_on_their_inputs(m):
    query = np.array([1, 2, 3, 4, 2, 3, 1], dtype=np.int32)
    targets = [np.array([2, 3, 4, 1, 1], dtype=np.int32), np.array([1, 2, 3], dtype=np.int32)]
    cases = [("_prepare_smith_waterman_scores", "_smith_waterman_scores_prepared", "smith_waterman_scores", {}),
             ("_prepare_needleman_wunsch_scores", "_needleman_wunsch_scores_prepared", "needleman_wunsch_scores", {}),
             ("_prepare_smith_waterman_affine_scores", "_needleman_wunsch_affine_scores_prepared",
              "needleman_wunsch_scores", dict(gap_open_score=-3, gap_extend_score=-1)),
             ("_prepare_needleman_wunsch_affine_scores", "_smith_waterman_affine_scores_prepared",
              "smith_waterman_scores", dict(gap_open_score=2, gap_extend_score=-1))]
    expected = [list(getattr(m, twin)(query, targets, **args)) for _, _, twin, args in cases]
    objects = [getattr(m, build)(query, targets, **args) for build, _, _, args in cases]
    query[:] = 9
    for t in targets:
        t[:] = 7
    targets.clear()
    del query
    gc.collect()
    assert [list(getattr(m, fn)(obj)) for obj, (_, fn, _, _) in zip(objects, cases)] == expected


COPY_CASES = [
    ("_prepare_smith_waterman_scores", ["_smith_waterman_scores_prepared", "_smith_waterman_farrar_scores_prepared"],
     {}),
    ("_prepare_needleman_wunsch_scores", ["_needleman_wunsch_scores_prepared"], dict(width=64)),
    ("_prepare_smith_waterman_scores", ["_smith_waterman_scores_prepared"], dict(gap_score=1)),
    ("_prepare_smith_waterman_affine_scores",
     ["_smith_waterman_affine_scores_prepared", "_needleman_wunsch_affine_scores_prepared"],
     dict(gap_open_score=-3, gap_extend_score=-1, width=16)),
    ("_prepare_needleman_wunsch_affine_scores",
     ["_smith_waterman_affine_scores_prepared", "_needleman_wunsch_affine_scores_prepared"],
     dict(gap_open_score=2, gap_extend_score=-1, width=32)),
]


@pytest.mark.parametrize("build, scorers, args", COPY_CASES)
def test_copies_through_the_hooks_are_independent(m, build, scorers, args):
    query = "GATTACAGATTACA" * 5
    targets = ["GCATGCUGCATGCU" * 4, "", "GATTACA", "TTTT" * 30]
    original = getattr(m, build)(query, targets, **args)
    expected = [list(getattr(m, fn)(original)) for fn in scorers]
    copy = probe.copy_through_hook(original)
    assert type(copy) is type(original) and copy is not original
    assert probe.batch_record(copy) == probe.batch_record(original)
    # Interleaved scoring: each object's work vectors are its own.
    for fn, value in zip(scorers, expected):
        assert list(getattr(m, fn)(copy)) == value
        assert list(getattr(m, fn)(original)) == value
    del original
    gc.collect()
    assert [list(getattr(m, fn)(copy)) for fn in scorers] == expected
    moved = probe.move_through_hook(copy)
    del copy
    gc.collect()
    assert [list(getattr(m, fn)(moved)) for fn in scorers] == expected
