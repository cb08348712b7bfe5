// The registration table: the one place that fixes every Python name,
// parameter list, default, keyword-only marker, return type and docstring.
// Each entry names its parameter list and calls plain C++; the gates it runs
// before the work stand in the entry itself.
#include "bindings/registration.h"

#include <string>
#include <utility>
#include <vector>

#include "align/drivers/batch_drivers.h"
#include "align/drivers/linear_space_entries.h"
#include "align/drivers/path_entries.h"
#include "align/drivers/score_drivers.h"
#include "align/matrix/matrix_entries.h"
#include "align/prepared/prepared_entries.h"
#include "align/prepared/swar_prepared_affine.h"
#include "align/prepared/swar_prepared_linear.h"
#include "batch/batch_entries.h"
#include "batch/edit_top_k.h"
#include "batch/extract.h"
#include "bindings/docstrings.h"
#include "bindings/errors.h"
#include "bindings/ndarray.h"
#include "bindings/result_classes.h"
#include "cdist/cdist_runtime.h"
#include "cdist/scorer_registry.h"
#include "dtw/dtw_entry.h"
#include "metrics/edit_cores.h"
#include "metrics/levenshtein_pair.h"
#include "phonetic/phonetic_functions.h"

namespace quendril {

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// The twelve built-in batch scorers, entered under their scorer ids.
struct SeedRow {
    // The exact attribute name under which the entry was defined earlier in define_module.
    const char* name;
    // The registry id to which the scorer is assigned. It must agree with the ids the registry and
    // the extract or cdist paths use.
    std::int32_t scorer_id;
};

// The ids 0 to 11 each appear once, but the rows are not in id order: the two Jaro rows (ids 6 and
// 7) come last. Seeding follows array order, not id order. Every name here is defined without a
// tag, so each one exists in every module.
constexpr SeedRow scorer_seeds[] = {
    {"levenshtein_scores", 0},
    {"levenshtein_normalized_scores", 1},
    {"damerau_levenshtein_scores", 2},
    {"damerau_levenshtein_normalized_scores", 3},
    {"hamming_scores", 4},
    {"hamming_normalized_scores", 5},
    {"indel_scores", 8},
    {"indel_normalized_scores", 9},
    {"true_damerau_levenshtein_scores", 10},
    {"true_damerau_levenshtein_normalized_scores", 11},
    {"jaro_similarities", 6},
    {"jaro_winkler_similarities", 7},
};

// Each is looked up on the module by name; a missing one fails the import.
void seed_scorer_registry(nb::module_& m, const char* name, std::int32_t scorer_id) {
    // m.attr(name) raises if the attribute is absent. The loop at the end of define_module
    // therefore has to run after all the defines, or the import fails.
    cdist::registry_assign(m.attr(name), scorer_id);
}

// Return annotations.
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kStr = "str";
constexpr const char* kBool = "bool";
constexpr const char* kList = "list";
constexpr const char* kIntList = "list[int]";
constexpr const char* kAlignmentPath = "AlignmentPath";
// These strings only appear in the rendered signatures. They describe what to_python produces from
// Int64Array and Float64Array, and must be edited by hand if those aliases change.
constexpr const char* kInt64Array = "numpy.ndarray[dtype=int64, shape=(*)]";
constexpr const char* kFloat64Array = "numpy.ndarray[dtype=float64, shape=(*)]";

// Parameter lists, as they render.
constexpr const char* kAlignmentPair =
    "query: object, target: object, *, match_score: int = 2, mismatch_score: int = -1, gap_score: int = -1, "
    "gap_open_score: object = None, gap_extend_score: object = None, width: object = None";
// Identical to kAlignmentPair except that the second parameter is `targets`. The defaults in the
// text must match the nb::arg defaults in each def_alignment_* helper, because nb::sig replaces
// nanobind's own rendering.
constexpr const char* kAlignmentBatch =
    "query: object, targets: object, *, match_score: int = 2, mismatch_score: int = -1, gap_score: int = -1, "
    "gap_open_score: object = None, gap_extend_score: object = None, width: object = None";
constexpr const char* kEditPair = "query: object, target: object";
constexpr const char* kEditBatch = "query: object, targets: object";
// Here k is positional with default 5. This must stay in step with "k"_a = 5 in def_top_k.
constexpr const char* kTopK = "query: object, targets: object, k: int = 5";
// The second positional parameter: one target or many.
constexpr const char* kTarget = "target";
constexpr const char* kTargets = "targets";

// Wraps `fn` so the processor test runs before it: for entry points whose
// work is backend code and whose scalar arguments need no conversion first.
template <class Fn>
auto gated(Fn fn) {
    // The generic lambda is only ever called from the typed lambdas of the def_* helpers. Those
    // helpers give nanobind the concrete parameter types, so scalar arguments are already
    // converted when require_backend runs. On a backend whose probe said no, a RuntimeError is
    // raised before fn sees any argument.
    return [fn](auto... args) {
        require_backend();
        return fn(args...);
    };
}

// Result vectors leave as numpy arrays; every other result passes unchanged.
Int64Array to_python(std::vector<std::int64_t>&& values) { return vector_to_ndarray_i64(std::move(values)); }
// Same as the int64 overload, for std::vector<double> results: they become float64 arrays.
Float64Array to_python(std::vector<double>&& values) { return vector_to_ndarray_f64(std::move(values)); }
template <class T>
T to_python(T&& value) {
    return std::forward<T>(value);
}

// A registered name and the tag of the modules that leave it out: a plain
// string is registered by every module; {"name", Entry::batch_prepared} only
// by the modules whose backend offers that entry.
struct EntryName {
    // The Python attribute name. define uses it both for m.def and inside the rendered "def
    // name(...)" text.
    const char* name;
    // The default tag. registers() returns true for it, so untagged names are registered by every
    // module.
    Entry tag = Entry::every_module;
    // Because this constructor is implicit, a string literal converts straight to EntryName at
    // every call site. The braced {"name", tag} form selects the two-argument constructor.
    EntryName(const char* n) : name(n) {}  // implicit: a plain name is untagged
    EntryName(const char* n, Entry t) : name(n), tag(t) {}
};

// Registers `fn` under `name`, unless the module leaves the entry out. The
// signature is spelled out because nanobind would render an object parameter
// whose default is None as `object | None`; object parameters accept None so
// that it reaches the implementation's own checks and messages.
template <class Fn, class... Extra>
void define(nb::module_& m, EntryName entry, const char* params, const char* returns, const char* doc, Fn&& fn,
            const Extra&... extra) {
    // Returning early means a module without the tag simply lacks the attribute. Python then
    // raises AttributeError, not a call-time error.
    if (!registers(entry.tag)) return;
    const char* name = entry.name;
    // For example, "def levenshtein_score(query: object, target: object, score_cutoff: object =
    // None) -> int".
    const std::string signature = std::string("def ") + name + "(" + params + ") -> " + returns;
    // A null doc skips the docstring argument entirely rather than passing a null pointer to
    // m.def.
    if (doc != nullptr) {
        m.def(name, std::forward<Fn>(fn), extra..., nb::sig(signature.c_str()), doc);
    } else {
        m.def(name, std::forward<Fn>(fn), extra..., nb::sig(signature.c_str()));
    }
}

// query, target; then keyword-only scores, gap pair and width. `width` and the
// gap pair are read before the processor test, the inputs only after it.
template <class Fn>
void def_alignment_pair(nb::module_& m, EntryName name, const char* returns, Fn fn) {
    define(
        m, name, kAlignmentPair, returns, nullptr,
        [fn](nb::handle query, nb::handle target, std::int64_t match_score, std::int64_t mismatch_score,
             std::int64_t gap_score, nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
            // width is read first, then the gap pair, then the processor test. A bad width or gap
            // argument therefore raises its conversion error even on a processor the backend
            // cannot serve. The query and target are only converted inside fn, after the test.
            const std::int32_t lane_width = read_width(width);
            // The gap pair is resolved here, so fn receives open and extend already filled in. For
            // example, gap_score=-2 with neither override gives open=-2 and extend=-2.
            const auto [open, extend] = optional_int_pair(gap_score, gap_open_score, gap_extend_score);
            require_backend();
            // Vector results become numpy arrays; an int, str or result object passes unchanged.
            return to_python(fn(query, target, match_score, mismatch_score, open, extend, lane_width));
        },
        "query"_a.none(), "target"_a.none(), nb::kw_only(), "match_score"_a = 2, "mismatch_score"_a = -1,
        "gap_score"_a = -1, "gap_open_score"_a = nb::none(), "gap_extend_score"_a = nb::none(),
        "width"_a = nb::none());
}

// query, targets; then the keyword-only parameters of the pair list. `width`
// and the gap pair are read here; `fn` runs its own processor test, since
// only its batch road needs one before the targets.
template <class Fn>
void def_alignment_batch(nb::module_& m, EntryName name, Fn fn) {
    define(
        m, name, kAlignmentBatch, kInt64Array, nullptr,
        [fn](nb::handle query, nb::handle targets, std::int64_t match_score, std::int64_t mismatch_score,
             std::int64_t gap_score, nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
            // Same reading order as def_alignment_pair, but no require_backend here. A processor
            // test, where there is one, happens inside fn.
            const std::int32_t lane_width = read_width(width);
            const auto [open, extend] = optional_int_pair(gap_score, gap_open_score, gap_extend_score);
            // Batch functions return int64 vectors, so the result always leaves as an int64 numpy
            // array.
            return to_python(fn(query, targets, match_score, mismatch_score, open, extend, lane_width));
        },
        "query"_a.none(), "targets"_a.none(), nb::kw_only(), "match_score"_a = 2, "mismatch_score"_a = -1,
        "gap_score"_a = -1, "gap_open_score"_a = nb::none(), "gap_extend_score"_a = nb::none(),
        "width"_a = nb::none());
}

// The batch builders: the parameters of def_alignment_batch, gated as
// def_alignment_pair gates, returning a prepared object of class `cls`.
template <class Fn>
void def_prepare_batch(nb::module_& m, EntryName name, const char* cls, Fn fn) {
    define(
        m, name, kAlignmentBatch, cls, nullptr,
        [fn](nb::handle query, nb::handle targets, std::int64_t match_score, std::int64_t mismatch_score,
             std::int64_t gap_score, nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
            // Gated in the same order as def_alignment_pair. The result is not passed through
            // to_python, because the builders return a prepared object of class cls, not a vector.
            const std::int32_t lane_width = read_width(width);
            const auto [open, extend] = optional_int_pair(gap_score, gap_open_score, gap_extend_score);
            require_backend();
            return fn(query, targets, match_score, mismatch_score, open, extend, lane_width);
        },
        "query"_a.none(), "targets"_a.none(), nb::kw_only(), "match_score"_a = 2, "mismatch_score"_a = -1,
        "gap_score"_a = -1, "gap_open_score"_a = nb::none(), "gap_extend_score"_a = nb::none(),
        "width"_a = nb::none());
}

// One parameter `prepared`, an instance of the class `cls`.
template <class Fn>
void def_prepared(nb::module_& m, EntryName name, const char* cls, const char* returns, Fn fn) {
    // For example, "prepared: _PreparedAffineScore". The class name appears only in the rendered
    // signature; the conversion itself comes from fn's parameter type.
    const std::string params = std::string("prepared: ") + cls;
    // fn is registered directly, with no wrapping lambda and no gate. Unlike the text arguments
    // elsewhere, "prepared"_a carries no .none().
    define(m, name, params.c_str(), returns, nullptr, fn, "prepared"_a);
}

template <class Fn>
void def_edit_pair(nb::module_& m, EntryName name, const char* returns, const char* doc, Fn fn) {
    // No processor test here. Callers wrap fn in gated() where one is needed, so the gate order
    // lives at the call site.
    define(
        m, name, kEditPair, returns, doc,
        [fn](nb::handle query, nb::handle target) { return to_python(fn(query, target)); }, "query"_a.none(),
        "target"_a.none());
}

template <class Fn>
void def_edit_batch(nb::module_& m, EntryName name, const char* returns, Fn fn) {
    // The batch twin of def_edit_pair, likewise ungated. Its returns string names the numpy dtype
    // that to_python produces for the vector fn returns.
    define(
        m, name, kEditBatch, returns, nullptr,
        [fn](nb::handle query, nb::handle targets) { return to_python(fn(query, targets)); }, "query"_a.none(),
        "targets"_a.none());
}

// query, target or targets, score_cutoff. `fn` reads `score_cutoff` itself,
// so each entry keeps its own gate order.
template <class Fn>
void def_cutoff(nb::module_& m, EntryName name, const char* second, const char* returns, const char* doc,
                Fn fn) {
    // score_cutoff is positional here, not keyword-only, and its rendered default None matches
    // "score_cutoff"_a = nb::none().
    const std::string params = std::string("query: object, ") + second + ": object, score_cutoff: object = None";
    define(
        m, name, params.c_str(), returns, doc,
        [fn](nb::handle query, nb::handle target, nb::handle score_cutoff) {
            // The cutoff handle reaches fn unread. When fn is gated, the processor test runs
            // before read_score_cutoff. When it is not, as for the batch entries, the cutoff is
            // read first. For example, score_cutoff=-5 on an unsupported processor raises
            // RuntimeError from levenshtein_score but ValueError from levenshtein_scores.
            return to_python(fn(query, target, score_cutoff));
        },
        "query"_a.none(), nb::arg(second).none(), "score_cutoff"_a = nb::none());
}

template <class Fn>
void def_top_k(nb::module_& m, EntryName name, const char* doc, Fn fn) {
    define(
        m, name, kTopK, kList, doc,
        [fn](nb::handle query, nb::handle targets, std::uint64_t k) { return fn(query, targets, k); },
        "query"_a.none(), "targets"_a.none(), "k"_a = 5);
}

// Jaro-Winkler pair and batch: keyword-only prefix parameters.
template <class Fn>
void def_jaro_winkler(nb::module_& m, EntryName name, const char* second, const char* returns, const char* doc,
                      Fn fn) {
    // The prefix parameters are keyword-only. The pair and batch forms share this parameter list
    // and differ only in the second name.
    const std::string params = std::string("query: object, ") + second +
                               ": object, *, prefix_weight: float = 0.1, prefix_threshold: float = 0.7, "
                               "prefix_cap: int = 4";
    define(
        m, name, params.c_str(), returns, doc,
        [fn](nb::handle query, nb::handle target, double prefix_weight, double prefix_threshold,
             std::uint64_t prefix_cap) {
            // fn receives weight, threshold, cap in that order. Any fn whose own order differs
            // needs an adapter, as the jaro_winkler_similarity entry has.
            return to_python(fn(query, target, prefix_weight, prefix_threshold, prefix_cap));
        },
        "query"_a.none(), nb::arg(second).none(), nb::kw_only(),
        "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}

// Substitution-matrix functions: every parameter positional; stride and the
// gap scores converted by the binding layer, the rest read by the entry.
template <class Fn>
void def_matrix_linear(nb::module_& m, EntryName name, const char* second, const char* returns, Fn fn) {
    // stride and gap_score are converted by nanobind before fn runs. For a gated fn, a bad stride
    // therefore raises before the processor test, while the index and matrix handles are read only
    // after it.
    const std::string params = std::string("query_indices: object, ") + second +
                               ": object, matrix_buffer: object, stride: int, gap_score: int = -1";
    define(
        m, name, params.c_str(), returns, nullptr,
        [fn](nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride, std::int64_t gap) {
            // The result goes back untouched, with no to_python. The `*_scores_matrix` forms
            // return a list, matching the kIntList annotation.
            return fn(query, target, matrix, stride, gap);
        },
        "query_indices"_a.none(), nb::arg(second).none(), "matrix_buffer"_a.none(), "stride"_a, "gap_score"_a = -1);
}

template <class Fn>
void def_matrix_affine(nb::module_& m, EntryName name, const char* second, const char* returns, Fn fn) {
    // Unlike the linear form, both gap scores are required positional arguments with no default.
    const std::string params = std::string("query_indices: object, ") + second +
                               ": object, matrix_buffer: object, stride: int, gap_open_score: int, "
                               "gap_extend_score: int";
    define(
        m, name, params.c_str(), returns, nullptr,
        [fn](nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride, std::int64_t open,
             std::int64_t extend) { return fn(query, target, matrix, stride, open, extend); },
        "query_indices"_a.none(), nb::arg(second).none(), "matrix_buffer"_a.none(), "stride"_a,
        "gap_open_score"_a, "gap_extend_score"_a);
}

void def_one_text(nb::module_& m, EntryName name, nb::str (*fn)(nb::handle), const char* doc) {
    // The single text parameter is named `s` and accepts None, so the phonetic function's own
    // checks decide what None does.
    define(m, name, "s: object", kStr, doc, fn, "s"_a.none());
}

void def_two_texts(nb::module_& m, EntryName name, bool (*fn)(nb::handle, nb::handle), const char* doc) {
    // Takes two texts, s1 and s2, both accepting None, and returns a bool.
    define(m, name, "s1: object, s2: object", kBool, doc, fn, "s1"_a.none(), "s2"_a.none());
}

}  // namespace

// install_backend must run first: registers() and the backend_* flags read here depend on it.
// Classes are registered before the entries whose signatures mention them, and the scorer seeding
// runs last, once every seeded name exists.
void define_module(nb::module_ m, const BackendDescriptor& backend) {
    install_backend(backend);
    // A null backend docstring leaves the module's __doc__ as None rather than an empty string.
    m.attr("__doc__") = backend.docstring ? nb::object(nb::str(backend.docstring)) : nb::object(nb::none());
    register_result_classes(m);
    prepared::register_prepared_affine_cigar_class(m);

    def_alignment_pair(m, "smith_waterman_score", kInt, &smith_waterman_score);
    // The matrix scores test the processor; the path statistics run anywhere.
    def_matrix_linear(m, "smith_waterman_score_matrix", "target_indices", kInt, gated(matrix::sw_matrix_score));
    // This is gated, so the processor test runs after nanobind converts stride and gap_score but
    // before the target indices are read.
    def_matrix_linear(m, "smith_waterman_scores_matrix", kTargets, kIntList, gated(matrix::sw_matrix_scores));
    def_matrix_affine(m, "smith_waterman_affine_score_matrix", "target_indices", kInt,
                      gated(matrix::sw_matrix_affine_score));
    // Passed without gated(), so this path-statistics entry runs whatever the probe said.
    def_matrix_linear(m, "smith_waterman_path_info_matrix", "target_indices", kAlignmentPath,
                      matrix::sw_matrix_path_info);
    def_matrix_affine(m, "smith_waterman_affine_path_info_matrix", "target_indices", kAlignmentPath,
                      matrix::sw_affine_matrix_path_info);
    def_matrix_affine(m, "smith_waterman_affine_scores_matrix", kTargets, kIntList,
                      gated(matrix::sw_matrix_affine_scores));
    def_alignment_batch(m, "smith_waterman_scores", &smith_waterman_scores);
    def_alignment_pair(m, "smith_waterman_path", "AlignmentResult", &smith_waterman_path);
    def_alignment_pair(m, "smith_waterman_path_info", "AlignmentPath", &smith_waterman_path_info);
    // smith_waterman_trace_cigar below binds this same function, so the two names give identical
    // results.
    def_alignment_pair(m, "smith_waterman_cigar", kStr, &smith_waterman_cigar_core);
    def_alignment_pair(m, "_smith_waterman_cigar_digest", kInt, &smith_waterman_cigar_digest);
    def_alignment_pair(m, "_smith_waterman_affine_checkpointed_cigar", kStr,
                       &linear_space::smith_waterman_affine_checkpointed_cigar);
    def_alignment_pair(m, "_prepare_smith_waterman_affine_cigar", "_PreparedAffineCigar",
                       &profile_traceback::prepare_affine_cigar_local);
    def_prepared(m, "_smith_waterman_affine_cigar_prepared", "_PreparedAffineCigar", kStr,
                 &prepared_affine_cigar_sw);
    def_alignment_pair(m, "smith_waterman_trace_cigar", kStr, &smith_waterman_cigar_core);
    def_alignment_pair(m, "smith_waterman_trade_cigar", kStr, &linear_space::smith_waterman_trade_cigar);
    def_alignment_pair(m, "smith_waterman_farrar_score", kInt, &smith_waterman_farrar_score);
    def_alignment_batch(m, "smith_waterman_farrar_scores", &smith_waterman_farrar_scores);

    // `_swar` binds its own prepared pair objects under the same names.
    const bool portable = backend_portable_alignment();
    // Both branches register the same two names with the same class. Only the bound functions
    // differ, so Python code sees one interface whichever road the backend takes.
    const auto def_farrar_prepared = [&](auto prepare, auto score) {
        def_alignment_pair(m, "_prepare_smith_waterman_farrar_score", "_PreparedSmithWatermanFarrarScore", prepare);
        def_prepared(m, "_smith_waterman_farrar_score_prepared", "_PreparedSmithWatermanFarrarScore", kInt, score);
    };
    // On the portable road one prepare function serves all three preparers. The local and Farrar
    // scorers are the same local function there, and only the global scorer differs.
    const auto def_affine_prepared = [&](auto prepare_local, auto score_local, auto prepare_farrar,
                                         auto score_farrar, auto prepare_global, auto score_global) {
        def_alignment_pair(m, "_prepare_smith_waterman_affine_score", "_PreparedAffineScore", prepare_local);
        def_prepared(m, "_smith_waterman_affine_score_prepared", "_PreparedAffineScore", kInt, score_local);
        def_alignment_pair(m, "_prepare_smith_waterman_affine_farrar_score", "_PreparedAffineScore", prepare_farrar);
        def_prepared(m, "_smith_waterman_affine_farrar_score_prepared", "_PreparedAffineScore", kInt, score_farrar);
        def_alignment_pair(m, "_prepare_needleman_wunsch_affine_score", "_PreparedAffineScore", prepare_global);
        def_prepared(m, "_needleman_wunsch_affine_score_prepared", "_PreparedAffineScore", kInt, score_global);
    };
    // Registered unconditionally, before the prepare entries that return its instances.
    prepared::register_prepared_score_class(m);
    if (portable) {
        def_farrar_prepared(&prepared::swar_prepare_smith_waterman_farrar_score,
                            &prepared::swar_smith_waterman_farrar_score_prepared);
    } else {
        def_farrar_prepared(&prepared::prepare_smith_waterman_farrar_score,
                            &prepared::smith_waterman_farrar_score_prepared);
    }
    prepared::register_prepared_affine_score_class(m);
    if (portable) {
        namespace swar = backend_swar::detail;
        def_affine_prepared(&swar::swar_prepare_affine_score, &swar::swar_prepared_affine_local_score,
                            &swar::swar_prepare_affine_score, &swar::swar_prepared_affine_local_score,
                            &swar::swar_prepare_affine_score, &swar::swar_prepared_affine_global_score);
    } else {
        def_affine_prepared(&prepared::prepare_smith_waterman_affine_score,
                            &prepared::smith_waterman_affine_score_prepared,
                            &prepared::prepare_smith_waterman_affine_score,
                            &prepared::smith_waterman_affine_farrar_score_prepared,
                            &prepared::prepare_needleman_wunsch_affine_score,
                            &prepared::needleman_wunsch_affine_score_prepared);
    }
    // Only the entries below that carry this tag are skipped when the backend lacks it. The two
    // batch classes are still registered on every module.
    constexpr Entry kBatchPrepared = Entry::batch_prepared;
    prepared::register_prepared_score_batch_class(m);
    def_prepare_batch(m, {"_prepare_smith_waterman_scores", kBatchPrepared}, "_PreparedScoreBatch",
                      &prepared::prepare_smith_waterman_scores);
    def_prepared(m, {"_smith_waterman_scores_prepared", kBatchPrepared}, "_PreparedScoreBatch", kInt64Array,
                 &prepared::smith_waterman_scores_prepared);
    // The Farrar batch reuses the plain Smith-Waterman preparer; only the scoring function
    // differs.
    def_prepare_batch(m, {"_prepare_smith_waterman_farrar_scores", kBatchPrepared}, "_PreparedScoreBatch",
                      &prepared::prepare_smith_waterman_scores);
    def_prepared(m, {"_smith_waterman_farrar_scores_prepared", kBatchPrepared}, "_PreparedScoreBatch", kInt64Array,
                 &prepared::smith_waterman_farrar_scores_prepared);
    def_prepare_batch(m, {"_prepare_needleman_wunsch_scores", kBatchPrepared}, "_PreparedScoreBatch",
                      &prepared::prepare_needleman_wunsch_scores);
    def_prepared(m, {"_needleman_wunsch_scores_prepared", kBatchPrepared}, "_PreparedScoreBatch", kInt64Array,
                 &prepared::needleman_wunsch_scores_prepared);
    prepared::register_prepared_affine_score_batch_class(m);
    def_prepare_batch(m, {"_prepare_smith_waterman_affine_scores", kBatchPrepared}, "_PreparedAffineScoreBatch",
                      &prepared::prepare_smith_waterman_affine_scores);
    def_prepared(m, {"_smith_waterman_affine_scores_prepared", kBatchPrepared}, "_PreparedAffineScoreBatch",
                 kInt64Array, &prepared::smith_waterman_affine_scores_prepared);
    def_prepare_batch(m, {"_prepare_smith_waterman_affine_farrar_scores", kBatchPrepared},
                      "_PreparedAffineScoreBatch", &prepared::prepare_smith_waterman_affine_scores);
    def_prepared(m, {"_smith_waterman_affine_farrar_scores_prepared", kBatchPrepared}, "_PreparedAffineScoreBatch",
                 kInt64Array, &prepared::smith_waterman_affine_farrar_scores_prepared);
    def_prepare_batch(m, {"_prepare_needleman_wunsch_affine_scores", kBatchPrepared}, "_PreparedAffineScoreBatch",
                      &prepared::prepare_needleman_wunsch_affine_scores);
    def_prepared(m, {"_needleman_wunsch_affine_scores_prepared", kBatchPrepared}, "_PreparedAffineScoreBatch",
                 kInt64Array, &prepared::needleman_wunsch_affine_scores_prepared);

    // The global-alignment entries mirror the local block above: pair, matrix, batch, path and
    // cigar.
    def_alignment_pair(m, "needleman_wunsch_score", kInt, &needleman_wunsch_score);
    def_matrix_linear(m, "needleman_wunsch_score_matrix", "target_indices", kInt, gated(matrix::nw_matrix_score));
    def_matrix_linear(m, "needleman_wunsch_scores_matrix", kTargets, kIntList, gated(matrix::nw_matrix_scores));
    def_matrix_affine(m, "needleman_wunsch_affine_score_matrix", "target_indices", kInt,
                      gated(matrix::nw_matrix_affine_score));
    def_matrix_linear(m, "needleman_wunsch_path_info_matrix", "target_indices", kAlignmentPath,
                      matrix::nw_matrix_path_info);
    def_matrix_affine(m, "needleman_wunsch_affine_path_info_matrix", "target_indices", kAlignmentPath,
                      matrix::nw_affine_matrix_path_info);
    def_matrix_affine(m, "needleman_wunsch_affine_scores_matrix", kTargets, kIntList,
                      gated(matrix::nw_matrix_affine_scores));
    def_alignment_batch(m, "needleman_wunsch_scores", &needleman_wunsch_scores);
    def_alignment_pair(m, "needleman_wunsch_path", "AlignmentResult", &needleman_wunsch_path);
    def_alignment_pair(m, "needleman_wunsch_path_info", "AlignmentPath", &needleman_wunsch_path_info);
    // needleman_wunsch_trace_cigar and needleman_wunsch_trade_cigar below bind this same function,
    // unlike the local side, where the trade form has its own linear-space function.
    def_alignment_pair(m, "needleman_wunsch_cigar", kStr, &nw_cigar);
    def_alignment_pair(m, "_needleman_wunsch_cigar_digest", kInt, &needleman_wunsch_cigar_digest);
    def_alignment_pair(m, "_needleman_wunsch_affine_checkpointed_cigar", kStr,
                       &linear_space::needleman_wunsch_affine_checkpointed_cigar);
    def_alignment_pair(m, "_prepare_needleman_wunsch_affine_cigar", "_PreparedAffineCigar",
                       &profile_traceback::prepare_affine_cigar_global);
    def_prepared(m, "_needleman_wunsch_affine_cigar_prepared", "_PreparedAffineCigar", kStr,
                 &prepared_affine_cigar_nw);
    def_alignment_pair(m, "needleman_wunsch_trace_cigar", kStr, &nw_cigar);
    def_alignment_pair(m, "needleman_wunsch_trade_cigar", kStr, &nw_cigar);

    // gated() wraps the whole lambda, so require_backend runs before read_score_cutoff. On an
    // unsupported processor, any cutoff gives RuntimeError.
    def_cutoff(m, "levenshtein_score", kTarget, kInt, doc::levenshtein_score,
               gated([](nb::handle query, nb::handle target, nb::handle cutoff) {
                   return levenshtein::levenshtein_score_impl(query, target, read_score_cutoff(cutoff));
               }));
    def_cutoff(m, "levenshtein_normalized_score", kTarget, kFloat, doc::levenshtein_normalized_score,
               gated([](nb::handle query, nb::handle target, nb::handle cutoff) {
                   return levenshtein::levenshtein_normalized_score_impl(query, target, read_score_cutoff(cutoff));
               }));
    prepared::register_prepared_levenshtein_class(m);
    // The preparer and its scorer are registered with no gate. The prepared object is rendered
    // simply as "object".
    define(m, "_prepare_levenshtein_score", "query: object", "object", nullptr, &prepared::prepare_levenshtein_score,
           "query"_a.none());
    define(m, "_levenshtein_score_prepared",
           "prepared: _PreparedLevenshteinScore, target: object, score_cutoff: object = None", "object", nullptr,
           &prepared::levenshtein_score_prepared, "prepared"_a, "target"_a.none(), "score_cutoff"_a = nb::none());
    // The batch drivers test the processor themselves, after the cutoff.
    def_cutoff(m, "levenshtein_scores", kTargets, kInt64Array, nullptr,
               [](nb::handle query, nb::handle targets, nb::handle cutoff) {
                   return batch::levenshtein_scores(query, targets, read_score_cutoff(cutoff));
               });
    def_cutoff(m, "levenshtein_normalized_scores", kTargets, kFloat64Array, nullptr,
               [](nb::handle query, nb::handle targets, nb::handle cutoff) {
                   return batch::levenshtein_normalized_scores(query, targets, read_score_cutoff(cutoff));
               });
    // The pair forms are gated here, but the batch forms at 723 and 724 are bound bare.
    def_edit_pair(m, "damerau_levenshtein_score", kInt, doc::damerau_levenshtein_score,
                  gated(metrics::damerau_levenshtein_score_impl));
    def_edit_pair(m, "damerau_levenshtein_normalized_score", kFloat, doc::damerau_levenshtein_normalized_score,
                  gated(metrics::damerau_levenshtein_normalized_score_impl));
    def_edit_batch(m, "damerau_levenshtein_scores", kInt64Array, batch::damerau_levenshtein_scores);
    def_edit_batch(m, "damerau_levenshtein_normalized_scores", kFloat64Array,
                   batch::damerau_levenshtein_normalized_scores);

    // Both DTW entries are bound without a gate, with window and distance keyword-only and None by
    // default.
    const char* dtw_pair = "query: object, target: object, *, window: object = None, distance: object = None";
    const char* dtw_batch = "query: object, targets: object, *, window: object = None, distance: object = None";
    define(m, "dtw", dtw_pair, kFloat, doc::dtw, &dtw::dtw, "query"_a.none(), "target"_a.none(), nb::kw_only(),
           "window"_a = nb::none(), "distance"_a = nb::none());
    define(m, "dtw_distances", dtw_batch, kFloat64Array, nullptr, &dtw::dtw_distances, "query"_a.none(),
           "targets"_a.none(), nb::kw_only(), "window"_a = nb::none(), "distance"_a = nb::none());

    // Converted to an int result by to_python's pass-through overload.
    def_edit_pair(m, "hamming_score", kInt, doc::hamming_score, gated(metrics::hamming_pair_distance));

    // None of the phonetic entries are gated.
    def_one_text(m, "soundex", &phonetic::soundex, doc::soundex);
    def_two_texts(m, "soundex_equal", &phonetic::soundex_equal, doc::soundex_equal);
    define(m, "metaphone", "s: object, *, variant: int = 0", kStr, doc::metaphone, &phonetic::metaphone,
           "s"_a.none(), nb::kw_only(), "variant"_a = 0);
    define(m, "metaphone_equal", "s1: object, s2: object, *, variant: int = 0", kBool, doc::metaphone_equal,
           &phonetic::metaphone_equal, "s1"_a.none(), "s2"_a.none(), nb::kw_only(), "variant"_a = 0);
    def_one_text(m, "nysiis", &phonetic::nysiis, doc::nysiis);
    def_two_texts(m, "nysiis_equal", &phonetic::nysiis_equal, doc::nysiis_equal);
    def_one_text(m, "match_rating_codex", &phonetic::match_rating_codex, doc::match_rating_codex);
    def_two_texts(m, "match_rating_compare", &phonetic::match_rating_compare, doc::match_rating_compare);
    def_one_text(m, "caverphone", &phonetic::caverphone, doc::caverphone);
    // max_length and variant are keyword-only; the result is rendered as a tuple.
    define(m, "double_metaphone", "s: object, *, max_length: int = 64, variant: int = 0", "tuple",
           doc::double_metaphone, &phonetic::double_metaphone, "s"_a.none(), nb::kw_only(), "max_length"_a = 64,
           "variant"_a = 0);

    // Registered without a docstring, unlike hamming_score.
    def_edit_pair(m, "hamming_normalized_score", kFloat, nullptr, gated(metrics::hamming_normalized_pair));
    // Unlike the Levenshtein batches, the Hamming, Indel and true Damerau-Levenshtein batches are
    // gated here, at the binding.
    def_edit_batch(m, "hamming_scores", kInt64Array, gated(metrics::hamming_batch_distances));
    def_edit_batch(m, "hamming_normalized_scores", kFloat64Array, gated(metrics::hamming_normalized_batch));
    def_edit_pair(m, "indel_score", kInt, doc::indel_score, gated(metrics::indel_pair_distance));
    def_edit_pair(m, "indel_normalized_score", kFloat, doc::indel_normalized_score,
                  gated(metrics::indel_normalized_pair));
    def_edit_batch(m, "indel_scores", kInt64Array, gated(metrics::indel_batch_distances));
    def_edit_batch(m, "indel_normalized_scores", kFloat64Array, gated(metrics::indel_normalized_batch));
    def_edit_pair(m, "true_damerau_levenshtein_score", kInt, doc::true_damerau_levenshtein_score,
                  gated(metrics::true_damerau_levenshtein_distance));
    def_edit_pair(m, "true_damerau_levenshtein_normalized_score", kFloat,
                  doc::true_damerau_levenshtein_normalized_score,
                  gated(metrics::true_damerau_levenshtein_normalized_pair));
    def_edit_batch(m, "true_damerau_levenshtein_scores", kInt64Array,
                   gated(metrics::true_damerau_levenshtein_batch));
    def_edit_batch(m, "true_damerau_levenshtein_normalized_scores", kFloat64Array,
                   gated(metrics::true_damerau_levenshtein_normalized_batch));
    // Gated, and bound with def_edit_pair because it takes no prefix parameters.
    def_edit_pair(m, "jaro_similarity", kFloat, doc::jaro_similarity, gated(metrics::jaro_pair_similarity));
    def_jaro_winkler(m, "jaro_winkler_similarity", kTarget, kFloat, doc::jaro_winkler_similarity,
                     gated([](nb::handle query, nb::handle target, double weight, double threshold,
                              std::uint64_t cap) {
                         // The adapter reorders the arguments: the binding delivers weight,
                         // threshold, cap, while the pair function takes cap, weight, threshold.
                         return metrics::jaro_winkler_pair_similarity(query, target, cap, weight, threshold);
                     }));
    // Both Jaro batch forms are bound with no gate.
    def_edit_batch(m, "jaro_similarities", kFloat64Array, batch::jaro_similarities);
    def_jaro_winkler(m, "jaro_winkler_similarities", kTargets, kFloat64Array, nullptr,
                     batch::jaro_winkler_similarities);

    // The Levenshtein and Damerau-Levenshtein top-k entries are bound ungated.
    def_top_k(m, "levenshtein_top_k", doc::levenshtein_top_k, batch::levenshtein_top_k);
    def_top_k(m, "levenshtein_normalized_top_k", nullptr, batch::levenshtein_normalized_top_k);
    def_top_k(m, "damerau_levenshtein_top_k", nullptr, batch::damerau_levenshtein_top_k);
    def_top_k(m, "damerau_levenshtein_normalized_top_k", nullptr, batch::damerau_levenshtein_normalized_top_k);
    // Hamming and Indel top-k test no CPU flag: their kernels pick their
    // loops at run time.
    def_top_k(m, "hamming_top_k", nullptr, batch::hamming_top_k);
    def_top_k(m, "hamming_normalized_top_k", nullptr, batch::hamming_normalized_top_k);
    def_top_k(m, "indel_top_k", nullptr, batch::indel_top_k);
    def_top_k(m, "indel_normalized_top_k", nullptr, batch::indel_normalized_top_k);
    // Gated, unlike the top-k entries above it.
    def_top_k(m, "true_damerau_levenshtein_top_k", nullptr, gated(batch::true_damerau_levenshtein_top_k));
    def_top_k(m, "true_damerau_levenshtein_normalized_top_k", nullptr,
              gated(batch::true_damerau_levenshtein_normalized_top_k));
    def_top_k(m, "jaro_top_k", nullptr, batch::jaro_top_k);
    // Unlike def_top_k, k is keyword-only here, after the targets.
    define(m, "jaro_winkler_top_k",
           "query: object, targets: object, *, k: int = 5, prefix_weight: float = 0.1, "
           "prefix_threshold: float = 0.7, prefix_cap: int = 4",
           kList, nullptr, &batch::jaro_winkler_top_k, "query"_a.none(), "targets"_a.none(), nb::kw_only(),
           "k"_a = 5, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
    // The driver reads `targets` before `width` and the gap pair.
    define(m, "smith_waterman_top_k",
           "query: object, targets: object, *, k: int = 5, match_score: int = 2, mismatch_score: int = -1, "
           "gap_score: int = -1, gap_open_score: object = None, gap_extend_score: object = None, "
           "width: object = None",
           kList, nullptr, &smith_waterman_top_k, "query"_a.none(), "targets"_a.none(), nb::kw_only(), "k"_a = 5,
           "match_score"_a = 2, "mismatch_score"_a = -1, "gap_score"_a = -1, "gap_open_score"_a = nb::none(),
           "gap_extend_score"_a = nb::none(), "width"_a = nb::none());
    // scorer is a required keyword argument, given as an int; k defaults to 5.
    define(m, "extract", "query: object, targets: object, *, scorer: int, k: int = 5", kList, nullptr,
           &batch::extract_impl, "query"_a.none(), "targets"_a.none(), nb::kw_only(), "scorer"_a, "k"_a = 5);

    // Runs after all the defines, so each m.attr lookup finds its function. The entries reach the
    // registry under the ids of scorer_seeds.
    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);

    // Registered after the built-in seeding, so the fixed ids are already in place before any
    // caller adds a scorer.
    define(m, "_register_scorer", "fn: object, scorer_id: int", "None", nullptr, &cdist::register_scorer,
           "fn"_a.none(), "scorer_id"_a);
    // A backend whose all-pairs functions refuse registers them as returning None.
    const char* const all_pairs_returns = backend_all_pairs() ? "object" : "None";
    define(m, "cdist",
           "queries: object, targets: object, *, scorer: object, tqdm: object = None, cpu_count: int = 1, "
           "prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4",
           all_pairs_returns, nullptr, &cdist::cdist_entry, "queries"_a.none(), "targets"_a.none(), nb::kw_only(),
           "scorer"_a.none(), "tqdm"_a.none() = nb::none(), "cpu_count"_a = 1, "prefix_weight"_a = 0.1,
           "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
    // __iter__ hands back the object itself, so an instance works directly in a for loop. __next__
    // is the class's own next method.
    nb::class_<cdist::cdist_threshold::ThresholdIterator>(m, "_ThresholdIterator")
        .def("__iter__", [](nb::handle self) { return nb::borrow(self); }, nb::sig("def __iter__(self) -> object"))
        .def("__next__", &cdist::cdist_threshold::ThresholdIterator::next);
    define(m, "cdist_above_threshold",
           "queries: object, targets: object, *, scorer: object, threshold: float, tqdm: object = None, "
           "cpu_count: int = 1, prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4",
           all_pairs_returns, nullptr, &cdist::cdist_above_threshold_entry, "queries"_a.none(), "targets"_a.none(),
           nb::kw_only(), "scorer"_a.none(), "threshold"_a, "tqdm"_a.none() = nb::none(), "cpu_count"_a = 1,
           "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);

    // Always annotated as a list and never as None, unlike the all-pairs entries. scorer is an int
    // here, where cdist takes an object.
    define(m, "cdist_top_k_one_query",
           "query: object, targets: object, *, scorer: int, k: int, prefix_weight: float = 0.1, "
           "prefix_threshold: float = 0.7, prefix_cap: int = 4, pruning: bool = False",
           kList, doc::cdist_top_k_one_query, &batch::cdist_top_k_one_query, "query"_a.none(), "targets"_a.none(),
           nb::kw_only(), "scorer"_a, "k"_a, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7,
           "prefix_cap"_a = 4, "pruning"_a = false);
    // k is a required keyword argument, and reject_duplicates defaults to False.
    define(m, "cdist_top_k",
           "queries: object, targets: object, *, scorer: object, k: int, tqdm: object = None, cpu_count: int = 1, "
           "reject_duplicates: bool = False, prefix_weight: float = 0.1, prefix_threshold: float = 0.7, "
           "prefix_cap: int = 4",
           all_pairs_returns, nullptr, &cdist::cdist_top_k_entry, "queries"_a.none(), "targets"_a.none(), nb::kw_only(),
           "scorer"_a.none(), "k"_a, "tqdm"_a.none() = nb::none(), "cpu_count"_a = 1, "reject_duplicates"_a = false,
           "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);
}

}  // namespace quendril
