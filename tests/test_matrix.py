"""Substitution-matrix mode: the twelve `*_matrix` functions against the plain
matrix reference and against each other (pair, batch and path statistics) at
every lane width, and every input error."""
import random
import threading

import numpy as np
import pytest

from conftest import module_name
from reference import matrix as ref

LANE_WIDTHS = (8, 16, 32, 64)
OVERFLOW = "alignment score bound exceeds the 64-bit kernel capacity"

PAIR_MESSAGE = ("matrix-mode alignment expects byte-compatible inputs (bytes or 1-byte unicode); use "
                "SubstitutionMatrix.encode to map sequences to alphabet indices.")
AFFINE_PAIR_MESSAGE = ("matrix-mode affine alignment expects byte-compatible inputs (bytes or 1-byte unicode); use "
                       "SubstitutionMatrix.encode to map sequences to alphabet indices.")
BATCH_MESSAGE = ("matrix-mode batch alignment expects byte-compatible query and matrix buffer; use "
                 "SubstitutionMatrix.encode to map sequences to alphabet indices.")
AFFINE_BATCH_MESSAGE = ("matrix-mode affine batch expects byte-compatible query and matrix buffer; use "
                        "SubstitutionMatrix.encode to map sequences to alphabet indices.")
TARGET_MESSAGE = "every target in matrix-mode batch must be bytes or 1-byte unicode"
AFFINE_TARGET_MESSAGE = "every target in matrix-mode affine batch must be bytes or 1-byte unicode"
TRACEBACK_MESSAGE = ("matrix-mode traceback expects byte-compatible inputs (bytes or 1-byte unicode); use "
                     "SubstitutionMatrix.encode to map sequences to alphabet indices.")
AFFINE_TRACEBACK_MESSAGE = ("matrix-mode affine traceback expects byte-compatible inputs (bytes or 1-byte unicode); "
                            "use SubstitutionMatrix.encode to map sequences to alphabet indices.")
NOT_A_SEQUENCE = "targets must be a sequence of target sequences"

PREFIX = {True: "smith_waterman", False: "needleman_wunsch"}


def name(kind, local, affine):
    prefix = PREFIX[local]
    if kind == "path":
        return f"{prefix}_affine_path_info_matrix" if affine else f"{prefix}_path_info_matrix"
    return f"{prefix}_affine_{kind}_matrix" if affine else f"{prefix}_{kind}_matrix"


PAIR_FUNCTIONS = [name(kind, local, affine) for kind in ("score", "path") for local in (True, False)
                  for affine in (False, True)]
BATCH_FUNCTIONS = [name("scores", local, affine) for local in (True, False) for affine in (False, True)]
ALL_FUNCTIONS = PAIR_FUNCTIONS + BATCH_FUNCTIONS


def gaps_of(function, gap_open=-2, gap_extend=-1):
    return (gap_open, gap_extend) if "affine" in function else (gap_open,)


def assert_all_agree(avx2, query, target, matrix, stride, gap_open, gap_extend):
    """Every entry point on one input: the pair score, the one-target batch and
    the path statistics equal the reference, linear (gap_open alone) and affine,
    local and global; each path re-scores to its score."""
    for local in (True, False):
        for affine in (False, True):
            gaps = (gap_open, gap_extend) if affine else (gap_open,)
            pair = (gap_open, gap_extend) if affine else (gap_open, gap_open)
            expected = ref.score(query, target, matrix, stride, *pair, local=local)
            got = getattr(avx2, name("score", local, affine))(query, target, matrix, stride, *gaps)
            batch = getattr(avx2, name("scores", local, affine))(query, [target], matrix, stride, *gaps)
            path = getattr(avx2, name("path", local, affine))(query, target, matrix, stride, *gaps)
            label = (name("score", local, affine), query, target, matrix, stride, gaps)
            assert (got, batch, path.score) == (expected, [expected], expected), label
            assert ref.path_score(path, query, target, matrix, stride, *pair, local=local) == expected, label
            if not local:
                assert (path.query_start, path.target_start) == (0, 0)
                assert (path.query_end, path.target_end) == (len(query), len(target))


