// AlignmentPath builders shared by every traceback engine.
#include "align/traceback/alignment_record.h"

#include <string>

#include "align/traceback/cigar.h"

namespace quendril::traceback {

namespace {

// Adds n to the counter named by op. Any other character, such as 'M' or 'S' from a CIGAR text, is
// counted nowhere, but the callers still add it to operations and aligned_length.
void count_op(AlignmentPath& path, char op, std::uint64_t n) {
    switch (op) {
        case '=': path.matches += n; break;
        case 'X': path.mismatches += n; break;
        case 'I': path.insertions += n; break;
        case 'D': path.deletions += n; break;
        default: break;
    }
}

// Copies only the score and the four coordinates. The counters, operations and cigar keep whatever
// default construction of AlignmentPath gives them, and the builders add to those.
AlignmentPath coordinates(std::int64_t score, std::uint64_t query_start, std::uint64_t query_end,
                          std::uint64_t target_start, std::uint64_t target_end) {
    AlignmentPath path;
    path.score = score;
    path.query_start = query_start;
    path.query_end = query_end;
    path.target_start = target_start;
    path.target_end = target_end;
    return path;
}

}  // namespace

// ops must be in alignment order, start to end. The CIGAR is its run-length text, so "==X=" gives
// "2=1X1=", 3 matches, 1 mismatch and aligned_length 4.
AlignmentPath make_alignment_record(std::int64_t score, std::uint64_t query_start, std::uint64_t query_end,
                                    std::uint64_t target_start, std::uint64_t target_end, const char* ops,
                                    std::size_t ops_length) {
    AlignmentPath path = coordinates(score, query_start, query_end, target_start, target_end);
    path.operations.assign(ops, ops_length);
    path.cigar = ops_to_cigar(ops, ops_length);
    path.aligned_length = ops_length;
    for (std::size_t i = 0; i < ops_length; ++i) count_op(path, ops[i], 1);
    return path;
}

// Digits build a decimal count, and each non-digit appends that many copies of itself. So "3=1X"
// expands to "===X" with 3 matches, 1 mismatch and aligned_length 4. An op with no digits before
// it has count 0 and adds nothing. Digits after the last op are dropped.
AlignmentPath make_alignment_record_from_cigar(std::int64_t score, std::uint64_t query_start,
                                               std::uint64_t query_end, std::uint64_t target_start,
                                               std::uint64_t target_end, const char* cigar,
                                               std::size_t cigar_length) {
    AlignmentPath path = coordinates(score, query_start, query_end, target_start, target_end);
    path.cigar.assign(cigar, cigar_length);
    // Expanded and counted in one pass.
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < cigar_length; ++i) {
        const char c = cigar[i];
        if (c >= '0' && c <= '9') {
            count = count * 10 + static_cast<std::uint64_t>(c - '0');
            continue;
        }
        path.operations.append(count, c);
        path.aligned_length += count;
        count_op(path, c, count);
        // Resets the count so that the next run's digits start from zero.
        count = 0;
    }
    return path;
}

}  // namespace quendril::traceback
