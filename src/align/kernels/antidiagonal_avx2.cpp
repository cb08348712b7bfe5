// Anti-diagonal linear-gap score kernels on AVX2: the cells of one
// anti-diagonal depend only on the two diagonals before it, so L of them are
// computed in one vector step.
#include "align/kernels/antidiagonal.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include "align/kernels/backend_avx2.h"

namespace quendril {

namespace {

using backend_avx2::Avx2Ops;

// Allocator private to this unit, so the diagonal vectors' member functions
// are never shared with baseline code through a common instantiation.
template <class T>
struct DiagonalAllocator {
    using value_type = T;
    DiagonalAllocator() = default;
    template <class U>
    DiagonalAllocator(const DiagonalAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }
    template <class U>
    bool operator==(const DiagonalAllocator<U>&) const noexcept {
        return true;
    }
};

// One anti-diagonal: element k holds H(lo + k, d - lo - k).
template <class T>
struct Diagonal {
    std::vector<T, DiagonalAllocator<T>> cells;
    std::uint64_t lo = 0;
};

template <class T>
T wrap_mul(T a, std::uint64_t k) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) * static_cast<U>(k)));
}

// H(i, j) = max(H(i-1, j-1) + s(i, j), H(i-1, j) + gap, H(i, j-1) + gap), and
// max(0, ...) for local scoring; row and column 0 hold the boundary B(k):
// 0 locally, gap x k globally.
template <class T, bool Local>
std::int64_t antidiagonal_score(const std::make_unsigned_t<T>* query, std::uint64_t len_q,
                                const std::make_unsigned_t<T>* target, std::uint64_t len_t, T match, T mismatch,
                                T gap) {
    using Ops = Avx2Ops<T>;
    using Token = std::make_unsigned_t<T>;
    constexpr std::uint64_t L = Ops::lanes;
    const std::uint64_t total = len_q + len_t;
    auto boundary = [&](std::uint64_t k) -> T { return Local ? T{0} : wrap_mul(gap, k); };

    // Also the answer when a side is empty: no cell exists.
    T best = 0;
    T result = boundary(total);
    if (total < 2) return Local ? 0 : static_cast<std::int64_t>(result);

    alignas(32) Token q_tok[L];
    alignas(32) Token t_tok[L];
    alignas(32) T diag_in[L];
    alignas(32) T up_in[L];
    alignas(32) T left_in[L];
    alignas(32) T out[L];
    using Vec = typename Ops::Vec;
    const Vec v_match = Ops::splat(match);
    const Vec v_mismatch = Ops::splat(mismatch);
    const Vec v_gap = Ops::splat(gap);

    Diagonal<T> two_back, one_back, current;
    for (std::uint64_t d = 2; d <= total; ++d) {
        const std::uint64_t lo = d > len_t ? d - len_t : 1;
        const std::uint64_t hi = std::min(d - 1, len_q);
        if (lo > hi) continue;
        const std::uint64_t count = hi - lo + 1;
        current.cells.assign(static_cast<std::size_t>(count), T{0});
        current.lo = lo;

        for (std::uint64_t k0 = 0; k0 < count; k0 += L) {
            const std::uint64_t n = std::min(L, count - k0);
            std::fill(q_tok, q_tok + L, Token{0});
            std::fill(t_tok, t_tok + L, Token{0});
            std::fill(diag_in, diag_in + L, T{0});
            std::fill(up_in, up_in + L, T{0});
            std::fill(left_in, left_in + L, T{0});
            for (std::uint64_t l = 0; l < n; ++l) {
                const std::uint64_t i = lo + k0 + l;
                const std::uint64_t j = d - i;
                q_tok[l] = query[i - 1];
                t_tok[l] = target[j - 1];
                diag_in[l] = (i == 1 || j == 1) ? boundary(i + j - 2)
                                                : two_back.cells[static_cast<std::size_t>(i - 1 - two_back.lo)];
                up_in[l] = i == 1 ? boundary(j) : one_back.cells[static_cast<std::size_t>(i - 1 - one_back.lo)];
                left_in[l] = j == 1 ? boundary(i) : one_back.cells[static_cast<std::size_t>(i - one_back.lo)];
            }
            // Tokens compare as W-bit integers, so signed lanes serve.
            const Vec same = Ops::cmpeq(Ops::load(reinterpret_cast<const T*>(q_tok)),
                                        Ops::load(reinterpret_cast<const T*>(t_tok)));
            const Vec s = Ops::select(same, v_match, v_mismatch);
            const Vec from_diag = Ops::add(Ops::load(diag_in), s);
            const Vec from_up = Ops::add(Ops::load(up_in), v_gap);
            const Vec from_left = Ops::add(Ops::load(left_in), v_gap);
            Vec h = Ops::max(from_diag, Ops::max(from_up, from_left));
            if constexpr (Local) h = Ops::max(h, Ops::zero());
            Ops::store(out, h);
            // Only the n filled lanes count: an unfilled lane compares two zero
            // tokens and would score a match.
            std::copy(out, out + n, current.cells.data() + k0);
            if constexpr (Local) {
                for (std::uint64_t l = 0; l < n; ++l) best = std::max(best, out[l]);
            } else {
                if (lo + k0 + n - 1 == len_q && d == total) result = out[n - 1];
            }
        }
        std::swap(two_back, one_back);
        std::swap(one_back, current);
    }
    return static_cast<std::int64_t>(Local ? best : result);
}

}  // namespace

std::int64_t sw_antidiagonal_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap) {
    return antidiagonal_score<std::int8_t, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t sw_antidiagonal_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap) {
    return antidiagonal_score<std::int16_t, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t sw_antidiagonal_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap) {
    return antidiagonal_score<std::int32_t, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t sw_antidiagonal_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap) {
    return antidiagonal_score<std::int64_t, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap) {
    return antidiagonal_score<std::int8_t, false>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap) {
    return antidiagonal_score<std::int16_t, false>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap) {
    return antidiagonal_score<std::int32_t, false>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap) {
    return antidiagonal_score<std::int64_t, false>(query, len_q, target, len_t, match, mismatch, gap);
}

}  // namespace quendril
