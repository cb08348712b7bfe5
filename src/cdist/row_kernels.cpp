// All-pairs row kernels over the four-lane batch kernels and the pair metrics.
#include "cdist/row_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "batch/batch_kernels.h"
#include "metrics/hamming.h"
#include "metrics/indel.h"
#include "metrics/jaro.h"
#include "metrics/levenshtein.h"
#include "metrics/osa.h"
#include "metrics/true_damerau.h"

namespace quendril::cdist {

namespace {

// The four-lane batch kernels are reached only through these four calls.
// Each scores the query against `count` targets into `out`; the distance
// kernels take per-target limits (null for none; see compute_double_row).
void levenshtein_lanes(const std::uint8_t* query, std::uint64_t length, const std::uint8_t* const* targets,
                       const std::uint64_t* lens, std::uint64_t count, const std::int64_t* limits, std::int64_t* out) {
    batch_kernels::levenshtein_x4(query, length, targets, lens, count, limits, out);
}
void osa_lanes(const std::uint8_t* query, std::uint64_t length, const std::uint8_t* const* targets,
               const std::uint64_t* lens, std::uint64_t count, const std::int64_t* limits, std::int64_t* out) {
    batch_kernels::osa_x4(query, length, targets, lens, count, limits, out);
}
void indel_lanes(const std::uint8_t* query, std::uint64_t length, const std::uint8_t* const* targets,
                 const std::uint64_t* lens, std::uint64_t count, std::int64_t* out) {
    batch_kernels::indel_x4(query, length, targets, lens, count, out);
}
void jaro_lanes(const std::uint8_t* query, std::uint64_t length, const std::uint8_t* const* targets,
                const std::uint64_t* lens, std::uint64_t count, std::uint64_t longest, double* out) {
    batch_kernels::jaro_x4(query, length, targets, lens, count, longest, out);
}

[[noreturn]] void unexpected_scorer(const char* format, std::int32_t scorer) {
    char message[64];
    std::snprintf(message, sizeof message, format, static_cast<int>(scorer));
    throw std::runtime_error(message);
}

// Distance limit of a pair for the cutoff: the largest distance whose
// normalised score still reaches it.
std::int64_t distance_limit(std::uint64_t longer, double cutoff) {
    if (longer == 0 || cutoff >= 1.0) return 0;
    return static_cast<std::int64_t>(static_cast<double>(longer) * (1.0 - cutoff) + 1e-9);
}

// Levenshtein (osa = false) or OSA distances of the query against every
// target into d, with per-target limits when `cutoff` > 0.
void edit_distances(bool osa, const std::uint8_t* query, std::uint64_t query_len,
                    const std::uint8_t* const* target_data, const std::uint64_t* target_lens, std::uint64_t count,
                    double cutoff, std::int64_t* d, RowScratch& scratch) {
    if (query_len == 0) {
        for (std::uint64_t j = 0; j < count; ++j) d[j] = static_cast<std::int64_t>(target_lens[j]);
        return;
    }
    if (osa && query_len > osa_batch_query_cap) {
        for (std::uint64_t j = 0; j < count; ++j)
            d[j] = static_cast<std::int64_t>(
                metrics::osa_distance_u8(query, query_len, target_data[j], target_lens[j]));
        return;
    }
    const std::int64_t* limits = nullptr;
    if (cutoff > 0.0) {
        scratch.limits.resize(count);
        for (std::uint64_t j = 0; j < count; ++j)
            scratch.limits[j] = distance_limit(std::max(query_len, target_lens[j]), cutoff);
        limits = scratch.limits.data();
    }
    if (osa)
        osa_lanes(query, query_len, target_data, target_lens, count, limits, d);
    else
        levenshtein_lanes(query, query_len, target_data, target_lens, count, limits, d);
}

void indel_distances(const std::uint8_t* query, std::uint64_t query_len, const std::uint8_t* const* target_data,
                     const std::uint64_t* target_lens, std::uint64_t count, std::int64_t* d) {
    if (query_len <= indel_batch_query_cap) {
        indel_lanes(query, query_len, target_data, target_lens, count, d);
    } else {
        for (std::uint64_t j = 0; j < count; ++j)
            d[j] = static_cast<std::int64_t>(
                metrics::indel_distance_bytes(query, query_len, target_data[j], target_lens[j]));
    }
}

// The row's distances: scratch storage for the similarity ids.
std::int64_t* distance_buffer(RowScratch& scratch, std::uint64_t count) {
    scratch.distances.resize(count);
    return scratch.distances.data();
}

// out[j] = 1 - d[j] / max(query_len, lens[j]) with the edit family's rule
// (1.0 when both are empty, 0.0 once d reaches the longer length), the same
// values as levenshtein::true_damerau_levenshtein_normalized. Lengths and
// distances are at most 256, so 32-bit conversions are exact and let the
// loop run on vector divisions.
void normalize_edit_row(const std::int64_t* d, std::uint64_t query_len, const std::uint64_t* lens,
                        std::uint64_t count, double* out) {
    const auto q = static_cast<double>(static_cast<std::int32_t>(query_len));
    for (std::uint64_t j = 0; j < count; ++j) {
        const auto t = static_cast<double>(static_cast<std::int32_t>(lens[j]));
        const double longer = q > t ? q : t;
        const double x = static_cast<double>(static_cast<std::int32_t>(d[j])) / longer;
        double v = x >= 1.0 ? 0.0 : 1.0 - x;
        v = longer == 0.0 ? 1.0 : v;
        out[j] = v;
    }
}

// Mismatches over `length` bytes, counted in 64-byte blocks; once a whole
// block leaves the count above `limit` it stops and reports limit + 1.
std::uint64_t mismatches(const std::uint8_t* query, const std::uint8_t* target, std::uint64_t length,
                         std::uint64_t limit) {
    std::uint64_t count = 0;
    std::uint64_t i = 0;
    for (; i + 64 <= length; i += 64) {
        count += metrics::hamming_mismatches_bytes(query + i, target + i, 64);
        if (count > limit) return limit + 1;
    }
    count += metrics::hamming_mismatches_bytes(query + i, target + i, length - i);
    return count > limit ? limit + 1 : count;
}

}  // namespace

void compute_double_row(std::int32_t scorer_id, const std::uint8_t* query, std::uint64_t query_len,
                        const std::uint8_t* const* target_data, const std::uint64_t* target_lens, std::uint64_t count,
                        double prefix_weight, double prefix_threshold, double cutoff, std::uint64_t max_target_len,
                        double* out, std::uint64_t prefix_cap, RowScratch& scratch) {
    using levenshtein::true_damerau_levenshtein_normalized;
    switch (scorer_id) {
        case 1:
        case 3: {
            std::int64_t* d = distance_buffer(scratch, count);
            edit_distances(scorer_id == 3, query, query_len, target_data, target_lens, count, cutoff, d, scratch);
            normalize_edit_row(d, query_len, target_lens, count, out);
            return;
        }
        case 5: {
            // One limit for the row: every target has the query's length.
            const std::uint64_t limit =
                cutoff > 0.0 ? static_cast<std::uint64_t>(distance_limit(query_len, cutoff)) : query_len;
            for (std::uint64_t j = 0; j < count; ++j)
                out[j] = metrics::hamming_normalized_from_distance(
                    mismatches(query, target_data[j], query_len, limit), query_len);
            return;
        }
        case 6:
        case 7:
            jaro_lanes(query, query_len, target_data, target_lens, count, max_target_len, out);
            if (scorer_id == 7) {
                for (std::uint64_t j = 0; j < count; ++j) {
                    // Ordered comparison: a NaN on either side gives the boost.
                    if (out[j] < prefix_threshold) continue;
                    const std::uint64_t prefix =
                        metrics::common_prefix_length_u8(query, query_len, target_data[j], target_lens[j], prefix_cap);
                    out[j] = metrics::jaro_winkler_boost(out[j], prefix, prefix_weight);
                }
            }
            return;
        case 9: {
            std::int64_t* d = distance_buffer(scratch, count);
            indel_distances(query, query_len, target_data, target_lens, count, d);
            for (std::uint64_t j = 0; j < count; ++j)
                out[j] = metrics::indel_normalized_from_distance(static_cast<std::uint64_t>(d[j]), query_len,
                                                                 target_lens[j]);
            return;
        }
        case 11:
            for (std::uint64_t j = 0; j < count; ++j)
                out[j] = true_damerau_levenshtein_normalized(
                    metrics::true_damerau_levenshtein_u8(query, query_len, target_data[j], target_lens[j]), query_len,
                    target_lens[j]);
            return;
        default: unexpected_scorer("cdist: unexpected double-valued scorer (%d)", scorer_id);
    }
}

namespace {

// The packed kernels' scorer ids: the edit metrics, Hamming and Jaro.
bool packed_scorer(std::int32_t scorer) noexcept {
    switch (scorer) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: return true;
        default: return false;
    }
}

}  // namespace

