"""Calls that each module must answer on a processor without AVX2.

Imported by test_no_avx2.py to evaluate the cases natively, and run as a
script under an emulated CPU without AVX2, where it prints a JSON report.
Each case names the functions it needs; cases whose functions the module
does not register (yet) are left out on both sides.
"""
import ctypes
import json
import re
import mmap
import sys
from collections import namedtuple

import numpy as np

AVX2_MESSAGE = "x86 AVX2 backend is not available on this machine"

# Expectations:
#   gate    the AVX2 RuntimeError;
#   error   that exception type (and message, unless None), the same natively;
#   same    whatever the call gives natively, value or error;
#   either  the AVX2 RuntimeError or the native outcome (entry points that may
#           run baseline code instead of testing the processor).
GATE = ("gate",)
SAME = ("same",)
EITHER = ("either",)


def error(type_name, message=None):
    return ("error", type_name, message)


BAD_CAST = error("RuntimeError", "std::bad_cast")
BINDING_TYPE_ERROR = error("TypeError")
SINGLE_TEXT = error("TypeError", "targets must be an iterable of target sequences, not a single str/bytes")
NOT_A_SEQUENCE = error("TypeError", "targets must be a sequence of target sequences")

Case = namedtuple("Case", "function label needs call expect")
CASES = []


def case(function, label, call, expect, needs=()):
    CASES.append(Case(function, f"{function}: {label}", (function, *needs), call, expect))


def calls(function, *args, **kwargs):
    return lambda m: getattr(m, function)(*args, **kwargs)


# Alignment entry points: scalar arguments are converted and checked before
# the processor test; nothing of query or target is looked at before it.
ALIGNMENT_PAIR = [
    "smith_waterman_score", "smith_waterman_path", "smith_waterman_path_info", "smith_waterman_cigar",
    "_smith_waterman_cigar_digest", "_smith_waterman_affine_checkpointed_cigar",
    "_prepare_smith_waterman_affine_cigar", "smith_waterman_trace_cigar", "smith_waterman_trade_cigar",
    "smith_waterman_farrar_score", "_prepare_smith_waterman_farrar_score", "_prepare_smith_waterman_affine_score",
    "_prepare_smith_waterman_affine_farrar_score", "_prepare_needleman_wunsch_affine_score",
    "needleman_wunsch_score", "needleman_wunsch_path", "needleman_wunsch_path_info", "needleman_wunsch_cigar",
    "_needleman_wunsch_cigar_digest", "_needleman_wunsch_affine_checkpointed_cigar",
    "_prepare_needleman_wunsch_affine_cigar", "needleman_wunsch_trace_cigar", "needleman_wunsch_trade_cigar",
]
ALIGNMENT_BATCH = [
    "smith_waterman_scores", "smith_waterman_farrar_scores", "needleman_wunsch_scores",
    "_prepare_smith_waterman_scores", "_prepare_smith_waterman_farrar_scores", "_prepare_needleman_wunsch_scores",
    "_prepare_smith_waterman_affine_scores", "_prepare_smith_waterman_affine_farrar_scores",
    "_prepare_needleman_wunsch_affine_scores",
]

