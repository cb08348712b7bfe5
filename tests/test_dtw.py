"""Dynamic time warping: `dtw` and `dtw_distances` against a full-matrix reference."""
import array
import math
import random
import sys

import numpy as np
import pytest

from reference import dtw as ref

DTYPES = [np.float32, np.float64, np.int16]
WINDOWS = [None, 0, 1, 2, 3, 7, 0.1, 0.25, 0.5, 1.0]


def random_series(rng, dtype, length):
    if dtype == np.int16:
        # full range in some cases, small values (many ties) in others
        bound = rng.choice([3, 200, 32767])
        return np.array([rng.randint(-bound - (bound == 32767), bound) for _ in range(length)], dtype=np.int16)
    return np.array([rng.uniform(-10, 10) for _ in range(length)], dtype=dtype)


def random_case(rng, dtype):
    n = rng.randint(1, 40)
    m = rng.choice([n, rng.randint(1, 40), n + rng.randint(-3, 3) or 1])
    return random_series(rng, dtype, n), random_series(rng, dtype, max(m, 1)), rng.choice(WINDOWS)


@pytest.mark.parametrize("distance", [None, "l1", "l2_squared"])
@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: np.dtype(d).name)
def test_dtw_matches_reference(avx2, dtype, distance):
    rng = random.Random(f"{np.dtype(dtype).name}-{distance}")
    for _ in range(150):
        q, t, window = random_case(rng, dtype)
        expected = ref.dtw(q, t, ref.resolve_window(window, len(q), len(t)), distance)
        got = avx2.dtw(q, t, window=window, distance=distance)
        assert got == expected, (q, t, window)


@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: np.dtype(d).name)
def test_dtw_distances_match_reference(avx2, dtype):
    rng = random.Random(f"batch-{np.dtype(dtype).name}")
    for _ in range(20):
        q = random_series(rng, dtype, rng.randint(1, 20))
        targets = [random_series(rng, dtype, rng.randint(1, 30)) for _ in range(rng.randint(0, 6))]
        window = rng.choice(WINDOWS)
        distance = rng.choice([None, "l1", "l2_squared"])
        got = avx2.dtw_distances(q, targets, window=window, distance=distance)
        # a fraction is taken relative to each target's own length
        expected = [ref.dtw(q, t, ref.resolve_window(window, len(q), len(t)), distance) for t in targets]
        assert isinstance(got, np.ndarray) and got.dtype == np.float64 and got.shape == (len(targets),)
        assert got.tolist() == expected


def test_long_series_agree_with_reference(avx2):
    rng = random.Random(7)
    for dtype, window in [(np.float32, None), (np.float64, 0.1), (np.int16, 12)]:
        q, t = random_series(rng, dtype, 130), random_series(rng, dtype, 110)
        expected = ref.dtw(q, t, ref.resolve_window(window, len(q), len(t)))
        assert avx2.dtw(q, t, window=window) == expected


@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: np.dtype(d).name)
def test_window_edges(avx2, dtype):
    rng = random.Random(11)
    q, t = random_series(rng, dtype, 9), random_series(rng, dtype, 9)
    short = random_series(rng, dtype, 5)
    assert avx2.dtw(q, q) == 0.0
    assert avx2.dtw(q, t, window=None) == avx2.dtw(q, t, window=1.0) == avx2.dtw(q, t, window=9) == avx2.dtw(q, t, window=10**12)
    # radius 0 is the sum along the diagonal
    diag = ref.dtw(q[:, None], t[:, None], 0)
    assert avx2.dtw(q, t, window=0) == avx2.dtw(q, t, window=False) == diag
    assert avx2.dtw(q, t, window=True) == avx2.dtw(q, t, window=1)
    # the band is not widened to the length difference
    assert avx2.dtw(q, short, window=3) == math.inf
    assert avx2.dtw(short, q, window=4) == avx2.dtw(short, q, window=None) != math.inf
    assert avx2.dtw_distances(q, [short, t], window=3).tolist() == [math.inf, avx2.dtw(q, t, window=3)]


