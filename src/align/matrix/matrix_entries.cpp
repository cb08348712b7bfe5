// The substitution-matrix entry points: checks in their fixed order, then
// scoring or path statistics.
#include "align/matrix/matrix_entries.h"

#include <vector>

#include "align/matrix/matrix_inputs.h"
#include "align/matrix/matrix_path_info.h"
#include "align/matrix/matrix_portable.h"
#include "align/matrix/matrix_scoring.h"
#include "align/traceback/alignment_record.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/substitution_matrix.h"

namespace quendril::matrix {

namespace {

// Message passed to require_byte_text for the query and the matrix buffer of the linear-gap batch
// entries; each target is checked separately with kTargetMessage.
constexpr const char* kBatchMessage =
    "matrix-mode batch alignment expects byte-compatible query and matrix buffer; use SubstitutionMatrix.encode "
    "to map sequences to alphabet indices.";
// Affine-batch counterpart of kBatchMessage, used for the query and matrix buffer of
// sw/nw_matrix_affine_scores.
constexpr const char* kAffineBatchMessage =
    "matrix-mode affine batch expects byte-compatible query and matrix buffer; use SubstitutionMatrix.encode to "
    "map sequences to alphabet indices.";
// Given to matrix_batch_targets, which checks every element of the target sequence with this text
// rather than the query's.
constexpr const char* kTargetMessage = "every target in matrix-mode batch must be bytes or 1-byte unicode";
constexpr const char* kAffineTargetMessage = "every target in matrix-mode affine batch must be bytes or 1-byte unicode";
// Used twice by the linear path-statistics entries: first by the up-front classification in
// path_inputs, then by the byte-text reads in pair_inputs.
constexpr const char* kTracebackMessage =
    "matrix-mode traceback expects byte-compatible inputs (bytes or 1-byte unicode); use "
    "SubstitutionMatrix.encode to map sequences to alphabet indices.";
// Affine counterpart of kTracebackMessage, used by sw/nw_affine_matrix_path_info.
constexpr const char* kAffineTracebackMessage =
    "matrix-mode affine traceback expects byte-compatible inputs (bytes or 1-byte unicode); use "
    "SubstitutionMatrix.encode to map sequences to alphabet indices.";

// A checked pair: both index sequences below the stride, matrix of the right size.
struct MatrixPair {
    // Byte view of the query's alphabet indices; by the time pair_inputs returns, every byte is
    // below the stride.
    ByteView query;
    // Byte view of the target's alphabet indices, checked against the stride like the query.
    ByteView target;
    // Entry pointer, stride and entry range, filled by matrix_scores only after the size and index
    // checks have passed.
    MatrixScores matrix;
};

// The checks run in a fixed order, which decides the error raised when several inputs are bad:
// byte-text checks for query, target and matrix, then the matrix size, then the query indices,
// then the target indices. The entries are scanned last, so matrix_scores only reads a buffer of
// exactly stride x stride bytes.
MatrixPair pair_inputs(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                       std::uint64_t stride, const char* message) {
    MatrixPair pair;
    pair.query = require_byte_text(query_indices, message);
    pair.target = require_byte_text(target_indices, message);
    const ByteView matrix = require_byte_text(matrix_buffer, message);
    // The size is checked before the indices, so a wrong-sized matrix is reported even when an
    // index is also out of range.
    check_matrix_size(matrix.size, stride);
    check_indices(pair.query, stride);
    check_indices(pair.target, stride);
    // Runs after every check, so the range scan covers a buffer whose size is known to match the
    // stride.
    pair.matrix = matrix_scores(matrix, stride);
    return pair;
}

// Path statistics classify all three objects before reading any of them.
MatrixPair path_inputs(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                       std::uint64_t stride, const char* message) {
    // Classifying all three objects before any is read means that a non-byte matrix or target
    // raises this TypeError before the query is converted.
    for (nb::handle object : {query_indices, target_indices, matrix_buffer}) {
        if (!is_byte_compatible(classify_text_input(object))) throw_type_error(message);
    }
    return pair_inputs(query_indices, target_indices, matrix_buffer, stride, message);
}

// Checked inputs of the batch entries: one query against many targets, sharing a single matrix.
struct MatrixBatch {
    ByteView query;
    MatrixTargets targets;
    // Written by matrix_batch_targets through its reference parameter; it is the length of the
    // longest target and sizes the score bound for the whole batch.
    std::uint64_t longest = 0;
    MatrixScores matrix;
};

// Query and matrix, the matrix size, then the targets (copied) and every index.
MatrixBatch batch_inputs(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                         std::uint64_t stride, const char* message, const char* target_message) {
    MatrixBatch batch;
    batch.query = require_byte_text(query_indices, message);
    const ByteView matrix = require_byte_text(matrix_buffer, message);
    check_matrix_size(matrix.size, stride);
    // Targets are read after the matrix size check but before any index check. A non-byte target
    // therefore raises target_message even when the query holds an out-of-range index.
    batch.targets = matrix_batch_targets(targets, target_message, batch.longest);
    check_indices(batch.query, stride);
    // Every target is index-checked against the same stride. The first out-of-range index, in
    // query-then-target order, raises the ValueError.
    for (const std::vector<std::uint8_t>& target : batch.targets) check_indices({target.data(), target.size()}, stride);
    // The range scan runs last, as in pair_inputs, after every check has passed.
    batch.matrix = matrix_scores(matrix, stride);
    return batch;
}

// The bound uses the sum of the two lengths. For example, lengths 100 and 150 with a largest
// |entry| of 11 and gap magnitudes below 11 give 250 x 11 = 2750, and automatic_kernel_width turns
// that into a lane width.
std::uint8_t pair_width(const MatrixPair& pair, std::int64_t gap_open, std::int64_t gap_extend) {
    return matrix_lane_width(matrix_score_bound(pair.query.size + pair.target.size, pair.matrix, gap_open, gap_extend));
}

// Uses the longest target, so one lane width covers every target in the batch. A short target
// shares the width chosen for the longest.
std::uint8_t batch_width(const MatrixBatch& batch, std::int64_t gap_open, std::int64_t gap_extend) {
    return matrix_lane_width(matrix_score_bound(batch.query.size + batch.longest, batch.matrix, gap_open, gap_extend));
}

// Converts each 64-bit score to a Python int, keeping the order of the score vector.
nb::list int_list(const std::vector<std::int64_t>& scores) {
    nb::list out;
    for (const std::int64_t score : scores) out.append(nb::int_(score));
    return out;
}

// check_path_bound runs before core(), so a pair whose score could leave the 64-bit cell range
// raises OverflowError before the dynamic-programme tables are allocated. For linear gaps the
// callers pass the single gap score as both gap_open and gap_extend.
template <class Core>
AlignmentPath path_info(const MatrixPair& pair, std::int64_t gap_open, std::int64_t gap_extend, bool affine,
                        Core core) {
    check_path_bound(matrix_score_bound(pair.query.size + pair.target.size, pair.matrix, gap_open, gap_extend), affine);
    // The record's operations string is handed over by pointer and length, together with the
    // 0-based starts and ends.
    const MatrixPathRecord record = core();
    return traceback::make_alignment_record(record.score, record.query_start, record.query_end, record.target_start,
                                            record.target_end, record.operations.data(), record.operations.size());
}

}  // namespace

// The portable backend receives the raw handles and runs its own checks. Only the other branch
// uses pair_inputs and its fixed check order.
std::int64_t sw_matrix_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                             std::uint64_t stride, std::int64_t gap_score) {
    if (backend_portable_alignment()) {
        return swar_sw_matrix_score(query_indices, target_indices, matrix_buffer, stride, gap_score);
    }
    const MatrixPair p = pair_inputs(query_indices, target_indices, matrix_buffer, stride, kPairMessage);
    // The linear gap is passed as both open and extend to pair_width, so the bound uses the larger
    // of the entry magnitude and |gap_score|.
    return sw_matrix_width_dispatch(p.query.data, p.query.size, p.target.data, p.target.size, p.matrix,
                                    pair_width(p, gap_score, gap_score), gap_score);
}

