"""The complete expected Python surface of `_avx2`: every registration in order,
and what `_swar` leaves out or registers differently (`for_module`).

Each entry is (name, rendered signature, docstring key or None). Docstring
texts live in `docstrings.py`. Method and property registrations of classes
are listed in CLASS_MEMBERS.
"""

ALIGN_KW = ("match_score: int = 2, mismatch_score: int = -1, gap_score: int = -1, "
            "gap_open_score: object = None, gap_extend_score: object = None, width: object = None")
ALIGN_PAIR = f"query: object, target: object, *, {ALIGN_KW}"
ALIGN_BATCH = f"query: object, targets: object, *, {ALIGN_KW}"
ALIGN_TOPK = f"query: object, targets: object, *, k: int = 5, {ALIGN_KW}"
MAT_LIN_PAIR = "query_indices: object, target_indices: object, matrix_buffer: object, stride: int, gap_score: int = -1"
MAT_LIN_BATCH = "query_indices: object, targets: object, matrix_buffer: object, stride: int, gap_score: int = -1"
MAT_AFF_PAIR = ("query_indices: object, target_indices: object, matrix_buffer: object, stride: int, "
                "gap_open_score: int, gap_extend_score: int")
MAT_AFF_BATCH = ("query_indices: object, targets: object, matrix_buffer: object, stride: int, "
                 "gap_open_score: int, gap_extend_score: int")
EDIT_PAIR = "query: object, target: object"
EDIT_BATCH = "query: object, targets: object"
CUT_PAIR = "query: object, target: object, score_cutoff: object = None"
CUT_BATCH = "query: object, targets: object, score_cutoff: object = None"
TOPK = "query: object, targets: object, k: int = 5"
JW_KW = "prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4"
JW_PAIR = f"query: object, target: object, *, {JW_KW}"
JW_BATCH = f"query: object, targets: object, *, {JW_KW}"
I64 = "numpy.ndarray[dtype=int64, shape=(*)]"
F64 = "numpy.ndarray[dtype=float64, shape=(*)]"
DTW_KW = "window: object = None, distance: object = None"


def prepared(cls):
    return f"prepared: {cls}"