for name in ALIGNMENT_PAIR + ALIGNMENT_BATCH + ["smith_waterman_top_k"]:
    second = "GATTACA" if name in ALIGNMENT_PAIR else ["GATTACA", "CAT"]
    case(name, "valid linear call", calls(name, "GCATGCU", second), GATE)
    # The linear-only builders test the processor before refusing affine gaps.
    case(name, "valid affine call", calls(name, "GCATGCU", second, gap_open_score=-3, gap_extend_score=-1), GATE)
    case(name, "bytes and a positive gap", calls(name, b"ACGT", [b"AGT"] if name not in ALIGNMENT_PAIR else b"AGT",
                                                 gap_score=1), GATE)
    case(name, "width 2**32 - 8 passes the cast", calls(name, "ab", second, width=2**32 - 8), GATE)
    case(name, "gap objects that int() takes", calls(name, "ab", second, gap_open_score=True,
                                                     gap_extend_score=np.int64(-2)), GATE)
    case(name, "numpy inputs", calls(name, np.arange(5, dtype=np.int32),
                                     [np.arange(3)] if name not in ALIGNMENT_PAIR else np.arange(3)), GATE)
    case(name, "gap_open_score str", calls(name, "ab", second, gap_open_score="x"), BAD_CAST)
    case(name, "gap_extend_score float", calls(name, "ab", second, gap_extend_score=2.0), BAD_CAST)
    case(name, "negative width", calls(name, "ab", second, width=-8), BAD_CAST)
    case(name, "width float", calls(name, "ab", second, width=16.0), BAD_CAST)
    case(name, "match_score str", calls(name, "ab", second, match_score="x"), BINDING_TYPE_ERROR)
    if name in ALIGNMENT_PAIR:
        case(name, "inputs it would refuse", calls(name, 5, None), GATE)
    else:
        case(name, "query it would refuse", calls(name, 5, ["ab"]), GATE)
case("smith_waterman_top_k", "negative k", calls("smith_waterman_top_k", "ab", ["ab"], k=-1), BINDING_TYPE_ERROR)
# Batch roads test the processor before the targets; per-target roads (a
# positive gap) before each target, so no targets need no AVX2.
for name in ["smith_waterman_scores", "smith_waterman_farrar_scores", "needleman_wunsch_scores",
             "smith_waterman_top_k"]:
    case(name, "no targets, batch road", calls(name, "ab", []), GATE)
    case(name, "no targets, positive gap", calls(name, "ab", iter([]), gap_score=1), SAME)
    case(name, "single text targets, positive gap", calls(name, "ab", "ab", gap_score=1), SINGLE_TEXT)
case("smith_waterman_top_k", "k=2", calls("smith_waterman_top_k", "ab", ["ab", "b", "a"], k=2), GATE)

# Scoring functions of prepared objects: their objects can only be built with
# AVX2, so here only the binding layer's refusal of anything else is left.
for name in [
    "_smith_waterman_affine_cigar_prepared", "_needleman_wunsch_affine_cigar_prepared",
    "_smith_waterman_farrar_score_prepared", "_smith_waterman_affine_score_prepared",
    "_smith_waterman_affine_farrar_score_prepared", "_needleman_wunsch_affine_score_prepared",
    "_smith_waterman_scores_prepared", "_smith_waterman_farrar_scores_prepared", "_needleman_wunsch_scores_prepared",
    "_smith_waterman_affine_scores_prepared", "_smith_waterman_affine_farrar_scores_prepared",
    "_needleman_wunsch_affine_scores_prepared",
]:
    case(name, "not a prepared object", calls(name, None), BINDING_TYPE_ERROR)

# Substitution-matrix mode: the scoring functions test the processor before
# looking at any input; the path statistics run baseline code.
MATRIX = bytes([3, 0xFF, 0xFE, 0xFF, 2, 0xFF, 0xFE, 0xFF, 4])  # 3x3, signed bytes
QUERY_INDICES, TARGET_INDICES = bytes([0, 1, 2, 2, 1, 0, 1]), bytes([0, 2, 2, 1, 1, 0])
for name in ["smith_waterman_score_matrix", "needleman_wunsch_score_matrix",
             "smith_waterman_scores_matrix", "needleman_wunsch_scores_matrix",
             "smith_waterman_affine_score_matrix", "needleman_wunsch_affine_score_matrix",
             "smith_waterman_affine_scores_matrix", "needleman_wunsch_affine_scores_matrix"]:
    second = [TARGET_INDICES, b"\x01"] if "scores" in name else TARGET_INDICES
    gaps = (-3, -1) if "affine" in name else (-2,)
    case(name, "valid call", calls(name, QUERY_INDICES, second, MATRIX, 3, *gaps), GATE)
    case(name, "inputs it would refuse", calls(name, 5, 5, 5, 3, *gaps), GATE)
    case(name, "matrix of the wrong size", calls(name, QUERY_INDICES, second, b"\x01", 3, *gaps), GATE)
    case(name, "negative stride", calls(name, QUERY_INDICES, second, MATRIX, -1, *gaps), BINDING_TYPE_ERROR)