PackedTargets::PackedTargets(std::int32_t scorer, const std::uint8_t* const* data_, const std::uint64_t* target_lens_,
                             std::uint64_t count_)
    : jaro(scorer == 6 || scorer == 7),
      metric(scorer <= 1   ? cdist_simd::PackedMetric::levenshtein
             : scorer <= 3 ? cdist_simd::PackedMetric::osa
             : scorer <= 5 ? cdist_simd::PackedMetric::hamming
                           : cdist_simd::PackedMetric::indel),
      data(data_),
      target_lens(target_lens_),
      count(count_),
      winkler(scorer == 7) {}

namespace {

// A symmetric row from a full row of results: the targets after the row.
template <class T>
void finish_packed_row(T* matrix, std::uint64_t nt, std::uint64_t row, const T* values) {
    if (row + 1 < nt) std::copy(values + row + 1, values + nt, matrix + row * nt + row + 1);
}

// The lower triangle of a band of rows, copied from the upper: each target's
// row takes the band's cells side by side, so a cache line carries up to
// eight of them instead of one.
template <class T>
void mirror_band(T* matrix, std::uint64_t nt, std::uint64_t first, std::uint64_t end) {
    for (std::uint64_t j = first + 1; j < nt; ++j) {
        const std::uint64_t stop = std::min(end, j);
        for (std::uint64_t r = first; r < stop; ++r) matrix[j * nt + r] = matrix[r * nt + j];
    }
}

void compute_packed_rows(const RowContext& c, std::uint64_t first, std::uint64_t end, RowScratch& scratch);

}  // namespace