def test_fraction_windows_round_up(avx2):
    rng = random.Random(3)
    long_, lag8 = random_series(rng, np.float64, 100), random_series(rng, np.float64, 92)
    # 100 * 0.07 is 7.000000000000001 as a double: radius 8, which reaches a length gap of 8
    assert avx2.dtw(long_, lag8, window=0.07) == avx2.dtw(long_, lag8, window=8) != math.inf
    assert avx2.dtw(long_, lag8, window=7) == math.inf
    nine, four = random_series(rng, np.float64, 9), random_series(rng, np.float64, 4)
    assert avx2.dtw(nine, four, window=0.5) == avx2.dtw(nine, four, window=5) != math.inf
    assert avx2.dtw(nine, four, window=4) == math.inf
    # a numpy float64 scalar is a float
    assert avx2.dtw(nine, four, window=np.float64(0.5)) == avx2.dtw(nine, four, window=5)
    # any positive fraction gives at least radius 1
    assert avx2.dtw(nine[:2], four[:1], window=1e-300) == avx2.dtw(nine[:2], four[:1], window=1)


def test_default_distance_follows_dtype(avx2):
    a, b = [0, 3, 1], [2, 2, -1]
    assert avx2.dtw(np.array(a, np.int16), np.array(b, np.int16)) == 5.0  # l1
    for dtype in (np.float32, np.float64):
        assert avx2.dtw(np.array(a, dtype), np.array(b, dtype)) == 9.0  # l2_squared
        assert avx2.dtw(np.array(a, dtype), np.array(b, dtype), distance="l1") == 5.0


def test_int16_sums_leave_the_32_bit_range(avx2):
    lo, hi = np.array([-32768], np.int16), np.array([32767], np.int16)
    assert avx2.dtw(lo, hi, distance="l2_squared") == 4294836225.0
    assert avx2.dtw(hi, np.array([-32768] * 3, np.int16), distance="l2_squared") == 3 * 4294836225.0
    assert avx2.dtw(np.array([0], np.int16), np.array([32767, -32768], np.int16)) == 65535.0
    # a true sum of exactly 2**31 - 1 is a distance, not "unreachable"
    target = np.array([32767] * 65538 + [1], np.int16)
    assert avx2.dtw(np.array([0], np.int16), target, distance="l1") == 2147483647.0
    assert avx2.dtw_distances(np.array([0], np.int16), [target], distance="l1").tolist() == [2147483647.0]


def test_float32_accumulates_in_single_precision(avx2):
    q = np.array([0], np.float32)
    t = np.array([1e8] + [1.0] * 5, np.float32)  # 1e8 + 1 rounds back to 1e8 in float32
    assert avx2.dtw(q, t, distance="l1") == 1e8
    assert avx2.dtw(q.astype(np.float64), t.astype(np.float64), distance="l1") == 1e8 + 5


@pytest.mark.parametrize("query, target", [
    ([math.nan], [1.0]),
    ([1.0, math.nan, 2.0], [1.0, 2.0, 3.0]),
    ([1.0, 2.0], [0.0, 1.0, math.nan]),
])
def test_nan_propagates(avx2, query, target):
    for dtype in (np.float32, np.float64):
        assert math.isnan(avx2.dtw(np.array(query, dtype), np.array(target, dtype)))


def test_inputs_of_any_shape_and_buffer_kind(avx2):
    rng = random.Random(5)
    q = random_series(rng, np.float64, 12)
    t = random_series(rng, np.float64, 10)
    expected = avx2.dtw(q, t)
    assert avx2.dtw(q.reshape(3, 4), t.reshape(2, 5, 1)) == expected
    assert avx2.dtw(array.array("d", q), memoryview(t)) == expected
    ro = q.copy()
    ro.flags.writeable = False
    assert avx2.dtw(ro, t) == expected
    # a C-contiguous 2-D array of targets is read row by row
    rows = random_series(rng, np.float64, 12).reshape(3, 4)
    assert avx2.dtw_distances(q, rows).tolist() == [avx2.dtw(q, row) for row in rows]
    # any iterable of targets
    assert avx2.dtw_distances(q, (r for r in rows)).tolist() == avx2.dtw_distances(q, tuple(rows)).tolist()
    i16 = np.array([1, -4, 9], np.int16)
    assert avx2.dtw(array.array("h", [1, -4, 9]), i16) == 0.0