std::int64_t nw_matrix_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                             std::uint64_t stride, std::int64_t gap_score) {
    if (backend_portable_alignment()) {
        return swar_nw_matrix_score(query_indices, target_indices, matrix_buffer, stride, gap_score);
    }
    // Same inputs and width choice as sw_matrix_score; only the dispatch target differs.
    const MatrixPair p = pair_inputs(query_indices, target_indices, matrix_buffer, stride, kPairMessage);
    return nw_matrix_width_dispatch(p.query.data, p.query.size, p.target.data, p.target.size, p.matrix,
                                    pair_width(p, gap_score, gap_score), gap_score);
}

nb::list sw_matrix_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                          std::uint64_t stride, std::int64_t gap_score) {
    if (backend_portable_alignment()) {
        return swar_sw_matrix_scores(query_indices, targets, matrix_buffer, stride, gap_score);
    }
    // Linear-gap batches use kBatchMessage for the query and matrix and kTargetMessage for each
    // target.
    const MatrixBatch b = batch_inputs(query_indices, targets, matrix_buffer, stride, kBatchMessage, kTargetMessage);
    return int_list(sw_matrix_batch_scores(b.query.data, b.query.size, b.targets, b.matrix,
                                           batch_width(b, gap_score, gap_score), gap_score));
}