bool worth_packing(std::int32_t scorer, const std::vector<std::uint64_t>& query_lens, std::uint64_t nt) noexcept {
    // A handful of targets does not repay the pattern tables.
    if (!packed_scorer(scorer) || nt < 8) return false;
    return std::any_of(query_lens.begin(), query_lens.end(),
                       [](std::uint64_t n) { return n >= 1 && n <= cdist_simd::packed_query_cap; });
}

std::unique_ptr<PackedTargets> pack_targets(std::int32_t scorer, const std::vector<std::uint64_t>& query_lens,
                                            const std::uint8_t* const* data, const std::uint64_t* lens,
                                            std::uint64_t count, double prefix_weight, double prefix_threshold,
                                            std::uint64_t prefix_cap) {
    if (!worth_packing(scorer, query_lens, count)) return nullptr;
    auto packed = std::make_unique<PackedTargets>(scorer, data, lens, count);
    packed->prefix_weight = prefix_weight;
    packed->prefix_threshold = prefix_threshold;
    packed->prefix_cap = prefix_cap;
    return packed;
}

namespace {

// Scores `n` short queries (1 to 64 bytes, longest first, of one segment
// width) against the packed targets from `first` on: out[q][t] for target
// t >= first, or for every target when `first` is 0. The edit kernels write
// into exactly one of `rows` (distances) and `normalized` (similarities);
// Jaro into `normalized`, with the Winkler boost when the call asks for it.
void score_packed_group(const PackedTargets& packed, unsigned width, const std::uint8_t* const* queries,
                        const std::uint64_t* lens, unsigned n, std::uint64_t first, std::int64_t* const* rows,
                        double* const* normalized) {
    if (first >= packed.count) return;
    double* shifted[64];
    std::int64_t* shifted_rows[64];
    for (unsigned q = 0; q < n; ++q) {
        shifted[q] = normalized == nullptr ? nullptr : normalized[q] + first;
        shifted_rows[q] = rows == nullptr ? nullptr : rows[q] + first;
    }
    const std::uint64_t count = packed.count - first;
    const std::uint8_t* const* data = packed.data + first;
    const std::uint64_t* target_lens = packed.target_lens + first;
    if (!packed.jaro) {
        cdist_simd::edit_packed(packed.metric, width, queries, lens, n, data, target_lens, count, shifted_rows,
                                normalized == nullptr ? nullptr : shifted);
        return;
    }
    cdist_simd::jaro_packed(width, queries, lens, n, data, target_lens, count, shifted);
    if (!packed.winkler) return;
    for (unsigned q = 0; q < n; ++q) {
        double* out = shifted[q];
        for (std::uint64_t j = 0; j < count; ++j) {
            // Ordered comparison: a NaN on either side gives the boost.
            if (out[j] < packed.prefix_threshold) continue;
            const std::uint64_t prefix =
                metrics::common_prefix_length_u8(queries[q], lens[q], data[j], target_lens[j], packed.prefix_cap);
            out[j] = metrics::jaro_winkler_boost(out[j], prefix, packed.prefix_weight);
        }
    }
}

}  // namespace