# (name, parameters, return annotation, has docstring); classes as ("class", name).
ORDER = [
    ("class", "_PreparedAffineCigar"),
    ("smith_waterman_score", ALIGN_PAIR, "int", False),
    ("smith_waterman_score_matrix", MAT_LIN_PAIR, "int", False),
    ("smith_waterman_scores_matrix", MAT_LIN_BATCH, "list[int]", False),
    ("smith_waterman_affine_score_matrix", MAT_AFF_PAIR, "int", False),
    ("smith_waterman_path_info_matrix", MAT_LIN_PAIR, "AlignmentPath", False),
    ("smith_waterman_affine_path_info_matrix", MAT_AFF_PAIR, "AlignmentPath", False),
    ("smith_waterman_affine_scores_matrix", MAT_AFF_BATCH, "list[int]", False),
    ("smith_waterman_scores", ALIGN_BATCH, I64, False),
    ("smith_waterman_path", ALIGN_PAIR, "AlignmentResult", False),
    ("smith_waterman_path_info", ALIGN_PAIR, "AlignmentPath", False),
    ("smith_waterman_cigar", ALIGN_PAIR, "str", False),
    ("_smith_waterman_cigar_digest", ALIGN_PAIR, "int", False),
    ("_smith_waterman_affine_checkpointed_cigar", ALIGN_PAIR, "str", False),
    ("_prepare_smith_waterman_affine_cigar", ALIGN_PAIR, "_PreparedAffineCigar", False),
    ("_smith_waterman_affine_cigar_prepared", prepared("_PreparedAffineCigar"), "str", False),
    ("smith_waterman_trace_cigar", ALIGN_PAIR, "str", False),
    ("smith_waterman_trade_cigar", ALIGN_PAIR, "str", False),
    ("smith_waterman_farrar_score", ALIGN_PAIR, "int", False),
    ("smith_waterman_farrar_scores", ALIGN_BATCH, I64, False),
    ("class", "_PreparedSmithWatermanFarrarScore"),
    ("_prepare_smith_waterman_farrar_score", ALIGN_PAIR, "_PreparedSmithWatermanFarrarScore", False),
    ("_smith_waterman_farrar_score_prepared", prepared("_PreparedSmithWatermanFarrarScore"), "int", False),
    ("class", "_PreparedAffineScore"),
    ("_prepare_smith_waterman_affine_score", ALIGN_PAIR, "_PreparedAffineScore", False),
    ("_smith_waterman_affine_score_prepared", prepared("_PreparedAffineScore"), "int", False),
    ("_prepare_smith_waterman_affine_farrar_score", ALIGN_PAIR, "_PreparedAffineScore", False),
    ("_smith_waterman_affine_farrar_score_prepared", prepared("_PreparedAffineScore"), "int", False),
    ("_prepare_needleman_wunsch_affine_score", ALIGN_PAIR, "_PreparedAffineScore", False),
    ("_needleman_wunsch_affine_score_prepared", prepared("_PreparedAffineScore"), "int", False),
    ("class", "_PreparedScoreBatch"),
    ("_prepare_smith_waterman_scores", ALIGN_BATCH, "_PreparedScoreBatch", False),
    ("_smith_waterman_scores_prepared", prepared("_PreparedScoreBatch"), I64, False),
    ("_prepare_smith_waterman_farrar_scores", ALIGN_BATCH, "_PreparedScoreBatch", False),
    ("_smith_waterman_farrar_scores_prepared", prepared("_PreparedScoreBatch"), I64, False),
    ("_prepare_needleman_wunsch_scores", ALIGN_BATCH, "_PreparedScoreBatch", False),
    ("_needleman_wunsch_scores_prepared", prepared("_PreparedScoreBatch"), I64, False),
    ("class", "_PreparedAffineScoreBatch"),
    ("_prepare_smith_waterman_affine_scores", ALIGN_BATCH, "_PreparedAffineScoreBatch", False),
    ("_smith_waterman_affine_scores_prepared", prepared("_PreparedAffineScoreBatch"), I64, False),
    ("_prepare_smith_waterman_affine_farrar_scores", ALIGN_BATCH, "_PreparedAffineScoreBatch", False),
    ("_smith_waterman_affine_farrar_scores_prepared", prepared("_PreparedAffineScoreBatch"), I64, False),
    ("_prepare_needleman_wunsch_affine_scores", ALIGN_BATCH, "_PreparedAffineScoreBatch", False),
    ("_needleman_wunsch_affine_scores_prepared", prepared("_PreparedAffineScoreBatch"), I64, False),
    ("needleman_wunsch_score", ALIGN_PAIR, "int", False),
    ("needleman_wunsch_score_matrix", MAT_LIN_PAIR, "int", False),
    ("needleman_wunsch_scores_matrix", MAT_LIN_BATCH, "list[int]", False),
    ("needleman_wunsch_affine_score_matrix", MAT_AFF_PAIR, "int", False),
    ("needleman_wunsch_path_info_matrix", MAT_LIN_PAIR, "AlignmentPath", False),
    ("needleman_wunsch_affine_path_info_matrix", MAT_AFF_PAIR, "AlignmentPath", False),
    ("needleman_wunsch_affine_scores_matrix", MAT_AFF_BATCH, "list[int]", False),
    ("needleman_wunsch_scores", ALIGN_BATCH, I64, False),
    ("needleman_wunsch_path", ALIGN_PAIR, "AlignmentResult", False),
    ("needleman_wunsch_path_info", ALIGN_PAIR, "AlignmentPath", False),
    ("needleman_wunsch_cigar", ALIGN_PAIR, "str", False),
    ("_needleman_wunsch_cigar_digest", ALIGN_PAIR, "int", False),
    ("_needleman_wunsch_affine_checkpointed_cigar", ALIGN_PAIR, "str", False),
    ("_prepare_needleman_wunsch_affine_cigar", ALIGN_PAIR, "_PreparedAffineCigar", False),
    ("_needleman_wunsch_affine_cigar_prepared", prepared("_PreparedAffineCigar"), "str", False),
    ("needleman_wunsch_trace_cigar", ALIGN_PAIR, "str", False),
    ("needleman_wunsch_trade_cigar", ALIGN_PAIR, "str", False),
    ("levenshtein_score", CUT_PAIR, "int", True),
    ("levenshtein_normalized_score", CUT_PAIR, "float", True),
    ("class", "_PreparedLevenshteinScore"),
    ("_prepare_levenshtein_score", "query: object", "object", False),
    ("_levenshtein_score_prepared",
     "prepared: _PreparedLevenshteinScore, target: object, score_cutoff: object = None", "object", False),
    ("levenshtein_scores", CUT_BATCH, I64, False),
    ("levenshtein_normalized_scores", CUT_BATCH, F64, False),
    ("damerau_levenshtein_score", EDIT_PAIR, "int", True),
    ("damerau_levenshtein_normalized_score", EDIT_PAIR, "float", True),
    ("damerau_levenshtein_scores", EDIT_BATCH, I64, False),
    ("damerau_levenshtein_normalized_scores", EDIT_BATCH, F64, False),
    ("dtw", f"query: object, target: object, *, {DTW_KW}", "float", True),
    ("dtw_distances", f"query: object, targets: object, *, {DTW_KW}", F64, False),
    ("hamming_score", EDIT_PAIR, "int", True),
    ("soundex", "s: object", "str", True),
    ("soundex_equal", "s1: object, s2: object", "bool", True),
    ("metaphone", "s: object, *, variant: int = 0", "str", True),
    ("metaphone_equal", "s1: object, s2: object, *, variant: int = 0", "bool", True),
    ("nysiis", "s: object", "str", True),
    ("nysiis_equal", "s1: object, s2: object", "bool", True),
    ("match_rating_codex", "s: object", "str", True),
    ("match_rating_compare", "s1: object, s2: object", "bool", True),
    ("caverphone", "s: object", "str", True),
    ("double_metaphone", "s: object, *, max_length: int = 64, variant: int = 0", "tuple", True),
    ("hamming_normalized_score", EDIT_PAIR, "float", False),
    ("hamming_scores", EDIT_BATCH, I64, False),
    ("hamming_normalized_scores", EDIT_BATCH, F64, False),
    ("indel_score", EDIT_PAIR, "int", True),
    ("indel_normalized_score", EDIT_PAIR, "float", True),
    ("indel_scores", EDIT_BATCH, I64, False),
    ("indel_normalized_scores", EDIT_BATCH, F64, False),
    ("true_damerau_levenshtein_score", EDIT_PAIR, "int", True),
    ("true_damerau_levenshtein_normalized_score", EDIT_PAIR, "float", True),
    ("true_damerau_levenshtein_scores", EDIT_BATCH, I64, False),
    ("true_damerau_levenshtein_normalized_scores", EDIT_BATCH, F64, False),
    ("jaro_similarity", EDIT_PAIR, "float", True),
    ("jaro_winkler_similarity", JW_PAIR, "float", True),
    ("jaro_similarities", EDIT_BATCH, F64, False),
    ("jaro_winkler_similarities", JW_BATCH, F64, False),
    ("levenshtein_top_k", TOPK, "list", True),
    ("levenshtein_normalized_top_k", TOPK, "list", False),
    ("damerau_levenshtein_top_k", TOPK, "list", False),
    ("damerau_levenshtein_normalized_top_k", TOPK, "list", False),
    ("hamming_top_k", TOPK, "list", False),
    ("hamming_normalized_top_k", TOPK, "list", False),
    ("indel_top_k", TOPK, "list", False),
    ("indel_normalized_top_k", TOPK, "list", False),
    ("true_damerau_levenshtein_top_k", TOPK, "list", False),
    ("true_damerau_levenshtein_normalized_top_k", TOPK, "list", False),
    ("jaro_top_k", TOPK, "list", False),
    ("jaro_winkler_top_k", f"query: object, targets: object, *, k: int = 5, {JW_KW}", "list", False),
    ("smith_waterman_top_k", ALIGN_TOPK, "list", False),
    ("extract", "query: object, targets: object, *, scorer: int, k: int = 5", "list", False),
    ("_register_scorer", "fn: object, scorer_id: int", "None", False),
    ("cdist", "queries: object, targets: object, *, scorer: object, tqdm: object = None, cpu_count: int = 1, "
              f"{JW_KW}", "object", False),
    ("class", "_ThresholdIterator"),
    ("cdist_above_threshold", "queries: object, targets: object, *, scorer: object, threshold: float, "
                              f"tqdm: object = None, cpu_count: int = 1, {JW_KW}", "object", False),
    ("cdist_top_k_one_query", f"query: object, targets: object, *, scorer: int, k: int, {JW_KW}, "
                              "pruning: bool = False", "list", True),
    ("cdist_top_k", "queries: object, targets: object, *, scorer: object, k: int, tqdm: object = None, "
                    f"cpu_count: int = 1, reject_duplicates: bool = False, {JW_KW}", "object", False),
]

