// CIGAR run lists, texts and the digest.
#include "align/traceback/cigar.h"

#include <charconv>

namespace quendril::traceback {

namespace {

// A uint64 has at most 20 decimal digits, so the buffer always holds the count and to_chars cannot
// run out of room.
void append_count(std::string& out, std::uint64_t count) {
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, count);
    out.append(digits, result.ptr);
}

}  // namespace

// Clears the list and keeps room for 64 runs, so short tracebacks push without reallocating.
void reserve_cigar_runs(CigarRuns& runs) {
    runs.clear();
    runs.reserve(64);
}

std::string runs_to_cigar(const CigarRuns& runs) {
    std::string out;
    out.reserve(runs.size() * 4);
    // Runs are stored end first, so walking them backwards yields alignment order. For example,
    // [{'=',3},{'X',1}] gives "1X3=".
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        append_count(out, run->count);
        out.push_back(run->op);
    }
    return out;
}

std::string ops_to_cigar(const char* ops, std::size_t count) {
    std::string out;
    if (count == 0) return out;
    out.reserve(count);
    std::size_t start = 0;
    // i runs one past the last op so that the final run is flushed at i == count. For example,
    // "==XI" gives "2=1X1I".
    for (std::size_t i = 1; i <= count; ++i) {
        if (i == count || ops[i] != ops[start]) {
            append_count(out, i - start);
            out.push_back(ops[start]);
            start = i;
        }
    }
    return out;
}

std::string expand_cigar(const char* text, std::size_t length) {
    std::string out;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            count = count * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
            // A letter with no digits before it appends nothing.
            out.append(count, c);
            count = 0;
        }
    }
    return out;
}

std::uint64_t cigar_digest(const char* text, std::size_t length) {
    // The start value is the system's own, not the published FNV offset basis.
    constexpr std::uint64_t start = 0x14650fb0739d0383ULL;
    constexpr std::uint64_t prime = 0x100000001b3ULL;
    std::uint64_t h = start;
    for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * prime;
    // After one xor-multiply round per byte, the length is folded in with one more round. Texts
    // whose bytes hash alike but differ in length still get separate digests.
    return (h ^ static_cast<std::uint64_t>(length)) * prime;
}

}  // namespace quendril::traceback