void packed_similarity_rows(const PackedTargets& packed, const std::uint8_t* const* query_data,
                            const std::uint64_t* query_lens, const std::uint64_t* rows, std::size_t n_rows,
                            std::uint64_t nt, RowScratch& scratch, std::vector<const double*>& similarities) {
    similarities.assign(n_rows, nullptr);
    // Positions in `rows` of the short queries, longest first.
    std::vector<std::uint64_t>& shorts = scratch.rows;
    shorts.clear();
    for (std::size_t i = 0; i < n_rows; ++i)
        if (query_lens[rows[i]] >= 1 && query_lens[rows[i]] <= cdist_simd::packed_query_cap) shorts.push_back(i);
    std::stable_sort(shorts.begin(), shorts.end(), [&](std::uint64_t a, std::uint64_t b) {
        return query_lens[rows[a]] > query_lens[rows[b]];
    });
    const std::size_t need = shorts.size() * static_cast<std::size_t>(nt);
    if (scratch.packed_f64.size() < need) scratch.packed_f64.resize(need);
    for (std::size_t i = 0; i < shorts.size();) {
        const unsigned width = cdist_simd::packed_width(query_lens[rows[shorts[i]]]);
        const auto n =
            static_cast<unsigned>(std::min<std::size_t>(cdist_simd::packed_capacity(width), shorts.size() - i));
        const std::uint8_t* queries[64];
        std::uint64_t lens[64];
        double* out[64];
        for (unsigned q = 0; q < n; ++q) {
            const std::uint64_t row = rows[shorts[i + q]];
            queries[q] = query_data[row];
            lens[q] = query_lens[row];
            out[q] = scratch.packed_f64.data() + (i + q) * nt;
            similarities[shorts[i + q]] = out[q];
        }
        score_packed_group(packed, width, queries, lens, n, 0, nullptr, out);
        i += n;
    }
}

std::uint64_t cdist_block_rows(const RowContext& context, std::uint64_t nq, std::uint64_t workers) noexcept {
    // Packed rows fill the segments of the kernels' words, while a few blocks
    // per worker keep the load balanced.
    if (context.packed != nullptr)
        return std::max<std::uint64_t>(8, std::min<std::uint64_t>(64, nq / (4 * workers)));
    // A band of rows shares its mirroring; a few bands per worker keep the
    // load balanced.
    if (context.symmetric) return std::max<std::uint64_t>(1, std::min<std::uint64_t>(16, nq / (4 * workers)));
    return 1;
}

void cdist_compute_rows(const RowContext& c, std::uint64_t first, std::uint64_t end, RowScratch& scratch) {
    if (c.packed != nullptr) {
        compute_packed_rows(c, first, end, scratch);
    } else {
        for (std::uint64_t row = first; row < end; ++row) cdist_compute_row(c, row, scratch);
    }
    if (!c.symmetric) return;
    if (c.is_float)
        mirror_band(c.matrix_f64, c.nt, first, end);
    else
        mirror_band(c.matrix_i64, c.nt, first, end);
}