nb::list nw_matrix_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                          std::uint64_t stride, std::int64_t gap_score) {
    if (backend_portable_alignment()) {
        return swar_nw_matrix_scores(query_indices, targets, matrix_buffer, stride, gap_score);
    }
    // Global counterpart of sw_matrix_scores, with the same checks and one width for all targets.
    const MatrixBatch b = batch_inputs(query_indices, targets, matrix_buffer, stride, kBatchMessage, kTargetMessage);
    return int_list(nw_matrix_batch_scores(b.query.data, b.query.size, b.targets, b.matrix,
                                           batch_width(b, gap_score, gap_score), gap_score));
}

// The path-statistics entries have no portable-backend branch; they always run the scalar
// programme in matrix_path_info.
AlignmentPath sw_matrix_path_info(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                  std::uint64_t stride, std::int64_t gap_score) {
    const MatrixPair p = path_inputs(query_indices, target_indices, matrix_buffer, stride, kTracebackMessage);
    // The lambda captures p by reference and runs inside path_info, only after the bound check has
    // passed.
    return path_info(p, gap_score, gap_score, false, [&] {
        return sw_matrix_path_info_core(p.query.data, p.query.size, p.target.data, p.target.size, gap_score,
                                        p.matrix);
    });
}

AlignmentPath nw_matrix_path_info(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                  std::uint64_t stride, std::int64_t gap_score) {
    const MatrixPair p = path_inputs(query_indices, target_indices, matrix_buffer, stride, kTracebackMessage);
    // affine=false selects the 2^63 limit in check_path_bound.
    return path_info(p, gap_score, gap_score, false, [&] {
        return nw_matrix_path_info_core(p.query.data, p.query.size, p.target.data, p.target.size, gap_score,
                                        p.matrix);
    });
}

std::int64_t sw_matrix_affine_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                    std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    if (backend_portable_alignment()) {
        return swar_sw_matrix_affine_score(query_indices, target_indices, matrix_buffer, stride, gap_open, gap_extend);
    }
    // The affine entries use kAffinePairMessage. Their bound takes the larger of |gap_open| and
    // |gap_extend| together with the entry magnitude.
    const MatrixPair p = pair_inputs(query_indices, target_indices, matrix_buffer, stride, kAffinePairMessage);
    return sw_matrix_affine_width_dispatch(p.query.data, p.query.size, p.target.data, p.target.size, p.matrix,
                                           pair_width(p, gap_open, gap_extend), gap_open, gap_extend);
}