for name in ["smith_waterman_path_info_matrix", "needleman_wunsch_path_info_matrix",
             "smith_waterman_affine_path_info_matrix", "needleman_wunsch_affine_path_info_matrix"]:
    gaps = (-3, -1) if "affine" in name else (-2,)
    case(name, "valid call", calls(name, QUERY_INDICES, TARGET_INDICES, MATRIX, 3, *gaps), SAME)
    case(name, "str inputs", calls(name, "\x00\x02", "\x02\x01", MATRIX.decode("latin-1"), 3, *gaps), SAME)
    case(name, "empty query", calls(name, b"", TARGET_INDICES, MATRIX, 3, *gaps), SAME)
    case(name, "refused input", calls(name, [0, 1], TARGET_INDICES, MATRIX, 3, *gaps), SAME)
    case(name, "matrix of the wrong size", calls(name, QUERY_INDICES, TARGET_INDICES, b"\x01", 3, *gaps), SAME)

# Edit metrics: the pair functions and the batch functions of the same family
# test the processor before they read anything, optional arguments included.
EDIT_FIRST = [
    "levenshtein_score", "levenshtein_normalized_score", "damerau_levenshtein_score",
    "damerau_levenshtein_normalized_score", "hamming_score", "hamming_normalized_score", "indel_score",
    "indel_normalized_score", "true_damerau_levenshtein_score", "true_damerau_levenshtein_normalized_score",
    "jaro_similarity", "jaro_winkler_similarity",
    "hamming_scores", "hamming_normalized_scores", "indel_scores", "indel_normalized_scores",
    "true_damerau_levenshtein_scores", "true_damerau_levenshtein_normalized_scores",
    "true_damerau_levenshtein_top_k", "true_damerau_levenshtein_normalized_top_k",
    "damerau_levenshtein_scores", "damerau_levenshtein_normalized_scores", "jaro_similarities",
    "jaro_winkler_similarities",
]
for name in EDIT_FIRST:
    pair = not name.endswith(("scores", "similarities", "top_k"))
    second = "kitten" if pair else ["kitten", "sitting", ""]
    case(name, "valid str call", calls(name, "sitten", second), GATE)
    case(name, "bytes call", calls(name, b"sitten", [b"kitten"] if not pair else b"kitten"), GATE)
    case(name, "inputs it would refuse", calls(name, 5, 5), GATE)
    if not pair:
        case(name, "single str targets", calls(name, "ab", "ab"), GATE)
for name in ["levenshtein_score", "levenshtein_normalized_score"]:
    case(name, "score_cutoff is read after the test", calls(name, "ab", "cd", score_cutoff="x"), GATE)
    case(name, "valid score_cutoff", calls(name, "ab", "cd", score_cutoff=1), GATE)
for name in ["jaro_winkler_similarity", "jaro_winkler_similarities"]:
    second = "ab" if name.endswith("similarity") else ["ab"]
    case(name, "negative prefix_cap", calls(name, "ab", second, prefix_cap=-1), BINDING_TYPE_ERROR)

# Batch Levenshtein scores: score_cutoff is converted before the test.
for name in ["levenshtein_scores", "levenshtein_normalized_scores"]:
    case(name, "valid call", calls(name, "sitten", ["kitten", "sitting"]), GATE)
    case(name, "with cutoff", calls(name, "sitten", ["kitten", "sitting"], score_cutoff=2), GATE)
    case(name, "query it would refuse", calls(name, 5, ["kitten"]), GATE)
    case(name, "score_cutoff str", calls(name, "ab", ["ab"], score_cutoff="x"), BAD_CAST)
    case(name, "score_cutoff float", calls(name, "ab", ["ab"], score_cutoff=1.5), BAD_CAST)

