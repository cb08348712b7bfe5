// Multi-word query patterns read column by column: bit (i mod 64) of word
// (i div 64) is set when query[i] equals the target symbol of the column.
// Included by baseline translation units only (it holds templates).
//
// Both stores hand out, for target position j, the pattern's W words and a
// small id of the symbol (equal symbols share an id; a symbol absent from the
// query may have its own id but always reads as zero words).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "metrics/edit_pair_kernels.h"

namespace quendril::metrics {

// Bytes: one row of W words per distinct query byte plus a shared zero row
// (at most 257 W words, typically far fewer); built once per query, it
// serves any number of targets.
struct ByteTable {
    ByteTable(const std::uint8_t* query, std::size_t query_length)
        : length(query_length), words((query_length + 63) / 64) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < query_length; ++i)
            if (row_of[query[i]] == 0) row_of[query[i]] = static_cast<std::uint16_t>(count++);
        rows.assign(count * words, 0);
        for (std::size_t i = 0; i < query_length; ++i)
            rows[row_of[query[i]] * words + i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const std::uint64_t* row(std::uint8_t symbol) const noexcept { return rows.data() + row_of[symbol] * words; }
    std::size_t length;  // of the query
    std::size_t words;
    std::uint16_t row_of[256] = {};  // 0: the zero row
    std::vector<std::uint64_t> rows;
};

// The columns of one byte target over a byte table.
class ByteColumns {
public:
    ByteColumns(const ByteTable& table, const std::uint8_t* target) : table_(table), target_(target) {}
    std::size_t words() const noexcept { return table_.words; }
    std::size_t ids() const noexcept { return 256; }
    std::size_t id(std::size_t j) const noexcept { return target_[j]; }
    const std::uint64_t* acquire(std::size_t j) const noexcept { return table_.row(target_[j]); }
    void release(std::size_t) const noexcept {}

private:
    const ByteTable& table_;
    const std::uint8_t* target_;
};

// The columns of one byte target for a query of at most 64 W bytes, W small:
// ByteTable's rows on the stack, built in one pass (a row is cleared when its
// byte is first met), so a pair pays no allocation.
template <std::size_t W>
class StackByteColumns {
public:
    StackByteColumns(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target)
        : target_(target) {
        std::size_t count = 1;
        for (std::size_t w = 0; w < W; ++w) rows_[0][w] = 0;
        for (std::size_t i = 0; i < query_length; ++i) {
            std::uint16_t& row = row_of_[query[i]];
            if (row == 0) {
                row = static_cast<std::uint16_t>(count++);
                for (std::size_t w = 0; w < W; ++w) rows_[row][w] = 0;
            }
            rows_[row][i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
    StackByteColumns(const StackByteColumns&) = delete;
    StackByteColumns& operator=(const StackByteColumns&) = delete;
    static constexpr std::size_t words() noexcept { return W; }
    std::size_t ids() const noexcept { return 256; }
    std::size_t id(std::size_t j) const noexcept { return target_[j]; }
    const std::uint64_t* acquire(std::size_t j) const noexcept { return rows_[row_of_[target_[j]]]; }
    void release(std::size_t) const noexcept {}

private:
    const std::uint8_t* target_;
    std::uint16_t row_of_[256] = {};  // 0: the zero row
    std::uint64_t rows_[257][W];       // rows past the count stay unwritten
};

// Calls f(columns) with the stack columns of the query's word count when it
// is 2 to 8, and returns false (calling nothing) otherwise.
template <class F>
bool with_stack_columns(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target, F&& f) {
    switch ((query_length + 63) / 64) {
        case 2: { StackByteColumns<2> c(query, query_length, target); f(c); return true; }
        case 3: { StackByteColumns<3> c(query, query_length, target); f(c); return true; }
        case 4: { StackByteColumns<4> c(query, query_length, target); f(c); return true; }
        case 5: { StackByteColumns<5> c(query, query_length, target); f(c); return true; }
        case 6: { StackByteColumns<6> c(query, query_length, target); f(c); return true; }
        case 7: { StackByteColumns<7> c(query, query_length, target); f(c); return true; }
        case 8: { StackByteColumns<8> c(query, query_length, target); f(c); return true; }
        default: return false;
    }
}

// Wide tokens, in memory linear in |q| + |t| whatever the alphabet: patterns
// exist only for symbols that both sides hold. While those rows fit in
// kDenseWordsPerSymbol x (|q| + |t|) words they are stored whole; beyond that
// a symbol keeps only its query positions, and a column's pattern is set into
// one scratch vector and cleared again after the step.
template <class T>
class TokenPatterns {
public:
    static constexpr std::size_t kDenseWordsPerSymbol = 4;

    TokenPatterns(const T* query, std::size_t query_length, const T* target, std::size_t target_length)
        : words_((query_length + 63) / 64), target_row_(target_length) {
        // Slots of the target's distinct symbols, in first-seen order.
        std::unordered_map<T, std::size_t> slot_of;
        slot_of.reserve(std::min<std::size_t>(target_length, 1024));
        for (std::size_t j = 0; j < target_length; ++j) {
            auto [it, fresh] = slot_of.try_emplace(target[j], slot_of.size());
            target_row_[j] = it->second;
        }
        // Query positions per slot, counted then placed (counting sort).
        std::vector<std::size_t> query_slot(query_length);
        std::vector<std::size_t> count(slot_of.size() + 1, 0);
        for (std::size_t i = 0; i < query_length; ++i) {
            auto it = slot_of.find(query[i]);
            query_slot[i] = it == slot_of.end() ? kNone : it->second;
            if (it != slot_of.end()) ++count[it->second];
        }
        // Row 0 is the zero pattern; slots the query holds get rows 1, 2, ...
        std::vector<std::size_t> row_of_slot(slot_of.size(), 0);
        rows_ = 1;
        for (std::size_t s = 0; s < slot_of.size(); ++s)
            if (count[s] != 0) row_of_slot[s] = rows_++;
        for (auto& r : target_row_) r = row_of_slot[r];
        dense_ = rows_ * words_ <= kDenseWordsPerSymbol * (query_length + target_length);
        if (dense_) {
            table_.assign(rows_ * words_, 0);
            for (std::size_t i = 0; i < query_length; ++i)
                if (query_slot[i] != kNone)
                    table_[row_of_slot[query_slot[i]] * words_ + i / 64] |= std::uint64_t{1} << (i % 64);
            return;
        }
        offsets_.assign(rows_ + 1, 0);
        for (std::size_t i = 0; i < query_length; ++i)
            if (query_slot[i] != kNone) ++offsets_[row_of_slot[query_slot[i]] + 1];
        for (std::size_t r = 0; r < rows_; ++r) offsets_[r + 1] += offsets_[r];
        positions_.resize(offsets_[rows_]);
        std::vector<std::size_t> next(offsets_.begin(), offsets_.end() - 1);
        for (std::size_t i = 0; i < query_length; ++i)
            if (query_slot[i] != kNone) positions_[next[row_of_slot[query_slot[i]]]++] = i;
        scratch_.assign(words_, 0);
    }

    std::size_t words() const noexcept { return words_; }
    std::size_t ids() const noexcept { return rows_; }
    std::size_t id(std::size_t j) const noexcept { return target_row_[j]; }

    const std::uint64_t* acquire(std::size_t j) noexcept {
        const std::size_t row = target_row_[j];
        if (dense_) return table_.data() + row * words_;
        for (std::size_t p = offsets_[row]; p < offsets_[row + 1]; ++p)
            scratch_[positions_[p] / 64] |= std::uint64_t{1} << (positions_[p] % 64);
        return scratch_.data();
    }
    void release(std::size_t j) noexcept {
        if (dense_) return;
        const std::size_t row = target_row_[j];
        for (std::size_t p = offsets_[row]; p < offsets_[row + 1]; ++p) scratch_[positions_[p] / 64] = 0;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};

    std::size_t words_;
    std::size_t rows_ = 1;
    bool dense_ = true;
    std::vector<std::size_t> target_row_;  // row of each target position
    std::vector<std::uint64_t> table_;       // dense: rows x words
    std::vector<std::size_t> offsets_;       // sparse: positions of row r at [offsets[r], offsets[r + 1])
    std::vector<std::size_t> positions_;
    std::vector<std::uint64_t> scratch_;
};

// The patterns of a target's columns from any store above, laid out for the
// long pair step (edit_pair_kernels.h): a row per pattern id the target
// holds, copied when the id is first met, each row the query's words and
// three zero words; row 0 is the zero pattern.
class PaddedColumns {
public:
    // Whether a store of `ids` pattern ids makes a table within the byte
    // stores' size or linear in the two lengths, as the dense token store.
    static bool fits(std::size_t ids, std::size_t words, std::size_t query_length, std::size_t target_length) {
        return ids <= 256 || (ids + 1) * (words + 3) <= 8 * (query_length + target_length);
    }

    template <class Patterns>
    PaddedColumns(Patterns& patterns, std::size_t target_length) : column_offsets_(target_length) {
        const std::size_t row_words = patterns.words() + 3;
        const std::size_t ids = patterns.ids();
        // Rows in order of first sight; first_column[r] is a column of row r.
        std::uint32_t small[256];
        std::vector<std::uint32_t> large(ids > 256 ? ids : 0, 0);
        std::uint32_t* row_of_id = ids > 256 ? large.data() : small;
        if (ids <= 256) std::fill_n(small, ids, 0);
        std::vector<std::size_t> first_column(1, 0);
        first_column.reserve(std::min(ids, target_length) + 1);
        std::size_t offset = 0;
        for (std::size_t j = 0; j < target_length; ++j) {
            std::uint32_t& at = row_of_id[patterns.id(j)];
            if (at == 0) {
                // Offsets are 32-bit: the table stays below 2^32 words.
                if (offset + 2 * row_words > UINT32_MAX) throw std::bad_alloc();
                offset += row_words;
                at = static_cast<std::uint32_t>(offset);
                first_column.push_back(j);
            }
            column_offsets_[j] = at;
        }
        table_.assign(offset + row_words, 0);
        for (std::size_t r = 1; r < first_column.size(); ++r) {
            const std::uint64_t* p = patterns.acquire(first_column[r]);
            std::copy_n(p, patterns.words(), table_.data() + r * row_words);
            patterns.release(first_column[r]);
        }
    }

    edit_pair_kernels::ColumnPatterns view() const noexcept { return {table_.data(), column_offsets_.data()}; }

private:
    std::vector<std::uint64_t> table_;
    std::vector<std::uint32_t> column_offsets_;
};

}  // namespace quendril::metrics
