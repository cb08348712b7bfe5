// Python-facing bodies of the prepared-object functions and their classes.
#include "align/prepared/prepared_entries.h"

#include <utility>

#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"
#include "input/farrar_preprocess.h"
#include "input/input_views.h"

namespace quendril::prepared {

namespace {

// Converts the inputs, builds with `build`, and frees the pair on every exit.
template <class Build>
auto make_from_pair(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                    std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width, Build build) {
    AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
    return build(static_cast<const AlignmentPair&>(pair), match, mismatch, gap_open, gap_extend);
}

}  // namespace

PreparedScoreAvx2 prepare_smith_waterman_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                                      std::int64_t mismatch, std::int64_t gap_open,
                                                      std::int64_t gap_extend, std::int32_t width) {
    if (gap_open != gap_extend) require_linear_gaps();
    return make_from_pair(query, target, match, mismatch, gap_open, gap_open, width,
                          [](const AlignmentPair& pair, std::int64_t m, std::int64_t x, std::int64_t gap,
                             std::int64_t) { return farrar_fixed_kernel::detail::build_prepared_score(pair, m, x, gap); });
}

PreparedAffineScoreAvx2 prepare_smith_waterman_affine_score(nb::handle query, nb::handle target,
                                                            std::int64_t match, std::int64_t mismatch,
                                                            std::int64_t gap_open, std::int64_t gap_extend,
                                                            std::int32_t width) {
    return make_from_pair(query, target, match, mismatch, gap_open, gap_extend, width,
                          farrar_fixed_kernel::detail::build_prepared_affine_score_sw);
}

PreparedAffineScoreAvx2 prepare_needleman_wunsch_affine_score(nb::handle query, nb::handle target,
                                                              std::int64_t match, std::int64_t mismatch,
                                                              std::int64_t gap_open, std::int64_t gap_extend,
                                                              std::int32_t width) {
    return make_from_pair(query, target, match, mismatch, gap_open, gap_extend, width,
                          farrar_fixed_kernel::detail::build_prepared_affine_score_nw);
}

std::int64_t smith_waterman_farrar_score_prepared(PreparedScoreAvx2& prepared) {
    require_backend();
    return farrar_fixed_kernel::detail::visit_prepared_score_sw(prepared);
}

std::int64_t smith_waterman_affine_score_prepared(PreparedAffineScoreAvx2& prepared) {
    require_backend();
    return farrar_fixed_kernel::detail::prepared_affine_local_score(prepared);
}

std::int64_t smith_waterman_affine_farrar_score_prepared(PreparedAffineScoreAvx2& prepared) {
    require_backend();
    return farrar_fixed_kernel::detail::visit_prepared_affine_score_sw(prepared);
}

std::int64_t needleman_wunsch_affine_score_prepared(PreparedAffineScoreAvx2& prepared) {
    require_backend();
    return farrar_fixed_kernel::detail::visit_prepared_affine_score_nw(prepared);
}

nb::object prepare_levenshtein_score(nb::handle query) {
    const TextKind kind = classify_text_input(query);
    if (!is_byte_compatible(kind)) return nb::none();
    const ByteView view = text_view_of(query, kind);
    return nb::cast(levenshtein::make_prepared_levenshtein(view.data, view.size), nb::rv_policy::move);
}

nb::object levenshtein_score_prepared(const PreparedLevenshteinScoreU8& prepared, nb::handle target,
                                      nb::handle score_cutoff) {
    const TextKind kind = classify_text_input(target);
    if (!is_byte_compatible(kind)) return nb::none();
    const ByteView view = text_view_of(target, kind);
    const std::int64_t cutoff = read_score_cutoff(score_cutoff);
    return nb::int_(levenshtein::prepared_levenshtein_distance(prepared, view.data, view.size, cutoff));
}

void register_prepared_affine_cigar_class(nb::module_& m) { nb::class_<PreparedAffineCigar>(m, "_PreparedAffineCigar"); }

void register_prepared_score_class(nb::module_& m) {
    nb::class_<PreparedScoreAvx2>(m, "_PreparedSmithWatermanFarrarScore");
}

void register_prepared_affine_score_class(nb::module_& m) {
    nb::class_<PreparedAffineScoreAvx2>(m, "_PreparedAffineScore");
}

void register_prepared_levenshtein_class(nb::module_& m) {
    nb::class_<PreparedLevenshteinScoreU8>(m, "_PreparedLevenshteinScore")
        .def_prop_ro(
            "query_size", [](const PreparedLevenshteinScoreU8& p) { return p.query_size; },
            nb::rv_policy::reference_internal)
        .def_prop_ro(
            "single_word", [](const PreparedLevenshteinScoreU8& p) { return p.single_word; },
            nb::rv_policy::reference_internal);
}

}  // namespace quendril::prepared