# Top-k of the batch family: the single-text check and reading the targets
# come before the test.
for name in ["levenshtein_top_k", "levenshtein_normalized_top_k", "damerau_levenshtein_top_k",
             "damerau_levenshtein_normalized_top_k", "jaro_top_k", "jaro_winkler_top_k"]:
    case(name, "valid call", calls(name, "sitten", ["kitten", "sitting", "mitten"]), GATE)
    case(name, "generator targets",
         lambda m, name=name: getattr(m, name)("sitten", (t for t in ["kitten", "sitting"]), k=1), GATE)
    case(name, "single str targets", calls(name, "ab", "ab"), SINGLE_TEXT)
    case(name, "single bytes targets", calls(name, "ab", b"ab"), SINGLE_TEXT)
    case(name, "targets not iterable", calls(name, "ab", 5), NOT_A_SEQUENCE)
    case(name, "negative k", calls(name, "ab", ["ab"], k=-1), BINDING_TYPE_ERROR)

# Hamming and Indel top-k run no test of their own: either they test first or
# they score on baseline code, with the native results.
for name in ["hamming_top_k", "hamming_normalized_top_k", "indel_top_k", "indel_normalized_top_k"]:
    case(name, "str targets", calls(name, "sitten", ["kitten", "sittin", "mitten"], 2), EITHER)
    case(name, "bytes targets", calls(name, b"sitten", [b"kitten", b"sittin", b"mitten"]), EITHER)
    case(name, "object sequences", calls(name, [1, 2, 3], [(1, 2, 3), (3, 2, 1)]), EITHER)

case("extract", "targets not iterable", calls("extract", "ab", 5, scorer=0), NOT_A_SEQUENCE)
case("extract", "single str targets", calls("extract", "ab", "ab", scorer=0), SINGLE_TEXT)
for scorer in (12, -1):
    case("extract", f"scorer {scorer}", calls("extract", "ab", ["ab"], scorer=scorer),
         error("ValueError", "unknown Scorer value"))
for scorer in range(12):
    expect = GATE if scorer in (0, 1, 2, 3, 6, 7) else EITHER
    case("extract", f"scorer {scorer}", calls("extract", "sitten", ["kitten", "sittin", "mitten"], scorer=scorer, k=2),
         expect)

case("cdist_top_k_one_query", "distance scorer", calls("cdist_top_k_one_query", "ab", ["ab"], scorer=0, k=1),
     error("TypeError", "cdist_top_k_per_query: scorer must be a normalised-similarity scorer (LEVENSHTEIN_NORMALIZED,"
                        " DAMERAU_LEVENSHTEIN_NORMALIZED, HAMMING_NORMALIZED, INDEL_NORMALIZED, "
                        "TRUE_DAMERAU_LEVENSHTEIN_NORMALIZED, JARO, or JARO_WINKLER)"))
for scorer in (1, 3, 5, 6, 7, 9, 11):
    case("cdist_top_k_one_query", f"scorer {scorer}",
         calls("cdist_top_k_one_query", "sitten", ["kitten", "sittin", "mitten", ""], scorer=scorer, k=3,
               pruning=scorer == 7), EITHER)

