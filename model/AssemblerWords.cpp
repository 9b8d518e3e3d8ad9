/*
 * Looks words up in the sorted, upper-case gpasm word list of the loaded device's core: binary
 * search finds whole names, and a lower bound finds prefix completions.
 */
#include "model/AssemblerWords.h"

#include "model/PicDevice.h"
#include "model/Utils.h"

#include <algorithm>

namespace {

const std::vector<std::string_view>& CurrentWords()
{
    // A core family beyond the last list uses the last list, so the index never runs past the
    // array.
    return GpasmWords[std::min<size_t>(PicDevice.CoreFamily, CoreFamilyCount - 1)];
}

} // namespace

bool IsAssemblerWord(const std::string& name)
{
    const auto& words = CurrentWords();
    return std::binary_search(words.begin(), words.end(), std::string_view(UpperCase(name)));
}

std::string AssemblerWordBeginning(const std::string& prefix)
{
    const auto& words = CurrentWords();
    const auto it = std::lower_bound(words.begin(), words.end(), std::string_view(prefix));
    return it != words.end() && it->starts_with(prefix) ? std::string(*it) : std::string();
}
