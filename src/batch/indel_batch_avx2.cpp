// Four-lane bit-parallel LCS for the Indel distance of a query of at most
// 64 bytes against byte targets of any length.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "batch/batch_kernels.h"
#include "batch/lane_ops_avx2.h"
#include "metrics/indel.h"

namespace quendril::cdist_simd {

namespace {

using levenshtein_simd::Avx2Ops;

template <class Ops>
void indel_groups(const std::uint64_t* table, std::uint64_t q_len, const std::uint8_t* const* targets,
                  const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    using Vec = typename Ops::Vec;
    const std::uint64_t q_mask = q_len == 64 ? ~0ull : (1ull << q_len) - 1;
    const Vec mask = Ops::splat(q_mask);
    for (std::uint64_t g = 0; g < count; g += 4) {
        const std::uint64_t lanes = std::min<std::uint64_t>(4, count - g);
        const std::uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
        alignas(32) std::uint64_t length[4] = {0, 0, 0, 0};
        std::uint64_t longest = 0;
        for (std::uint64_t l = 0; l < lanes; ++l) {
            data[l] = targets[g + l];
            length[l] = lengths[g + l];
            longest = std::max(longest, length[l]);
        }
        const Vec lens = Ops::load(length);
        // Zero bits of V inside the query mask count the LCS so far.
        Vec v = mask;
        // Entry 0 for a lane past its end; its result is discarded.
        const std::uint64_t shortest = lanes == 4 ? std::min({length[0], length[1], length[2], length[3]}) : 0;
        const auto symbols = [&](std::uint64_t j) {
            if (j < shortest) return Ops::set4(data[0][j], data[1][j], data[2][j], data[3][j]);
            return Ops::set4(j < length[0] ? data[0][j] : 0, j < length[1] ? data[1][j] : 0,
                             j < length[2] ? data[2][j] : 0, j < length[3] ? data[3][j] : 0);
        };
        // The gather of step j + 1 is issued during step j to hide its latency.
        Vec x_next = longest > 0 ? Ops::gather(table, symbols(0)) : Ops::zero();
        for (std::uint64_t j = 0; j < longest; ++j) {
            const Vec x = x_next;
            if (j + 1 < longest) x_next = Ops::gather(table, symbols(j + 1));
            const Vec active = Ops::gt(lens, Ops::splat(j));
            const Vec u = Ops::bit_and(v, x);
            // V - U clears U's bits (U lies inside V); the mask cuts the carry
            // of V + U past the last query bit.
            const Vec next = Ops::bit_and(Ops::bit_or(Ops::add(v, u), Ops::sub(v, u)), mask);
            v = Ops::select(active, next, v);
        }
        alignas(32) std::uint64_t v_lanes[4];
        Ops::store(v_lanes, v);
        for (std::uint64_t l = 0; l < lanes; ++l) {
            const auto lcs = q_len - static_cast<std::uint64_t>(std::popcount(v_lanes[l]));
            out[g + l] = static_cast<std::int64_t>(q_len + length[l] - 2 * lcs);
        }
    }
}

}  // namespace

void cdist_indel_x4(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
                    const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    if (count == 0) return;
    if (query_length > indel_batch_query_cap) {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = static_cast<std::int64_t>(metrics::indel_distance_bytes(query, query_length, targets[i], lengths[i]));
        return;
    }
    alignas(32) std::uint64_t table[256];
    std::memset(table, 0, sizeof(table));
    for (std::uint64_t i = 0; i < query_length; ++i) table[query[i]] |= 1ull << i;
    indel_groups<Avx2Ops>(table, query_length, targets, lengths, count, out);
}

}  // namespace quendril::cdist_simd