namespace {

void compute_packed_rows(const RowContext& c, std::uint64_t first, std::uint64_t end, RowScratch& scratch) {
    // Short queries, longest first, share lane words; the rest go row by row.
    std::vector<std::uint64_t>& shorts = scratch.rows;
    shorts.clear();
    for (std::uint64_t row = first; row < end; ++row) {
        const std::uint64_t length = c.query_lens[row];
        if (length >= 1 && length <= cdist_simd::packed_query_cap)
            shorts.push_back(row);
        else
            cdist_compute_row(c, row, scratch);
    }
    std::stable_sort(shorts.begin(), shorts.end(),
                     [&c](std::uint64_t a, std::uint64_t b) { return c.query_lens[a] > c.query_lens[b]; });
    // The matrix of a plain call takes the results in place.
    const bool in_place = !c.symmetric;
    // A symmetric band needs the targets after its first row only.
    const std::uint64_t from = c.symmetric ? first + 1 : 0;
    for (std::size_t i = 0; i < shorts.size();) {
        const unsigned width = cdist_simd::packed_width(c.query_lens[shorts[i]]);
        const auto n =
            static_cast<unsigned>(std::min<std::size_t>(cdist_simd::packed_capacity(width), shorts.size() - i));
        const std::uint8_t* queries[64];
        std::uint64_t lens[64];
        std::int64_t* rows[64] = {};
        double* normalized[64] = {};
        const std::size_t need = static_cast<std::size_t>(n * c.nt);
        if (!in_place && c.is_float && scratch.packed_f64.size() < need) scratch.packed_f64.resize(need);
        if (!in_place && !c.is_float && scratch.packed.size() < need) scratch.packed.resize(need);
        for (unsigned q = 0; q < n; ++q) {
            const std::uint64_t row = shorts[i + q];
            queries[q] = c.query_data[row];
            lens[q] = c.query_lens[row];
            if (c.is_float)
                normalized[q] = in_place ? c.matrix_f64 + row * c.nt : scratch.packed_f64.data() + q * c.nt;
            else
                rows[q] = in_place ? c.matrix_i64 + row * c.nt : scratch.packed.data() + q * c.nt;
        }
        score_packed_group(*c.packed, width, queries, lens, n, from, rows, c.is_float ? normalized : nullptr);
        for (unsigned q = 0; q < n && !in_place; ++q) {
            if (c.is_float)
                finish_packed_row(c.matrix_f64, c.nt, shorts[i + q], normalized[q]);
            else
                finish_packed_row(c.matrix_i64, c.nt, shorts[i + q], rows[q]);
        }
        i += n;
    }
}

}  // namespace

void cdist_compute_row(const RowContext& c, std::uint64_t row, RowScratch& scratch) {
    const std::uint64_t first = c.symmetric ? row + 1 : 0;
    if (first >= c.nt) return;
    const std::uint64_t count = c.nt - first;
    const std::uint8_t* query = c.query_data[row];
    const std::uint64_t query_len = c.query_lens[row];
    const std::uint8_t* const* targets = c.target_data + first;
    const std::uint64_t* lens = c.target_lens + first;
    const std::size_t base = static_cast<std::size_t>(row * c.nt + first);

    if (c.is_float) {
        const std::uint64_t longest = *std::max_element(lens, lens + count);
        double* out = c.matrix_f64 + base;
        compute_double_row(c.scorer, query, query_len, targets, lens, count, c.prefix_weight, c.prefix_threshold, 0.0,
                           longest, out, c.prefix_cap, scratch);
        return;
    }

    std::int64_t* out = c.matrix_i64 + base;
    switch (c.scorer) {
        case 0: edit_distances(false, query, query_len, targets, lens, count, 0.0, out, scratch); break;
        case 2: edit_distances(true, query, query_len, targets, lens, count, 0.0, out, scratch); break;
        case 4:
            for (std::uint64_t j = 0; j < count; ++j)
                out[j] = static_cast<std::int64_t>(mismatches(query, targets[j], query_len, query_len));
            break;
        case 8: indel_distances(query, query_len, targets, lens, count, out); break;
        case 10:
            for (std::uint64_t j = 0; j < count; ++j)
                out[j] = static_cast<std::int64_t>(
                    metrics::true_damerau_levenshtein_u8(query, query_len, targets[j], lens[j]));
            break;
        default: unexpected_scorer("cdist: unexpected int-valued scorer (%d)", c.scorer);
    }
}

}  // namespace quendril::cdist