# All-pairs entries: the scorer is resolved before the test, its kind and the
# inputs are checked after it.
UNREGISTERED = {
    "cdist": "cdist scorer must be a Scorer enum value or a known quendril scoring function "
             "(e.g. quendril.levenshtein_scores).",
    "cdist_top_k": "cdist_top_k scorer must be a normalized Scorer enum value or a known quendril scoring function.",
    "cdist_above_threshold": "cdist_above_threshold scorer must be a normalized Scorer enum value or a known quendril "
                             "scoring function (e.g. quendril.jaro_similarities).",
}
ALL_PAIRS_EXTRA = {"cdist": {}, "cdist_top_k": {"k": 2}, "cdist_above_threshold": {"threshold": 0.5}}
for name, extra in ALL_PAIRS_EXTRA.items():
    queries, targets = ["sitten", "ab"], ["kitten", "sitting"]
    case(name, "unregistered scorer", calls(name, queries, targets, scorer=object(), **extra),
         error("ValueError", UNREGISTERED[name]))
    case(name, "scorer beyond 32 bits", calls(name, queries, targets, scorer=2**40, **extra), BAD_CAST)
    case(name, "normalised scorer id", calls(name, queries, targets, scorer=1, **extra), GATE)
    case(name, "distance scorer id", calls(name, queries, targets, scorer=0, **extra), GATE)
    case(name, "scorer id out of range", calls(name, queries, targets, scorer=99, **extra), GATE)
    case(name, "inputs it would refuse", calls(name, 5, 5, scorer=1, **extra), GATE)
    case(name, "registered scorer function",
         lambda m, name=name, extra=extra: getattr(m, name)(["ab"], ["cd"], scorer=m.jaro_similarities, **extra),
         GATE, needs=("jaro_similarities",))
    case(name, "negative cpu_count", calls(name, queries, targets, scorer=1, cpu_count=-1, **extra),
         BINDING_TYPE_ERROR)

# Entry points that need no AVX2 at all give the native results.
NAMES = ["Robert", "Rupert", "Ashcraft", "Tymczak", "Pfister", "Schmidt", "Knight", "Wright", "Thompson",
         "Caesar", "Jose", "Gough", "McHugh", "Xavier", "Zhao", "Ghislaine", "Mac Caffrey", "O'Brien", "Ångström",
         "Müller", "", "A", "Philipp", "Chiang", "Brian", "Dougal"]
for name in ["soundex", "nysiis", "match_rating_codex", "caverphone", "metaphone", "double_metaphone"]:
    case(name, "names", lambda m, name=name: [getattr(m, name)(s) for s in NAMES], SAME)
    case(name, "bytes", calls(name, b"Robert"), SAME)
    case(name, "refused input", calls(name, 5), SAME)
case("metaphone", "variants", lambda m: [m.metaphone(s, variant=v) for s in NAMES[:8] for v in (0, 1, 2)], SAME)
case("double_metaphone", "short codes", lambda m: [m.double_metaphone(s, max_length=2) for s in NAMES], SAME)
for name in ["soundex_equal", "metaphone_equal", "nysiis_equal", "match_rating_compare"]:
    case(name, "pairs", lambda m, name=name: [getattr(m, name)(a, b) for a, b in zip(NAMES, NAMES[1:] + NAMES[:1])],
         SAME)

RNG = np.random.RandomState(7)
DTW_ARRAYS = [RNG.standard_normal(n) for n in (1, 17, 40)] + [np.array([], dtype=np.float64)]
for dtype in (np.float64, np.float32, np.int16):
    arrays = [(a * 100).astype(dtype) if dtype == np.int16 else a.astype(dtype) for a in DTW_ARRAYS]
    label = np.dtype(dtype).name
    for kwargs in ({}, {"window": 3}, {"window": 0.25}, {"distance": "l1"}, {"distance": "l2_squared"}):
        case("dtw", f"{label} {kwargs}",
             lambda m, arrays=arrays, kwargs=kwargs: [m.dtw(a, b, **kwargs) for a in arrays for b in arrays], SAME)
        case("dtw_distances", f"{label} {kwargs}",
             lambda m, arrays=arrays, kwargs=kwargs: m.dtw_distances(arrays[2], arrays, **kwargs), SAME)