FUNCTIONS = [row for row in ORDER if row[0] != "class"]
CLASSES = [row[1] for row in ORDER if row[0] == "class"]
RESULT_CLASSES = ["AlignmentResult", "AlignmentPath"]


def signature(row):
    name, params, ret, _ = row
    return f"{name}({params}) -> {ret}"


# `_swar` has no batch prepared alignment functions and their two classes, and
# its all-pairs functions only validate their arguments and raise
# NotImplementedError.
SWAR_ABSENT = {
    "_PreparedScoreBatch", "_prepare_smith_waterman_scores", "_smith_waterman_scores_prepared",
    "_prepare_smith_waterman_farrar_scores", "_smith_waterman_farrar_scores_prepared",
    "_prepare_needleman_wunsch_scores", "_needleman_wunsch_scores_prepared",
    "_PreparedAffineScoreBatch", "_prepare_smith_waterman_affine_scores", "_smith_waterman_affine_scores_prepared",
    "_prepare_smith_waterman_affine_farrar_scores", "_smith_waterman_affine_farrar_scores_prepared",
    "_prepare_needleman_wunsch_affine_scores", "_needleman_wunsch_affine_scores_prepared",
}
SWAR_RETURNS = {"cdist": "None", "cdist_above_threshold": "None", "cdist_top_k": "None"}


def for_module(name):
    """The registration table of the module `name` ("_avx2" or "_swar")."""
    if name != "_swar":
        return list(ORDER)
    rows = []
    for row in ORDER:
        key = row[1] if row[0] == "class" else row[0]
        if key in SWAR_ABSENT:
            continue
        if row[0] in SWAR_RETURNS:
            row = (row[0], row[1], SWAR_RETURNS[row[0]], row[3])
        rows.append(row)
    return rows


def row_for(module_name, name):
    """The function row of `name` in that module's table, None when it has none."""
    return next((row for row in for_module(module_name) if row[0] == name), None)
