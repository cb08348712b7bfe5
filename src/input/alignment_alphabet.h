// Shared 8-bit alphabets of alignment inputs: per-thread direct lookup tables
// for strings of one- or two-byte storage, a code-point map for any string,
// and a Python dict for sequences of hashable objects. All three give dense
// codes 0, 1, 2, ... in order of first occurrence over everything tokenised
// with one state, and refuse a 257th distinct symbol.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// A view of a code-unit -> token table (-1 unseen) and its list of touched
// entries; per-thread storage for sizes 256 and 65536, owned storage otherwise.
struct DirectLookupTable {
    std::uint64_t symbol_count = 0;           // tokens given so far; the next token
    std::int16_t* codes = nullptr;            // table in use
    std::vector<std::uint32_t>* touched = nullptr;  // code units set in `codes`
    std::vector<std::int16_t> own_codes;      // table for other sizes
    std::vector<std::uint32_t> own_touched;   // list for other sizes
};

// Map from code point (or 32-bit element pattern) to token.
using CodePointMap = std::unordered_map<std::uint32_t, std::uint8_t>;

// 256 for one-byte str storage, 65536 for two-byte, 0 for four-byte.
std::uint64_t direct_unicode_lookup_size(nb::handle unicode_object) noexcept;

// Acquires a clean table of `size` entries: the thread's own table for 256 and
// 65536 (entries of its previous use are reset), a new one otherwise.
void thread_lookup_tables(DirectLookupTable& table, std::uint64_t size);

// Frees the owned list and table; the thread's tables stay for later use.
void destroy_direct_lookup_table(DirectLookupTable& table) noexcept;

// Tokens of a str through a direct table; every code unit is below the size.
std::vector<std::uint8_t> farrar_token_channel(DirectLookupTable& table, nb::handle text);

// Tokens of a str of any storage through the code-point map.
std::vector<std::uint8_t> tokenize_unicode_symbols(nb::handle text, CodePointMap& map);

// Tokens of object references through a dict (item -> int token); `counter`
// is the number of distinct items so far. Host errors propagate unchanged.
std::vector<std::uint8_t> farrar_object_token_channel(const std::vector<nb::object>& items, nb::dict& dictionary,
                                                      std::uint64_t& counter);

// Number of distinct byte values across both token vectors: the alphabet
// size of a pair whose tokens are the bytes themselves.
std::uint64_t distinct_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace quendril
