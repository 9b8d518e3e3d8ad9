/*
 * Pulls the hex values gpsim printed after its RESULTS marker out of a run log, and formats a
 * number as 0x-prefixed hex; the two functions share no state.
 */
#include "GpsimAnswers.h"

#include <regex>
#include <sstream>

std::vector<uint32_t> ResultValues(const std::string& log)
{
    std::vector<uint32_t> values;
    const size_t results = log.find("RESULTS");
    if (results == std::string::npos)
        return values;
    // Only text from the first RESULTS on is scanned, so earlier "= $.." text adds no values.
    const std::string after = log.substr(results);
    const std::regex answer(R"(= \$([0-9a-fA-F]+))");
    for (std::sregex_iterator it(after.begin(), after.end(), answer), end; it != end; ++it)
        values.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    return values;
}

std::string Hex(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}
