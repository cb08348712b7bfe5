// The all-pairs row kernels: one query against a run of targets. They read
// byte views only, touch no Python object and run on any thread without the
// GIL. Call only after the AVX2 test.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cdist/packed_kernels.h"

namespace quendril::cdist {

// A worker's reusable temporary vectors, so that rows allocate nothing.
struct RowScratch {
    std::vector<std::int64_t> distances;
    std::vector<std::int64_t> limits;
    std::vector<std::int64_t> packed;  // rows of the packed Levenshtein kernel
    std::vector<double> packed_f64;
    std::vector<std::uint64_t> rows;
};

// Every target of a call for the packed kernels, which read them as they are,
// and which kernel scores them.
struct PackedTargets {
    bool jaro = false;  // else the edit kernel of `metric`
    cdist_simd::PackedMetric metric{};
    const std::uint8_t* const* data = nullptr;
    const std::uint64_t* target_lens = nullptr;
    std::uint64_t count = 0;
    // Jaro-Winkler: the boost applied to the Jaro rows.
    bool winkler = false;
    double prefix_weight = 0.1;
    double prefix_threshold = 0.7;
    std::uint64_t prefix_cap = 4;

    PackedTargets(std::int32_t scorer, const std::uint8_t* const* data, const std::uint64_t* lens, std::uint64_t count);
};

// out[j] = the similarity (scorer ids 1, 3, 5, 6, 7, 9, 11) of the query and
// target j. A cutoff above 0 lets ids 1, 3 and 5 stop early on a pair that
// cannot reach it: such a pair scores below the cutoff, inexactly; every
// score at or above the cutoff is exact. Any other id raises RuntimeError.
void compute_double_row(std::int32_t scorer_id, const std::uint8_t* query, std::uint64_t query_len,
                        const std::uint8_t* const* target_data, const std::uint64_t* target_lens, std::uint64_t count,
                        double prefix_weight, double prefix_threshold, double cutoff, std::uint64_t max_target_len,
                        double* out, std::uint64_t prefix_cap, RowScratch& scratch);

// What every row of one cdist call shares, read-only.
struct RowContext {
    bool symmetric = false;
    std::uint64_t nt = 0;
    const std::uint8_t* const* target_data = nullptr;
    const std::uint64_t* target_lens = nullptr;
    bool is_float = false;
    std::int64_t* matrix_i64 = nullptr;  // nq x nt, row-major; only the one in use is set
    double* matrix_f64 = nullptr;
    std::int32_t scorer = 0;
    const std::uint8_t* const* query_data = nullptr;
    const std::uint64_t* query_lens = nullptr;
    double prefix_weight = 0.1;
    double prefix_threshold = 0.7;
    std::uint64_t prefix_cap = 4;
    // Set for the packed scorer ids when short queries can share lane words.
    const PackedTargets* packed = nullptr;
};

// Whether packing pays for a call of a scorer id with a packed kernel
// (Levenshtein, OSA, Hamming, Indel, Jaro, Jaro-Winkler and the normalised
// ids):
// enough targets and at least one query of 1 to 64 bytes.
bool worth_packing(std::int32_t scorer, const std::vector<std::uint64_t>& query_lens, std::uint64_t nt) noexcept;

// The packed targets of a call when packing pays for it, else null.
std::unique_ptr<PackedTargets> pack_targets(std::int32_t scorer, const std::vector<std::uint64_t>& query_lens,
                                            const std::uint8_t* const* data, const std::uint64_t* lens,
                                            std::uint64_t count, double prefix_weight, double prefix_threshold,
                                            std::uint64_t prefix_cap);

// Rows a top-k or threshold worker claims at once when the targets are packed:
// enough to fill the segments of the packed kernels' words (up to 64), while
// the full rows of similarities they need (8 bytes per target and row) stay
// within about 16 MiB per worker, and at least 8.
inline std::uint64_t packed_block_rows(std::uint64_t nt) noexcept {
    const std::uint64_t fit = (std::uint64_t{16} << 20) / 8 / (nt == 0 ? 1 : nt);
    return fit < 8 ? 8 : fit > 64 ? 64 : fit;
}

// Normalised similarities of the short queries (1 to 64 bytes)
// among `rows` against every packed target: similarities[i] is then a full
// row indexed by target, kept in `scratch`, for rows[i] short, else null.
void packed_similarity_rows(const PackedTargets& packed, const std::uint8_t* const* query_data,
                            const std::uint64_t* query_lens, const std::uint64_t* rows, std::size_t n_rows,
                            std::uint64_t nt, RowScratch& scratch, std::vector<const double*>& similarities);

// Rows a cdist worker claims at once: several short queries are scored
// together when the targets are packed, and a symmetric call mirrors a band
// of rows at once.
std::uint64_t cdist_block_rows(const RowContext& context, std::uint64_t nq, std::uint64_t workers) noexcept;

// Rows [first, end) of the cdist matrix, as cdist_compute_row computes them,
// with the lower triangle of a symmetric call mirrored from them.
void cdist_compute_rows(const RowContext& context, std::uint64_t first, std::uint64_t end, RowScratch& scratch);

// Row `row` of the cdist matrix: targets from row + 1 when symmetric, else
// every target. (cdist_compute_rows mirrors symmetric rows.)
void cdist_compute_row(const RowContext& context, std::uint64_t row, RowScratch& scratch);

}  // namespace quendril::cdist