def case_for_width(rng, width):
    """A random input whose score bound (for the affine gap pair, and for the
    linear gap alone) selects `width`."""
    while True:
        if width == 8:
            stride, low, high, lengths, gap = rng.randint(1, 4), -6, 6, (0, 9), (-6, 2)
        elif width == 16:
            stride, low, high, lengths, gap = rng.randint(1, 8), -128, 127, (1, 60), (-40, 5)
        elif width == 32 and rng.random() < 0.3:
            # long inputs with large entries
            stride, low, high, lengths, gap = rng.randint(2, 6), -128, 127, (130, 170), (-30, 2)
        elif width == 32:
            stride, low, high, lengths, gap = rng.randint(1, 6), -128, 127, (1, 40), (-(1 << 22), 1 << 16)
        else:
            stride, low, high, lengths, gap = rng.randint(1, 6), -128, 127, (1, 30), (-(1 << 40), 1 << 33)
        matrix = ref.random_matrix(rng, stride, low, high)
        query = ref.random_indices(rng, rng.randint(*lengths), stride)
        target = ref.random_indices(rng, rng.randint(*lengths), stride, query if rng.random() < 0.6 else None)
        gap_open, gap_extend = rng.randint(*gap), rng.randint(*gap)
        if rng.random() < 0.5:  # mostly non-positive gaps, as aligners use them
            gap_open, gap_extend = -abs(gap_open), -abs(gap_extend)
        bounds = [ref.score_bound(len(query), len(target), matrix, gap_open, gap_extend),
                  ref.score_bound(len(query), len(target), matrix, gap_open)]
        if all(ref.lane_width(b) == width for b in bounds):
            return query, target, matrix, stride, gap_open, gap_extend


@pytest.mark.parametrize("width", LANE_WIDTHS)
def test_random_inputs_match_reference_at_every_lane_width(avx2, width):
    rng = random.Random(width)
    for _ in range(60 if width != 32 else 25):
        assert_all_agree(avx2, *case_for_width(rng, width))


@pytest.mark.parametrize("query, target, matrix, stride, gap_open, gap_extend", [
    (b"", b"", b"", 0, -1, -1),  # stride 0: nothing to read
    (b"\x00", b"\x00\x00", b"\x05", 1, -1, -1),  # padding lanes must not lift the local score to 10
    (b"\x00", b"\x00" * 40, b"\x07", 1, -1, -1),
    (b"\x00" * 33, b"\x00" * 33, b"\x02", 1, -1, -1),  # one whole 8-bit vector plus one lane
    (b"\x00\x01" * 16, b"\x01\x00" * 16, b"\x03\xfe\xfe\x03", 2, -2, -1),  # exactly 32 lanes: filled square
    (b"\x00\x01" * 16, b"\x01\x00" * 9, b"\x03\xfe\xfe\x03", 2, -2, -1),  # filled
    (b"\x00" * 5, b"\x00" * 7, b"\x80", 1, -1, -1),  # -128 entries: M = 128
    (b"\x00\x01\x00", b"\x01\x00\x01\x01", b"\x01\x02\x03\x04", 2, 3, 3),  # positive gaps
    (b"\x00\x01\x00", b"\x01\x00\x01\x01", b"\x01\x02\x03\x04", 2, -1, 90),  # positive extension only
    (b"\x00" * 3, b"\x00" * 9, b"\x01", 1, -1, 60),  # true score far past the 8-bit range
    (b"\x00\x01", b"\x01\x00", b"\xff\x01\x01\xff", 2, -(1 << 31), -(1 << 31)),  # gap magnitude 2^31: 64-bit lanes
    (b"\x00" * 20, b"\x00" * 3, b"\x01", 1, -(1 << 55), -(1 << 54)),
])
def test_edge_inputs_match_reference(avx2, query, target, matrix, stride, gap_open, gap_extend):
    assert_all_agree(avx2, query, target, matrix, stride, gap_open, gap_extend)


@pytest.mark.parametrize("n, m, gap", [(0, 127, -1), (63, 64, -1), (1, 126, -1), (127, 0, -1),
                                        (0, 258, -127), (100, 158, -127), (129, 129, -127)])
