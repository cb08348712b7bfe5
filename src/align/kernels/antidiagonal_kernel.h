// Anti-diagonal linear-gap score kernel, a template over the ops policy: the
// cells of one anti-diagonal depend only on the two diagonals before it, so L
// of them are computed in one vector step. Each backend instantiates it in
// one short unit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace quendril {

// Internal linkage: each kernel unit keeps its own copies.
namespace {

// Zero-filled scratch of one call, released on every exit. Kept private to
// this unit (no std::vector instance shared with baseline code).
template <class T>
class Scratch {
public:
    explicit Scratch(std::size_t n) : data_(static_cast<T*>(::operator new(n * sizeof(T)))) {
        std::memset(static_cast<void*>(data_), 0, n * sizeof(T));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { ::operator delete(data_); }
    T* get() const { return data_; }

private:
    T* data_;
};

template <class T>
T wrap_mul(T a, std::uint64_t k) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) * static_cast<U>(k)));
}

// H(i, j) = max(H(i-1, j-1) + s(i, j), H(i-1, j) + gap, H(i, j-1) + gap), and
// max(0, ...) for local scoring; row and column 0 hold the boundary B(k):
// 0 locally, gap x k globally.
//
// The recurrence is symmetric in its two sides, so the shorter side `a`
// indexes the cells of a diagonal and the longer side `b` is walked along
// the diagonals. Every diagonal d (the cells with i + j = d) lives in a
// buffer indexed by the position i on `a`, boundary cells included
// (H(0, d) at index 0, H(d, 0) at index d): the diagonal, upper and left
// neighbours of cells i .. i + L - 1 are then the contiguous entries at
// i - 1 of diagonal d - 2, i - 1 of diagonal d - 1 and i of diagonal d - 1,
// and with `b` reversed the tokens b[d - i - 1] of those cells are
// contiguous as well. A diagonal's cells are computed in whole vectors; the
// lanes past its last cell compute values from whatever lies beyond and are
// overwritten (the boundary entry) or never read by a real cell, and are
// kept out of the local maximum.
template <class Ops, bool Local>
std::int64_t antidiagonal_score(const std::make_unsigned_t<typename Ops::Lane>* query, std::uint64_t len_q,
                                const std::make_unsigned_t<typename Ops::Lane>* target, std::uint64_t len_t,
                                typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap) {
    using T = typename Ops::Lane;
    using Token = std::make_unsigned_t<T>;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t L = Ops::lanes;
    const std::uint64_t total = len_q + len_t;
    // No cell when a side is empty: the local score is 0 and the global one
    // the all-gap path.
    if (len_q == 0 || len_t == 0) return Local ? 0 : static_cast<std::int64_t>(wrap_mul(gap, total));

    const bool query_shorter = len_q <= len_t;
    const Token* a = query_shorter ? query : target;
    const Token* b = query_shorter ? target : query;
    const std::uint64_t len_a = query_shorter ? len_q : len_t;
    const std::uint64_t len_b = query_shorter ? len_t : len_q;
    auto boundary = [&](std::uint64_t k) -> T { return Local ? T{0} : wrap_mul(gap, k); };

    // a, reversed b and three diagonals of len_a + 1 entries, each with a
    // vector of slack for the lanes past a diagonal's end.
    const std::size_t span = static_cast<std::size_t>(len_a + 1 + L);
    Scratch<Token> a_tokens(static_cast<std::size_t>(len_a + L));
    Scratch<Token> b_reversed(static_cast<std::size_t>(len_b + L));
    Scratch<T> diagonals(3 * span);
    std::memcpy(a_tokens.get(), a, static_cast<std::size_t>(len_a) * sizeof(Token));
    std::reverse_copy(b, b + len_b, b_reversed.get());
    T* two_back = diagonals.get();
    T* one_back = two_back + span;
    T* current = one_back + span;
    // Diagonal 0 is the corner H(0, 0) = 0; diagonal 1 the boundary cells
    // H(0, 1) and H(1, 0).
    two_back[0] = 0;
    one_back[0] = boundary(1);
    one_back[1] = boundary(1);

    // Tokens compare as W-bit integers, so signed lanes serve; s(i, j) is
    // mismatch plus (match - mismatch) where the tokens are equal.
    const Vec v_mismatch = Ops::splat(mismatch);
    const Vec v_delta = Ops::splat(static_cast<T>(static_cast<Token>(match) - static_cast<Token>(mismatch)));
    const Vec v_gap = Ops::splat(gap);
    const Vec lane_index = [] {
        alignas(32) T index[L];
        for (std::uint64_t l = 0; l < L; ++l) index[l] = static_cast<T>(l);
        return Ops::load(index);
    }();
    const T* a_lanes = reinterpret_cast<const T*>(a_tokens.get());
    const T* b_lanes = reinterpret_cast<const T*>(b_reversed.get());
    Vec best = Ops::zero();

    for (std::uint64_t d = 2; d <= total; ++d) {
        const std::uint64_t lo = d > len_b ? d - len_b : 1;
        const std::uint64_t hi = std::min(d - 1, len_a);
        std::uint64_t i = lo;
        // Cells i .. i + L - 1: tokens a[i - 1] and b[d - i - 1], the latter at
        // entry i + len_b - d of the reversed b.
        auto cell = [&]() __attribute__((always_inline)) {
            const Vec same = Ops::cmpeq(Ops::loadu(a_lanes + (i - 1)), Ops::loadu(b_lanes + (i + len_b - d)));
            const Vec s = Ops::add(v_mismatch, Ops::bit_and(same, v_delta));
            const Vec from_gap = Ops::add(Ops::max(Ops::loadu(one_back + i - 1), Ops::loadu(one_back + i)), v_gap);
            Vec h = Ops::max(Ops::add(Ops::loadu(two_back + i - 1), s), from_gap);
            if constexpr (Local) h = Ops::max(h, Ops::zero());
            Ops::storeu(current + i, h);
            return h;
        };
        for (; i + L <= hi + 1; i += L) {
            const Vec h = cell();
            if constexpr (Local) best = Ops::max(best, h);
        }
        if (i <= hi) {
            const Vec h = cell();
            if constexpr (Local) {
                // Only the lanes up to the diagonal's last cell count.
                const Vec real = Ops::cmpgt(Ops::splat(static_cast<T>(hi + 1 - i)), lane_index);
                best = Ops::max(best, Ops::bit_and(h, real));
            }
        }
        // Boundary cells of diagonal d, written after the vector stores that
        // may have run over them.
        if (d <= len_b) current[0] = boundary(d);
        if (d <= len_a) current[d] = boundary(d);
        T* const free = two_back;
        two_back = one_back;
        one_back = current;
        current = free;
    }
    if constexpr (Local) {
        const T top = Ops::hmax(best);
        return static_cast<std::int64_t>(top);
    } else {
        // The last diagonal holds the single cell (len_a, len_b).
        return static_cast<std::int64_t>(one_back[len_a]);
    }
}

}  // namespace

}  // namespace quendril
