/*
 * Reads a whole file as bytes and splits it into runs of letters, digits and underscores,
 * upper-cased as they are read. Each run of at most 20 characters adds every tail that starts with
 * a letter or underscore. A set removes duplicates and sorts the list. A file that cannot be read
 * gives no bytes and so an empty list.
 */
#include "Candidates.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

namespace {

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// Longer runs are messages and paths, not words of the language.
constexpr size_t LongestWord = 20;

void AddTails(const std::string& run, std::set<std::string>& words)
{
    // For "_ELSE2", the tails are "_ELSE2", "ELSE2", "LSE2", "SE2" and "E2". A tail starting with
    // a digit is skipped.
    for (size_t start = 0; start < run.size(); ++start) {
        const auto first = static_cast<unsigned char>(run[start]);
        if (std::isalpha(first) || first == '_')
            words.insert(run.substr(start));
    }
}

} // namespace

std::vector<std::string> CandidateWords(const std::string& gpasmPath)
{
    std::ifstream in(gpasmPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> words;
    std::string run;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsWordChar(c)) {
            run += static_cast<char>(std::toupper(c));
            continue;
        }
        // A run longer than LongestWord is dropped whole, tails included.
        if (!run.empty() && run.size() <= LongestWord)
            AddTails(run, words);
        run.clear();
    }
    return {words.begin(), words.end()};
}