def test_scores_at_the_lane_limit(avx2, n, m, gap):
    # Bounds of exactly 127 and 32766: the last values the 8- and 16-bit lanes hold.
    matrix = bytes([1, 0xFF, 0xFF, 1]) if gap == -1 else bytes([127, 0x81, 0x81, 127])
    assert_all_agree(avx2, bytes(n), b"\x01" * (m // 2) + bytes(m - m // 2), matrix, 2, gap, gap)


def test_padding_lanes_never_raise_the_local_score(avx2):
    # One query index, one 8-bit segment: lanes 1..31 are padding.
    assert avx2.smith_waterman_score_matrix(b"\x00", b"\x00\x00", b"\x05", 1) == 5
    assert avx2.smith_waterman_affine_score_matrix(b"\x00", b"\x00\x00", b"\x05", 1, -1, -1) == 5
    assert avx2.smith_waterman_scores_matrix(b"\x00", [b"\x00\x00", b"\x00"], b"\x05", 1) == [5, 5]


def test_positive_affine_gap_is_inside_the_bound(avx2):
    # The smaller gap score alone (-1) would give a bound of 12 and 8-bit lanes.
    query, target, matrix = b"\x00\x00", b"\x00" * 10, b"\x01"
    expected = ref.score(query, target, matrix, 1, -1, 40, local=False)
    assert expected > 127
    assert avx2.needleman_wunsch_affine_score_matrix(query, target, matrix, 1, -1, 40) == expected
    assert avx2.smith_waterman_affine_score_matrix(query, target, matrix, 1, -1, 40) == \
        ref.score(query, target, matrix, 1, -1, 40)


@pytest.mark.parametrize("affine", [False, True])
@pytest.mark.parametrize("local", [True, False])
def test_batch_equals_pairs(avx2, local, affine):
    rng = random.Random(7)
    stride = 5
    matrix = ref.random_matrix(rng, stride, -9, 9)
    query = ref.random_indices(rng, 45, stride)
    targets = [b"", ref.random_indices(rng, 1, stride), query,
               ref.random_indices(rng, 30, stride, query), ref.random_indices(rng, 70, stride)]
    targets.append(ref.random_indices(rng, 2000, stride))  # widens the whole batch to 16-bit lanes
    targets.append(bytes(targets[3]).decode("latin-1"))   # str targets mix with bytes
    gaps = (-4, -1) if affine else (-2,)
    batch = getattr(avx2, name("scores", local, affine))(query, targets, matrix, stride, *gaps)
    pairs = [getattr(avx2, name("score", local, affine))(query, t, matrix, stride, *gaps) for t in targets]
    assert batch == pairs
    assert all(type(v) is int for v in batch)
    assert batch[:3] == [ref.score(query, t, matrix, stride, *(gaps * (1 if affine else 2)), local=local)
                         for t in targets[:3]]


@pytest.mark.parametrize("function", BATCH_FUNCTIONS)
def test_batch_shapes(avx2, function):
    matrix = b"\x02\xff\xff\x02"
    gaps = gaps_of(function)
    assert getattr(avx2, function)(b"\x00\x01", [], matrix, 2, *gaps) == []
    # A str is a sequence of one-character targets; a tuple or generator is read as given.
    assert getattr(avx2, function)(b"\x00\x01", "\x00\x01", matrix, 2, *gaps) == \
        getattr(avx2, function)(b"\x00\x01", [b"\x00", b"\x01"], matrix, 2, *gaps)
    assert getattr(avx2, function)(b"\x00\x01", (t for t in [b"\x01"]), matrix, 2, *gaps) == \
        getattr(avx2, function)(b"\x00\x01", (b"\x01",), matrix, 2, *gaps)
    # An empty query scores 0 locally and the gap formula globally.
    expected = [0, 0] if function.startswith("smith") else \
        [0, gaps[0] + 2 * gaps[-1]] if "affine" in function else [0, 3 * gaps[0]]
    assert getattr(avx2, function)(b"", [b"", b"\x01\x00\x01"], matrix, 2, *gaps) == expected


def test_states_are_refilled_between_calls_and_threads(avx2):
    rng = random.Random(3)
    stride = 4
    matrix = ref.random_matrix(rng, stride, -20, 20)
    long_q, long_t = ref.random_indices(rng, 300, stride), ref.random_indices(rng, 280, stride)
    short_q, short_t = ref.random_indices(rng, 5, stride), ref.random_indices(rng, 3, stride)
    calls = [(f, q, t) for f in ("smith_waterman_score_matrix", "needleman_wunsch_score_matrix",
                                 "smith_waterman_affine_score_matrix", "needleman_wunsch_affine_score_matrix")
             for q, t in ((long_q, long_t), (short_q, short_t), (long_t, short_q))]

    def run():
        return [getattr(avx2, f)(q, t, matrix, stride, *gaps_of(f, -3, -1)) for f, q, t in calls]

    alone = [getattr(avx2, f)(q, t, matrix, stride, *gaps_of(f, -3, -1)) for f, q, t in reversed(calls)][::-1]
    assert run() == alone
    results = [None] * 6

    def worker(k):
        results[k] = [run() for _ in range(3)]

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(r == [alone] * 3 for r in results)


# Path statistics: shapes and tie rules.

def test_path_statistics_fields(avx2):
    path = avx2.needleman_wunsch_affine_path_info_matrix(b"", b"\x00\x00\x00", b"\x01", 1, -5, -1)
    assert (path.score, path.operations, path.cigar, path.target_start, path.target_end) == (-7, "III", "3I", 0, 3)
    assert (path.insertions, path.aligned_length) == (3, 3)
    path = avx2.needleman_wunsch_path_info_matrix(b"", b"\x00\x00\x00", b"\x01", 1, -2)
    assert (path.score, path.operations) == (-6, "III")
    path = avx2.needleman_wunsch_path_info_matrix(b"\x00\x00", b"", b"\x01", 1, -3)
    assert (path.score, path.operations, path.deletions) == (-6, "DD", 2)
    for function in ("smith_waterman_path_info_matrix", "smith_waterman_affine_path_info_matrix"):
        # nothing positive: the empty alignment at (0, 0)
        path = getattr(avx2, function)(b"\x00\x01", b"\x01\x00", b"\xff\xfe\xfd\xfc", 2, *gaps_of(function))
        assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end,
                path.operations, path.cigar, path.aligned_length) == (0, 0, 0, 0, 0, "", "", 0)


@pytest.mark.parametrize("affine", [False, True])
def test_path_operations_follow_index_equality_and_ties(avx2, affine):
    gaps = (-5, -5) if affine else (-5,)
    sw_path = getattr(avx2, name("path", True, affine))
    nw_path = getattr(avx2, name("path", False, affine))
    # Equal indices scoring negatively are still '='; different ones scoring positively are 'X'.
    matrix = b"\xff\x04\x04\xff"
    assert nw_path(b"\x00\x00", b"\x01\x00", matrix, 2, *gaps).operations == "X="
    # Two equal best local cells: the smaller query end, then the smaller target end.
    path = sw_path(b"\x00\x01\x00", b"\x00", b"\x03\xf0\xf0\x03", 2, *gaps)
    assert (path.score, path.query_start, path.query_end) == (3, 0, 1)
    path = sw_path(b"\x00", b"\x00\x01\x00", b"\x03\xf0\xf0\x03", 2, *gaps)
    assert (path.score, path.target_start, path.target_end) == (3, 0, 1)
    # Diagonal beats a gap of the same value.
    path = nw_path(b"\x00", b"\x00", b"\xf6", 1, *gaps)
    assert path.operations == "=" and path.score == -10


def test_path_statistics_check_their_bound(avx2):
    # Linear cells hold any bound below 2^63; the affine ones keep -2^60 for minus infinity.
    q, t, matrix = b"\x00\x00", b"\x00\x00", b"\x01"
    assert avx2.needleman_wunsch_path_info_matrix(q, t, matrix, 1, -(1 << 60)).score == 2
    for function in ("smith_waterman_path_info_matrix", "needleman_wunsch_path_info_matrix"):
        with pytest.raises(OverflowError, match=OVERFLOW):
            getattr(avx2, function)(q, t, matrix, 1, -(1 << 62))
    for function in ("smith_waterman_affine_path_info_matrix", "needleman_wunsch_affine_path_info_matrix"):
        with pytest.raises(OverflowError, match=OVERFLOW):
            getattr(avx2, function)(q, t, matrix, 1, -(1 << 58), -1)
        assert getattr(avx2, function)(q, t, matrix, 1, -(1 << 57), -1).score == 2


# Lane-width choice and its OverflowError.

def check_portable_affine_bound(call, batch, local):
    # The 64-bit affine cells keep -2^60 and below for minus infinity.
    wrap = (lambda x: [x]) if batch else (lambda x: x)
    with pytest.raises(OverflowError, match=OVERFLOW):
        call(b"\x00", wrap(b"\x00"), b"\x01", 1, -(1 << 59), -1)
    result = call(b"\x00\x00", wrap(b"\x00"), b"\x01", 1, -(1 << 58), -(1 << 57))
    assert result == wrap(1 if local else 1 - (1 << 58))


@pytest.mark.parametrize("function", [f for f in ALL_FUNCTIONS if "path" not in f])
def test_score_bound_beyond_64_bits(avx2, function):
    if portable(avx2) and "affine" in function:
        return check_portable_affine_bound(getattr(avx2, function), "scores" in function, function.startswith("smith"))
    second = [b"\x00"] if "scores" in function else b"\x00"
    gaps = ((-(1 << 62),) * 2) if "affine" in function else (-(1 << 62),)
    with pytest.raises(OverflowError, match=OVERFLOW):  # bound 2^63
        getattr(avx2, function)(b"\x00", second, b"\x01", 1, *gaps)
    # 2^62: 64-bit lanes, exact
    result = getattr(avx2, function)(b"\x00", [b""] if "scores" in function else b"", b"\x01", 1, *gaps)
    expected = 0 if function.startswith("smith") else -(1 << 62)
    assert result == ([expected] if "scores" in function else expected)
    # The batch bound counts the query alone when there are no targets.
    if "scores" in function and portable(avx2):
        assert getattr(avx2, function)(b"\x00\x00", [], b"\x01", 1, *gaps) == []
    elif "scores" in function:
        with pytest.raises(OverflowError, match=OVERFLOW):
            getattr(avx2, function)(b"\x00\x00", [], b"\x01", 1, *gaps)


# Input errors, in the order they are checked.

def plain(result):
    """A result as comparable values (AlignmentPath has no equality)."""
    if hasattr(result, "operations"):
        return (result.score, result.query_start, result.query_end, result.target_start, result.target_end,
                result.operations, result.cigar)
    return result


def portable(module):
    """The portable module checks every target of a batch as a single pair."""
    return module_name(module) == "_swar"


def pair_message(function, module=None):
    if "path" in function:
        return AFFINE_TRACEBACK_MESSAGE if "affine" in function else TRACEBACK_MESSAGE
    if "scores" in function and not (module is not None and portable(module)):
        return AFFINE_BATCH_MESSAGE if "affine" in function else BATCH_MESSAGE
    return AFFINE_PAIR_MESSAGE if "affine" in function else PAIR_MESSAGE


NOT_BYTES = [bytearray(b"\x00"), memoryview(b"\x00"), np.zeros(1, dtype=np.uint8), [0], "\u0100", 5, None]


@pytest.mark.parametrize("bad", NOT_BYTES, ids=lambda v: type(v).__name__)
@pytest.mark.parametrize("position", [0, 1, 2])
@pytest.mark.parametrize("function", ALL_FUNCTIONS)
def test_inputs_must_be_byte_compatible(avx2, function, position, bad):
    batch = "scores" in function
    args = [b"\x00", [b"\x00"] if batch else b"\x00", b"\x01", 1, *gaps_of(function)]
    if batch and position == 1:
        args[1] = [b"\x00", bad]
        message = AFFINE_TARGET_MESSAGE if "affine" in function else TARGET_MESSAGE
        if portable(avx2):
            message = pair_message(function, avx2)
    else:
        args[position] = bad
        message = pair_message(function, avx2)
    with pytest.raises(TypeError) as info:
        getattr(avx2, function)(*args)
    assert str(info.value) == message


@pytest.mark.parametrize("function", ALL_FUNCTIONS)
def test_str_inputs_are_read_as_bytes(avx2, function):
    matrix = bytes([3, 0xFF, 0xFE, 0xFF, 2, 0xFF, 0xFE, 0xFF, 4])
    q, t = b"\x00\x01\x02\x02", b"\x02\x01\x00"
    wrap = (lambda x: [x]) if "scores" in function else (lambda x: x)
    as_str = getattr(avx2, function)(q.decode("latin-1"), wrap(t.decode("latin-1")), matrix.decode("latin-1"), 3,
                                     *gaps_of(function))
    assert plain(as_str) == plain(getattr(avx2, function)(q, wrap(t), matrix, 3, *gaps_of(function)))


@pytest.mark.parametrize("function", ALL_FUNCTIONS)
def test_matrix_size_and_indices(avx2, function):
    batch = "scores" in function
    wrap = (lambda x: [x]) if batch else (lambda x: x)
    call = getattr(avx2, function)
    gaps = gaps_of(function)
    with pytest.raises(ValueError) as info:
        call(b"\x00", wrap(b"\x00"), b"\x01" * 8, 3, *gaps)
    assert str(info.value) == "matrix buffer size 8 does not match stride * stride = 9"
    # stride x stride past 64 bits matches no buffer and is printed exactly.
    with pytest.raises(ValueError) as info:
        call(b"\x00", wrap(b"\x00"), b"\x01", 1 << 32, *gaps)
    assert str(info.value) == "matrix buffer size 1 does not match stride * stride = 18446744073709551616"
    # An index at or above the stride would read outside the matrix.
    for q, t, stride, matrix in [(b"\x00\x02", b"\x00", 2, b"\x01" * 4), (b"\x00", b"\x01\x05", 2, b"\x01" * 4),
                                 (b"\x00", b"", 0, b""), (b"\xff", b"\x00", 255, b"\x01" * 255 * 255)]:
        with pytest.raises(ValueError, match="is out of range for stride"):
            call(q, wrap(t), matrix, stride, *gaps)
    # stride 0 with nothing to align passes every check.
    result = call(b"", wrap(b""), b"", 0, *gaps)
    assert (result.score if "path" in function else result) == ([0] if batch else 0)
    # Indices of 255 need stride 256 at least.
    call(b"\xff", wrap(b"\xff"), b"\x01" * 256 * 256, 256, *gaps)


def check_portable_batch_order(call, gaps, message):
    # Targets first; then each target with the query and matrix as one pair.
    with pytest.raises(TypeError) as info:
        call([0], 5, b"\x01\x01", 3, *gaps)
    assert str(info.value) == NOT_A_SEQUENCE
    assert call([0], [], b"\x01\x01", 3, *gaps) == []
    with pytest.raises(ValueError, match="matrix buffer size"):
        call(b"\x00", [b"\x00"], b"\x01\x01", 3, *gaps)
    for targets in (b"\x00", [b"\x00", b"\x00", bytearray(b"\x00")], "\u0100"):
        with pytest.raises(TypeError) as info:
            call(b"\x00", targets, b"\x01", 1, *gaps)
        assert str(info.value) == message
    with pytest.raises(ValueError, match="is out of range"):
        call(b"\x00", [b"\x00", b"\x01"], b"\x01", 1, *gaps)
    # A str of targets is its one-character strings.
    assert call(b"\x00", "\x00\x01", bytes([5, 0, 0, 5]), 2, *gaps) == [5, 0]


@pytest.mark.parametrize("function", BATCH_FUNCTIONS)
def test_batch_check_order_and_targets(avx2, function):
    call = getattr(avx2, function)
    gaps = gaps_of(function)
    if portable(avx2):
        return check_portable_batch_order(call, gaps, pair_message(function, avx2))
    target_message = AFFINE_TARGET_MESSAGE if "affine" in function else TARGET_MESSAGE
    # A bad query comes before a wrong matrix size, which comes before the targets.
    with pytest.raises(TypeError, match="^" + pair_message(function)[:30]):
        call([0], 5, b"\x01\x01", 3, *gaps)
    with pytest.raises(ValueError, match="matrix buffer size"):
        call(b"\x00", 5, b"\x01\x01", 3, *gaps)
    with pytest.raises(TypeError) as info:
        call(b"\x00", 5, b"\x01", 1, *gaps)
    assert str(info.value) == NOT_A_SEQUENCE
    with pytest.raises(TypeError) as info:  # bytes iterate as ints
        call(b"\x00", b"\x00", b"\x01", 1, *gaps)
    assert str(info.value) == target_message
    with pytest.raises(ValueError, match="is out of range"):
        call(b"\x00", [b"\x00", b"\x01"], b"\x01", 1, *gaps)


@pytest.mark.parametrize("function", ALL_FUNCTIONS)
def test_binding_layer_conversions(avx2, function):
    call = getattr(avx2, function)
    second = [b"\x00"] if "scores" in function else b"\x00"
    with pytest.raises(TypeError):
        call(b"\x00", second, b"\x01", -1, *gaps_of(function))
    with pytest.raises(TypeError):
        call(b"\x00", second, b"\x01", 1.0, *gaps_of(function))
    if "affine" in function:
        with pytest.raises(TypeError):  # no defaults for the affine gap scores
            call(b"\x00", second, b"\x01", 1)
    else:
        assert plain(call(b"\x00", second, b"\x01", 1)) == plain(call(b"\x00", second, b"\x01", 1, -1))
