// Striped profiles and kernel contexts of wide-token inputs. The 256-entry
// symbol table of the 8-bit contexts cannot index wide tokens, so the rows
// come from a hash map. Only symbols that occur in the query get a row of
// their own; every other target symbol shares row 0, which is all mismatch.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"
#include "align/context/striped_profile.h"

namespace quendril {

// Above these many profile bytes the route scores with kernels that compare
// tokens directly. Linear gaps have the anti-diagonal kernel, which beats a
// striped kernel whose profile rows no longer stay in cache; affine gaps only
// the scalar one.
inline constexpr std::uint64_t kWideLinearProfileBudget = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kWideAffineProfileBudget = std::uint64_t{128} << 20;

template <class Token, class Lane>
class WideProfileRows {
public:
    static constexpr std::uint64_t lanes = kStripedLanes<Lane>;

    explicit WideProfileRows(const std::vector<Token>& query) : query_ids_(query.size()) {
        index_.reserve(query.size());
        for (std::size_t p = 0; p < query.size(); ++p) {
            auto [it, fresh] = index_.try_emplace(query[p], static_cast<std::uint32_t>(index_.size()));
            query_ids_[p] = it->second;
        }
        row_of_id_.assign(index_.size(), 0);
        segments_ = (query.size() + lanes - 1) / lanes;
    }

    std::uint64_t segments() const noexcept { return segments_; }
    std::uint64_t row_length() const noexcept { return segments_ * lanes; }
    std::uint64_t rows() const noexcept { return rows_; }
    std::uint64_t profile_bytes() const noexcept { return rows_ * row_length() * sizeof(Lane); }

    // Profile row of a target token, given a row the first time it is seen.
    std::uint32_t row_of(Token token) {
        const auto it = index_.find(token);
        if (it == index_.end()) return 0;
        std::uint32_t& row = row_of_id_[it->second];
        if (row == 0) row = static_cast<std::uint32_t>(rows_++);
        return row;
    }
    // Existing row of a token already given one (0 when absent from the query).
    std::uint32_t known_row(Token token) const {
        const auto it = index_.find(token);
        return it == index_.end() ? 0 : row_of_id_[it->second];
    }

    void column_offsets(const std::vector<Token>& target, std::vector<std::uint64_t>& offsets) {
        offsets.resize(target.size());
        const std::uint64_t length = row_length();
        for (std::size_t j = 0; j < target.size(); ++j) offsets[j] = row_of(target[j]) * length;
    }

    // rows x row_length entries: mismatch everywhere, match where the query
    // position holds the row's symbol. Padding slots stay mismatch.
    AlignedVector<Lane> profile(Lane match, Lane mismatch) const {
        const std::uint64_t length = row_length();
        AlignedVector<Lane> out(static_cast<std::size_t>(rows_ * length), mismatch);
        for (std::uint64_t p = 0; p < query_ids_.size(); ++p) {
            const std::uint32_t row = row_of_id_[query_ids_[p]];
            if (row == 0) continue;
            out[row * length + (p % segments_) * lanes + p / segments_] = match;
        }
        return out;
    }

private:
    std::unordered_map<Token, std::uint32_t> index_;  // query symbol -> query id
    std::vector<std::uint32_t> query_ids_;            // query id of each query position
    std::vector<std::uint32_t> row_of_id_;            // profile row of each query id; 0 none yet
    std::uint64_t segments_ = 0;
    std::uint64_t rows_ = 1;
};

// The lengths and zeroed work vectors of a context whose profile is set.
template <class Lane>
void size_linear_context(SwLinearContext<Lane>& context, std::uint64_t len_q, std::uint64_t segments, bool with_e) {
    const std::size_t n = static_cast<std::size_t>(segments * kStripedLanes<Lane>);
    context.query_length = len_q;
    context.segment_count = segments;
    context.h_prev.assign(n, Lane{0});
    context.h_cur.assign(n, Lane{0});
    if (with_e) context.e.assign(n, Lane{0});
}

template <class Lane>
void size_affine_context(AffinePairContext<Lane>& context, std::uint64_t len_q, std::uint64_t segments) {
    const std::size_t n = static_cast<std::size_t>(segments * kStripedLanes<Lane>);
    context.query_length = len_q;
    context.segment_count = segments;
    context.h_prev.assign(n, Lane{0});
    context.h_cur.assign(n, Lane{0});
    context.e.assign(n, Lane{0});
}

}  // namespace quendril