def test_dtw_distances_on_no_targets(avx2):
    q = np.array([1.0, 2.0])
    out = avx2.dtw_distances(q, [], window="not examined")
    assert out.dtype == np.float64 and out.shape == (0,)
    with pytest.raises(ValueError, match="distance="):
        avx2.dtw_distances(q, [], distance="cosine")


F64 = np.array([1.0, 2.0, 3.0])
F32 = F64.astype(np.float32)
I16 = F64.astype(np.int16)
I32 = F64.astype(np.int32)
EMPTY = np.array([], np.float64)
STRIDED = np.arange(10.0)[::2]
FORTRAN = np.asfortranarray(np.arange(6.0).reshape(2, 3))
BIG_ENDIAN = F64.astype(">f8")

TYPE_INPUTS = "dtw inputs must be ndarrays with float32, float64, or int16 dtype"
NOT_ARRAY = "dtw requires ndarray inputs (sequences / bytes / str not supported)"
SHARE = "dtw query and target must share dtype"
DTYPE = "dtw requires float32, float64, or int16 ndarray dtype"
EMPTY_MSG = "dtw inputs must be non-empty"
W_NEG = "window= must be non-negative"
W_FRAC = "window= as float must be in (0, 1]"
W_TYPE = "window= must be None, int (samples), or float in (0, 1] (fraction)"
D_TYPE = 'distance= must be "l1", "l2_squared", or None'
D_VALUE = 'distance= must be "l1" or "l2_squared"'


@pytest.mark.parametrize("args, kwargs, exc, message", [
    ((STRIDED, F64), {}, TypeError, TYPE_INPUTS),
    ((F64, FORTRAN), {}, TypeError, TYPE_INPUTS),
    ((np.array([True, False]), F64), {}, TypeError, TYPE_INPUTS),
    (([1.0, 2.0], STRIDED), {}, TypeError, TYPE_INPUTS),  # a refused buffer wins over a non-buffer
    (([1.0, 2.0], F64), {}, TypeError, NOT_ARRAY),
    ((F64, b"abc"), {}, TypeError, NOT_ARRAY),
    (("abc", F64), {}, TypeError, NOT_ARRAY),
    ((F64, 3.0), {}, TypeError, NOT_ARRAY),
    ((None, F64), {}, TypeError, NOT_ARRAY),
    ((F64, F32), {}, TypeError, SHARE),
    ((I32, I16), {}, TypeError, SHARE),
    ((I32, I32), {}, TypeError, DTYPE),
    ((bytearray(b"ab"), bytearray(b"ab")), {}, TypeError, DTYPE),
    ((EMPTY, F64), {"window": "bad", "distance": 1}, ValueError, EMPTY_MSG),
    ((F64, EMPTY), {}, ValueError, EMPTY_MSG),
    ((F64, F64), {"window": -1, "distance": 1}, ValueError, W_NEG),
    ((F64, F64), {"window": 0.0}, ValueError, W_FRAC),
    ((F64, F64), {"window": -0.5}, ValueError, W_FRAC),
    ((F64, F64), {"window": 1.5}, ValueError, W_FRAC),
    ((F64, F64), {"window": math.nan}, ValueError, W_FRAC),
    ((F64, F64), {"window": math.inf}, ValueError, W_FRAC),
    ((F64, F64), {"window": "3"}, TypeError, W_TYPE),
    ((F64, F64), {"window": np.int64(3)}, TypeError, W_TYPE),
    ((F64, F64), {"window": np.float32(0.5)}, TypeError, W_TYPE),
    ((F64, F64), {"window": 2**63}, RuntimeError, "std::bad_cast"),
    ((F64, F64), {"distance": b"l1"}, TypeError, D_TYPE),
    ((F64, F64), {"distance": 1}, TypeError, D_TYPE),
    ((F64, F64), {"distance": "\ud800"}, TypeError, D_TYPE),
    ((F64, F64), {"distance": "L1"}, ValueError, D_VALUE),
    ((F64, F64), {"distance": "l1 "}, ValueError, D_VALUE),
    ((F64, F64), {"distance": "l1\x00"}, ValueError, D_VALUE),
    ((F64, F64), {"distance": ""}, ValueError, D_VALUE),
])
def test_dtw_refusals(avx2, args, kwargs, exc, message):
    with pytest.raises(exc) as info:
        avx2.dtw(*args, **kwargs)
    assert type(info.value) is exc and str(info.value) == message