case("dtw", "unknown distance", calls("dtw", DTW_ARRAYS[1], DTW_ARRAYS[1], distance="l3"), SAME)
case("dtw", "mixed dtypes", calls("dtw", DTW_ARRAYS[1], DTW_ARRAYS[1].astype(np.float32)), SAME)
case("dtw_distances", "no targets", calls("dtw_distances", DTW_ARRAYS[1], []), SAME)

case("_register_scorer", "any object and id", lambda m: m._register_scorer(len, 99), SAME)
case("_prepare_levenshtein_score", "prepared scoring",
     lambda m: [(p.query_size, p.single_word, m._levenshtein_score_prepared(p, t), m._levenshtein_score_prepared(p, t, 1))
                for p in (m._prepare_levenshtein_score(q) for q in ("sitten", b"x" * 70, ""))
                for t in ("kitten", b"sitting", "", "y" * 90)],
     SAME, needs=("_levenshtein_score_prepared",))
case("_prepare_levenshtein_score", "input it does not take", calls("_prepare_levenshtein_score", ["a"]), SAME)
case("AlignmentResult", "default instance", lambda m: m.AlignmentResult(), SAME)
case("AlignmentPath", "no constructor", lambda m: m.AlignmentPath(), SAME)


def render(value):
    """A text that compares equal exactly when the values do."""
    if isinstance(value, np.ndarray):
        return f"ndarray[{value.dtype}]{value.tolist()!r}"
    if isinstance(value, (list, tuple)):
        return type(value).__name__ + "[" + ", ".join(render(v) for v in value) + "]"
    # Objects without a repr of their own compare by type: the address differs.
    return re.sub(r" object at 0x[0-9a-f]+>", " object>", repr(value))


def outcome(module, c):
    try:
        value = c.call(module)
    except Exception as exc:  # every outcome is data here
        return ["error", type(exc).__name__, str(exc)]
    return ["ok", render(value)]


def applicable(module, c):
    return all(hasattr(module, name) for name in c.needs)


def run(module, trace=None):
    """Outcome of every applicable case, by label; `trace` gets each label
    before its call, so a crash names the call that caused it."""
    results = {}
    for c in CASES:
        if applicable(module, c):
            if trace:
                print(c.label, file=trace, flush=True)
            results[c.label] = outcome(module, c)
    return results


def _machine_code(code):
    """A callable over the given x86-64 bytes (no arguments, returns int)."""
    buffer = mmap.mmap(-1, mmap.PAGESIZE, prot=mmap.PROT_READ | mmap.PROT_WRITE | mmap.PROT_EXEC)
    buffer.write(code)
    function = ctypes.CFUNCTYPE(ctypes.c_uint32)(ctypes.addressof(ctypes.c_char.from_buffer(buffer)))
    function.keep_alive = buffer
    return function


def cpuid_leaf7_ebx():
    # push rbx; mov eax, 7; xor ecx, ecx; cpuid; mov eax, ebx; pop rbx; ret
    return _machine_code(bytes([0x53, 0xB8, 7, 0, 0, 0, 0x31, 0xC9, 0x0F, 0xA2, 0x89, 0xD8, 0x5B, 0xC3]))()


def run_avx2_instruction():
    # vpaddd ymm0, ymm0, ymm0; vzeroupper; mov eax, 1; ret
    return _machine_code(bytes([0xC5, 0xFD, 0xFE, 0xC0, 0xC5, 0xF8, 0x77, 0xB8, 1, 0, 0, 0, 0xC3]))()


def main():
    if sys.argv[1:] == ["avx2-instruction"]:
        print(run_avx2_instruction())
        return
    # The module under test: `_avx2` unless named.
    import importlib
    module = importlib.import_module("quendril." + (sys.argv[1] if len(sys.argv) > 1 else "_avx2"))
    report = {
        "doc": module.__doc__,
        "cpuid_avx2": bool(cpuid_leaf7_ebx() >> 5 & 1),
        "outcomes": run(module, trace=sys.stderr),
    }
    json.dump(report, sys.stdout)


if __name__ == "__main__":
    main()
