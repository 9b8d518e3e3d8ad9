// asmwords_gen: writes the C++ lists of the words gpasm takes as its own on
// each core (mnemonics, pseudo-instructions, directives, operators), found
// by assembling every word its program file holds as a variable and as a
// label. Usage: asmwords_gen <output .cpp> <gpasm>

#include "Candidates.h"
#include "Probe.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

// Devices that stand for each core, in the order of TCoreFamily; the
// baseline list also holds the enhanced baseline's words.
struct TCore {
    const char* Name;
    std::vector<const char*> Processors;
};
const TCore Cores[] = {
    {"baseline", {"16F505", "16F527"}},
    {"mid-range", {"16F887"}},
    {"enhanced mid-range", {"16F1788"}},
    {"PIC18", {"18F4520"}},
};

void WriteList(std::ostream& out, const TCore& core, const std::set<std::string>& words)
{
    out << "    // " << core.Name << "\n    {";
    size_t column = 0;
    for (const std::string& word : words) {
        if (column > 90) {
            out << "\n     ";
            column = 0;
        }
        out << '"' << word << "\", ";
        column += word.size() + 4;
    }
    out << "},\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: asmwords_gen <output .cpp> <gpasm>\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string gpasm = argv[2];
    const std::vector<std::string> candidates = CandidateWords(std::filesystem::canonical(gpasm).string());
    const std::filesystem::path folder = std::filesystem::path(output).parent_path() / "asmwords_probe";
    std::filesystem::create_directories(folder);

    struct TJob {
        size_t Core;
        std::string Processor;
        std::set<std::string> Refused;
    };
    std::vector<TJob> jobs;
    for (size_t core = 0; core < std::size(Cores); ++core)
        for (const char* processor : Cores[core].Processors)
            jobs.push_back({core, processor, {}});
    std::vector<std::thread> threads;
    for (TJob& job : jobs)
        threads.emplace_back([&] { job.Refused = RefusedWords(gpasm, job.Processor, candidates, folder.string()); });
    for (std::thread& t : threads)
        t.join();

    std::vector<std::set<std::string>> words(std::size(Cores));
    for (const TJob& job : jobs)
        words[job.Core].insert(job.Refused.begin(), job.Refused.end());
    for (const auto& list : words)
        if (list.size() < 20) {
            std::cerr << "asmwords_gen: gpasm refused too few words; is " << gpasm << " gputils' assembler?\n";
            return 1;
        }

    const std::string temporary = output + ".new";
    {
        std::ofstream out(temporary);
        out << "// Generated at build time by asmwords_gen from " << gpasm << ".\n"
            << "#include \"model/AssemblerWords.h\"\n\n"
            << "const std::vector<std::string_view> GpasmWords[CoreFamilyCount] = {\n";
        for (size_t core = 0; core < std::size(Cores); ++core)
            WriteList(out, Cores[core], words[core]);
        out << "};\n";
    }
    std::filesystem::rename(temporary, output);
    std::filesystem::remove_all(folder);
    return 0;
}