def test_non_native_byte_order_is_refused(avx2):
    with pytest.raises(TypeError, match="byte order"):
        avx2.dtw(BIG_ENDIAN, F64)
    with pytest.raises(TypeError, match="byte order"):
        avx2.dtw_distances(F64, [F64, BIG_ENDIAN])
    # the same values in native order are fine
    assert avx2.dtw(BIG_ENDIAN.astype("=f8"), F64) == 0.0


Q_TYPE = "dtw_distances query must be an ndarray with float32, float64, or int16 dtype"
T_TYPE = "dtw_distances targets must all be ndarrays with the same dtype as query"


def raising_targets():
    yield F64
    raise KeyError("from the iterable")


@pytest.mark.parametrize("args, kwargs, exc, message", [
    ((F64, 5), {}, TypeError, "targets must be a sequence of target ndarrays"),
    ((F64, None), {}, TypeError, "targets must be a sequence of target ndarrays"),
    ((F64, raising_targets), {}, KeyError, "'from the iterable'"),
    (([1.0], [F64]), {}, TypeError, Q_TYPE),
    ((None, [F64]), {}, TypeError, Q_TYPE),
    ((STRIDED, [F64]), {}, TypeError, Q_TYPE),
    ((I32, [I32]), {}, TypeError, "dtw_distances requires float32, float64, or int16 ndarray dtype"),
    ((EMPTY, [F64]), {"distance": "bad"}, ValueError, "dtw_distances query must be non-empty"),
    ((F64, [[1.0]]), {"distance": "bad"}, ValueError, D_VALUE),  # distance before any target
    ((F64, [F64, [1.0]]), {}, TypeError, T_TYPE),
    ((F64, [F64, STRIDED]), {}, TypeError, T_TYPE),
    ((F64, [F64, b"ab"]), {}, TypeError, T_TYPE),
    ((F64, [F64, F32]), {}, TypeError, "dtw_distances: target dtype must match query dtype"),
    ((F64, [EMPTY, F64]), {"window": "bad"}, ValueError, "dtw_distances: every target must be non-empty"),
    ((F64, [F64]), {"window": "bad"}, TypeError, W_TYPE),
    ((F64, [F64]), {"window": 2.0}, ValueError, W_FRAC),
    ((F64, [F64]), {"window": -3}, ValueError, W_NEG),
    ((F64, [F64]), {"distance": b"l1"}, TypeError, D_TYPE),
])
def test_dtw_distances_refusals(avx2, args, kwargs, exc, message):
    # A generator function stands for a fresh generator on each module.
    args = tuple(a() if callable(a) else a for a in args)
    with pytest.raises(exc) as info:
        avx2.dtw_distances(*args, **kwargs)
    assert type(info.value) is exc and str(info.value) == message


@pytest.mark.skipif(sys.version_info < (3, 12), reason="Python-level buffer exporters need 3.12")
def test_dtw_distances_survives_a_list_shrinking_under_it(avx2):
    targets = []

    class Shrinking:
        # an exporter that empties the target list while it is walked
        def __buffer__(self, flags):
            targets.clear()
            return memoryview(F64)

    targets.extend([Shrinking(), F64, F64])
    assert avx2.dtw_distances(F64, targets).tolist() == [0.0]