std::int64_t nw_matrix_affine_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                    std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    if (backend_portable_alignment()) {
        return swar_nw_matrix_affine_score(query_indices, target_indices, matrix_buffer, stride, gap_open, gap_extend);
    }
    const MatrixPair p = pair_inputs(query_indices, target_indices, matrix_buffer, stride, kAffinePairMessage);
    // Same checks as sw_matrix_affine_score; the width comes from both gap scores.
    return nw_matrix_affine_width_dispatch(p.query.data, p.query.size, p.target.data, p.target.size, p.matrix,
                                           pair_width(p, gap_open, gap_extend), gap_open, gap_extend);
}

nb::list sw_matrix_affine_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                                 std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    if (backend_portable_alignment()) {
        return swar_sw_matrix_affine_scores(query_indices, targets, matrix_buffer, stride, gap_open, gap_extend);
    }
    // Affine batches swap in the affine messages for both the query/matrix check and the
    // per-target check.
    const MatrixBatch b =
        batch_inputs(query_indices, targets, matrix_buffer, stride, kAffineBatchMessage, kAffineTargetMessage);
    return int_list(sw_matrix_affine_batch_scores(b.query.data, b.query.size, b.targets, b.matrix,
                                                  batch_width(b, gap_open, gap_extend), gap_open, gap_extend));
}

nb::list nw_matrix_affine_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                                 std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    if (backend_portable_alignment()) {
        return swar_nw_matrix_affine_scores(query_indices, targets, matrix_buffer, stride, gap_open, gap_extend);
    }
    // Global affine batch, sharing the width of the longest target.
    const MatrixBatch b =
        batch_inputs(query_indices, targets, matrix_buffer, stride, kAffineBatchMessage, kAffineTargetMessage);
    return int_list(nw_matrix_affine_batch_scores(b.query.data, b.query.size, b.targets, b.matrix,
                                                  batch_width(b, gap_open, gap_extend), gap_open, gap_extend));
}

AlignmentPath sw_affine_matrix_path_info(nb::handle query_indices, nb::handle target_indices,
                                         nb::handle matrix_buffer, std::uint64_t stride, std::int64_t gap_open,
                                         std::int64_t gap_extend) {
    const MatrixPair p = path_inputs(query_indices, target_indices, matrix_buffer, stride, kAffineTracebackMessage);
    // affine=true lowers the limit to 2^60, because the affine cells reserve values at or below
    // -2^60 for minus infinity.
    return path_info(p, gap_open, gap_extend, true, [&] {
        // The core takes gap_open before the matrix and gap_extend after it; a change to this
        // argument order must be mirrored here.
        return sw_affine_matrix_path_info_core(p.query.data, p.query.size, p.target.data, p.target.size, gap_open,
                                               p.matrix, gap_extend);
    });
}

AlignmentPath nw_affine_matrix_path_info(nb::handle query_indices, nb::handle target_indices,
                                         nb::handle matrix_buffer, std::uint64_t stride, std::int64_t gap_open,
                                         std::int64_t gap_extend) {
    const MatrixPair p = path_inputs(query_indices, target_indices, matrix_buffer, stride, kAffineTracebackMessage);
    // Global affine path statistics, with the same 2^60 bound as the local form.
    return path_info(p, gap_open, gap_extend, true, [&] {
        // Same argument order as the local affine core: gap_open, matrix, gap_extend.
        return nw_affine_matrix_path_info_core(p.query.data, p.query.size, p.target.data, p.target.size, gap_open,
                                               p.matrix, gap_extend);
    });
}

}  // namespace quendril::matrix
