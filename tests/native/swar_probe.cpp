// Test-only probe of the SWAR word primitives of the portable backend.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "backend_swar/swar_lanes.h"
#include "backend_swar/swar_ops.h"

namespace nb = nanobind;
using namespace quendril::backend_swar;

namespace {

// W is the lane width in bits, and x and y are whole 64-bit words. Names are compared in order,
// and the first match wins. clamp, shift, hmax and broadcast use only x and ignore y.
template <int W>
std::uint64_t apply(const char* op, std::uint64_t x, std::uint64_t y) {
    const std::string_view name(op);
    if (name == "add") return swar_add_lanes<W>(x, y);
    if (name == "sub") return swar_sub_lanes<W>(x, y);
    if (name == "max") return swar_max_lanes<W>(x, y);
    if (name == "min") return swar_min_lanes<W>(x, y);
    if (name == "gt") return swar_gt_mask<W>(x, y);
    if (name == "eq") return swar_eq_mask<W>(x, y);
    if (name == "clamp") return swar_clamp_zero<W>(x);
    if (name == "keep_min") return swar_add_lanes_keep_min<W>(x, y);
    if (name == "shift") return swar_shift_lane<W>(x);
    // Whatever hmax returns is converted to a 64-bit word, so a negative maximum arrives in Python
    // as a large unsigned value.
    if (name == "hmax") return static_cast<std::uint64_t>(swar_horizontal_max<W>(x));
    // x is reinterpreted as signed, so passing 2**64-1 broadcasts -1.
    if (name == "broadcast") return swar_broadcast<W>(static_cast<std::int64_t>(x));
    throw nb::value_error("unknown operation");
}

// The same operation on a vector of four words, word by word.
template <int W>
std::uint64_t apply_vector(const char* op, std::uint64_t x, std::uint64_t y) {
    const std::string_view name(op);
    // The four word pairs are (x, y), (~x, y), (x^y, ~y) and (0, x), so one call also covers
    // complemented and mixed bit patterns; for x=0, y=1 the a words are 0, all ones, 1 and 0.
    const SwarWords a{x, ~x, x ^ y, 0}, b{y, y, ~y, x};
    SwarWords r;
    // Only the seven two-operand operations have a four-word form here; clamp, shift, hmax and
    // broadcast raise "unknown operation".
    if (name == "add") r = swar_add_lanes<W>(a, b);
    else if (name == "sub") r = swar_sub_lanes<W>(a, b);
    else if (name == "max") r = swar_max_lanes<W>(a, b);
    else if (name == "min") r = swar_min_lanes<W>(a, b);
    else if (name == "gt") r = swar_gt_mask<W>(a, b);
    else if (name == "eq") r = swar_eq_mask<W>(a, b);
    else if (name == "keep_min") r = swar_add_lanes_keep_min<W>(a, b);
    else throw nb::value_error("unknown operation");
    // The expected words come from the single-word form run on each pair in turn, so any word
    // where the two forms disagree raises an error.
    const std::uint64_t expect[4] = {apply<W>(op, x, y), apply<W>(op, ~x, y), apply<W>(op, x ^ y, ~y),
                                     apply<W>(op, 0, x)};
    for (int i = 0; i < 4; ++i)
        if (r[i] != expect[i]) throw nb::value_error("vector and word forms differ");
    // Only word 0 is returned, and it matches word() on the same x and y, so differences in the
    // other three words show up only as the error.
    return r[0];
}

std::uint64_t dispatch(int width, const char* op, std::uint64_t x, std::uint64_t y, bool vector) {
    // Widths other than 8, 16, 32 and 64 leave the switch and raise "width".
    switch (width) {
        case 8: return vector ? apply_vector<8>(op, x, y) : apply<8>(op, x, y);
        case 16: return vector ? apply_vector<16>(op, x, y) : apply<16>(op, x, y);
        case 32: return vector ? apply_vector<32>(op, x, y) : apply<32>(op, x, y);
        case 64: return vector ? apply_vector<64>(op, x, y) : apply<64>(op, x, y);
    }
    throw nb::value_error("width");
}

// One operation of an ops policy on 32-byte vectors: a vector result comes
// back as 32 bytes, a scalar one as an int.
const std::uint8_t* bytes_of(const nb::bytes& b) {
    // Every operand, including ones an operation ignores, must be exactly 32 bytes, which is four
    // 64-bit words.
    if (b.size() != 32) throw nb::value_error("vectors are 32 bytes");
    return reinterpret_cast<const std::uint8_t*>(b.c_str());
}

// The shift count must be known at compile time, and Ops is a dependent type, so the call needs
// the template keyword.
template <class Ops, int K>
typename Ops::Vec shift_up(typename Ops::Vec v) {
    return Ops::template shift_up<K>(v);
}

// The operations every policy has.
template <class Ops>
bool common_op(std::string_view name, typename Ops::Vec a, typename Ops::Vec b, typename Ops::Vec c,
               typename Ops::Vec& r) {
    // An unknown name returns false and leaves r untouched, so each caller tries its own names
    // next; the shared names are checked first and cannot be redefined by a policy.
    if (name == "and") r = Ops::bit_and(a, b);
    else if (name == "or") r = Ops::bit_or(a, b);
    else if (name == "xor") r = Ops::bit_xor(a, b);
    else if (name == "andnot") r = Ops::bit_andnot(a, b);
    else if (name == "not") r = Ops::bit_not(a);
    else if (name == "select") r = Ops::select(a, b, c);
    else if (name == "add") r = Ops::add(a, b);
    else if (name == "sub") r = Ops::sub(a, b);
    else if (name == "min") r = Ops::min(a, b);
    else if (name == "gt") r = Ops::cmpgt(a, b);
    else if (name == "eq") r = Ops::cmpeq(a, b);
    else return false;
    return true;
}

template <class Ops>
nb::object score_op(std::string_view name, typename Ops::Vec a, typename Ops::Vec b, typename Ops::Vec c, std::int64_t k) {
    using Vec = typename Ops::Vec;
    Vec r;
    // The empty branch is deliberate, because common_op has already set r.
    if (common_op<Ops>(name, a, b, c, r)) {
    } else if (name == "max") {
        r = Ops::max(a, b);
    } else if (name == "splat") {
        // k is narrowed to the lane type, so under i8 a k of 300 splats 44.
        r = Ops::splat(static_cast<typename Ops::Lane>(k));
    } else if (name == "shift_up") {
        // Only these counts are instantiated, so any other k raises "shift".
        switch (k) {
            case 1: r = shift_up<Ops, 1>(a); break;
            case 2: r = shift_up<Ops, 2>(a); break;
            case 3: r = shift_up<Ops, 3>(a); break;
            case 4: r = shift_up<Ops, 4>(a); break;
            case 8: r = shift_up<Ops, 8>(a); break;
            case 16: r = shift_up<Ops, 16>(a); break;
            case 31: r = shift_up<Ops, 31>(a); break;
            case 32: r = shift_up<Ops, 32>(a); break;
            default: throw nb::value_error("shift");
        }
    } else if (name == "shift_up_1") {
        r = Ops::shift_up_1(a);
    } else if (name == "hmax") {
        // hmax, any and lane_bits return Python scalars instead of 32 bytes.
        return nb::int_(static_cast<std::int64_t>(Ops::hmax(a)));
    } else if (name == "any") {
        return nb::bool_(Ops::any(a));
    } else if (name == "lane_bits") {
        return nb::int_(Ops::lane_bits(a));
    } else if (name == "low_bytes") {
        // The result has one byte per lane, so its length is the policy's lane count and not 32.
        std::uint8_t out[Ops::lanes];
        Ops::store_low_bytes(out, a);
        return nb::bytes(reinterpret_cast<const char*>(out), Ops::lanes);
    } else if (name == "load") {
        // a's bytes pass through an aligned store, an aligned load and then an unaligned load, so
        // the returned bytes match a only when all three agree.
        alignas(32) typename Ops::Lane lanes[Ops::lanes];
        std::memcpy(lanes, &a.w, 32);
        Ops::store(lanes, Ops::load(lanes));
        r = Ops::loadu(lanes);
    } else {
        throw nb::value_error("unknown operation");
    }
    // A vector result comes back as the raw 32 bytes of its words.
    return nb::bytes(reinterpret_cast<const char*>(&r.w), 32);
}

using U64Ops = SwarOps<std::uint64_t>;

// The u64 policy has the shared operations plus word-only ones, and "any" here is the word
// policy's own.
nb::object word_op(std::string_view name, U64Ops::Vec a, U64Ops::Vec b, U64Ops::Vec c, std::int64_t k) {
    U64Ops::Vec r;
    if (common_op<U64Ops>(name, a, b, c, r)) {
    } else if (name == "shl1") {
        r = U64Ops::shl1(a);
    } else if (name == "shr") {
        // Only shifts of 1, 8 and 63 are instantiated.
        switch (k) {
            case 1: r = U64Ops::shr<1>(a); break;
            case 8: r = U64Ops::shr<8>(a); break;
            case 63: r = U64Ops::shr<63>(a); break;
            default: throw nb::value_error("shift");
        }
    } else if (name == "shl_var") {
        r = U64Ops::shl_var(a, b);
    } else if (name == "shr_var") {
        r = U64Ops::shr_var(a, b);
    } else if (name == "is_zero") {
        r = U64Ops::is_zero(a);
    } else if (name == "byte_at") {
        r = U64Ops::byte_at(a, static_cast<int>(k));
    } else if (name == "gather") {
        // a's four words are the table; b's words, taken mod 4, the indices.
        std::uint64_t table[4];
        std::memcpy(table, &a.w, 32);
        // Masking b with 3 keeps each index within the four-word table, so an index of 6 reads
        // word 2.
        r = U64Ops::gather(table, U64Ops::bit_and(b, U64Ops::splat(3)));
    } else if (name == "set4") {
        // set4 rebuilds a vector from a's own words, so the result should equal a.
        r = U64Ops::set4(a.w[0], a.w[1], a.w[2], a.w[3]);
    } else if (name == "any") {
        return nb::bool_(U64Ops::any(a));
    } else {
        throw nb::value_error("unknown operation");
    }
    return nb::bytes(reinterpret_cast<const char*>(&r.w), 32);
}

// All three operands are loaded before the policy is chosen, so even unused ones must be 32 bytes.
nb::object vector_op(const char* policy, const char* op, const nb::bytes& a, const nb::bytes& b, const nb::bytes& c,
                     std::int64_t k) {
    const std::string_view p(policy), name(op);
    const auto va = SwarCommon::load_bytes(bytes_of(a)), vb = SwarCommon::load_bytes(bytes_of(b)),
               vc = SwarCommon::load_bytes(bytes_of(c));
    if (p == "i8") return score_op<SwarOps<std::int8_t>>(name, va, vb, vc, k);
    if (p == "i16") return score_op<SwarOps<std::int16_t>>(name, va, vb, vc, k);
    if (p == "i32") return score_op<SwarOps<std::int32_t>>(name, va, vb, vc, k);
    if (p == "i64") return score_op<SwarOps<std::int64_t>>(name, va, vb, vc, k);
    if (p == "sat8") return score_op<SwarSaturatingOps8>(name, va, vb, vc, k);
    if (p == "u64") return word_op(name, va, vb, vc, k);
    throw nb::value_error("unknown policy");
}

}  // namespace

NB_MODULE(_swar_probe, m) {
    // word and vector share dispatch; vector also checks its four words against the word form.
    m.def("word", [](int width, const char* op, std::uint64_t x, std::uint64_t y) {
        return dispatch(width, op, x, y, false);
    });
    m.def("vector", [](int width, const char* op, std::uint64_t x, std::uint64_t y) {
        return dispatch(width, op, x, y, true);
    });
    m.def("vector_op", &vector_op);
    // Both length arguments get the shared size, which is why unequal lengths are rejected first.
    m.def("count_differing_bytes", [](const nb::bytes& a, const nb::bytes& b) {
        if (a.size() != b.size()) throw nb::value_error("lengths differ");
        const auto* x = reinterpret_cast<const std::uint8_t*>(a.c_str());
        const auto* y = reinterpret_cast<const std::uint8_t*>(b.c_str());
        return SwarOps<std::uint64_t>::count_differing_bytes(x, y, a.size(), a.size());
    });
    // Bound directly, with no argument checks in front of it.
    m.def("extract_bits", &SwarOps<std::uint64_t>::extract_bits);
}
