// The operation vocabulary of every path: run lists, CIGAR text, operations
// strings and the CIGAR digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quendril::traceback {

// One run of equal operations ('=', 'X', 'I' or 'D').
struct CigarRun {
    char op;
    std::uint64_t count;
};

// Runs in traceback order: the first element is the run at the alignment's end.
using CigarRuns = std::vector<CigarRun>;

// Empties `runs` and reserves room for typical tracebacks.
void reserve_cigar_runs(CigarRuns& runs);

// Appends one operation; a run grows while the same op is pushed again.
inline void push_cigar_run(CigarRuns& runs, char op) {
    if (!runs.empty() && runs.back().op == op) {
        ++runs.back().count;
    } else {
        runs.push_back({op, 1});
    }
}
inline void push_cigar_insertion(CigarRuns& runs) { push_cigar_run(runs, 'I'); }
inline void push_cigar_deletion(CigarRuns& runs) { push_cigar_run(runs, 'D'); }

// CIGAR text of a run list, in alignment order (the list is read backwards).
std::string runs_to_cigar(const CigarRuns& runs);

// CIGAR text of an operations string in alignment order.
std::string ops_to_cigar(const char* ops, std::size_t count);

// Operations string of a CIGAR text; counts wrap modulo 2^64, trailing
// digits are ignored.
std::string expand_cigar(const char* text, std::size_t length);

// 64-bit FNV-1a style fingerprint of a CIGAR text, closed by its length.
std::uint64_t cigar_digest(const char* text, std::size_t length);

}  // namespace quendril::traceback
