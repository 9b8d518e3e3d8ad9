#include "Probe.h"

#include "RunCommand.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// How a name stands in the generated source: declared in column 1 and then
// used as an operand. A variable's address is one every core's MOVWF takes.
struct TForm {
    const char* Declaration; // after the name
    const char* Use;         // before the name
};
constexpr TForm Forms[] = {{" EQU 8", " MOVWF "}, {"", " GOTO "}};

// A run of candidates small enough for every core's program memory.
constexpr size_t ChunkSize = 250;

// Every candidate takes three lines: declaration, use, and a note the
// assembler prints when it got that far, which shows where a word (IF,
// MACRO, END) swallowed the rest of the file.
constexpr int HeaderLines = 2;
constexpr int LinesPerWord = 3;

struct TOutcome {
    bool Crashed = false;
    std::set<size_t> Diagnosed; // offsets in the run with an error or warning
    long LastNoted = -1;        // the last offset whose note was printed
};

// "probe.asm:17:Error[113] ..." gives 17 and "Error"; the notes read
// "probe.asm:19:Message[301] MESSAGE: "5"".
TOutcome ReadOutcome(const std::string& output)
{
    TOutcome outcome;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(".asm:");
        if (colon == std::string::npos)
            continue;
        const long number = std::strtol(line.c_str() + colon + 5, nullptr, 10);
        const long offset = (number - HeaderLines - 1) / LinesPerWord;
        if (offset < 0)
            continue;
        if (line.find("Error[") != std::string::npos || line.find("Warning[") != std::string::npos)
            outcome.Diagnosed.insert(static_cast<size_t>(offset));
        else if (line.find("Message[301]") != std::string::npos)
            outcome.LastNoted = std::max(outcome.LastNoted, offset);
    }
    return outcome;
}

class TProber {
public:
    TProber(const std::string& gpasm, const std::string& processor, const std::vector<std::string>& words,
            const std::string& folder)
        : gpasm_(gpasm), processor_(processor), words_(words), file_(folder + "/probe_" + processor)
    {
    }

    void Probe(const TForm& form, size_t first, size_t last, std::set<std::string>& refused)
    {
        while (first < last) {
            const TOutcome outcome = Run(form, first, last);
            if (outcome.Crashed) {
                // What it printed last may be lost with the crash: halve
                // the run until the word that crashes it stands alone.
                if (last - first == 1) {
                    refused.insert(words_[first]);
                    return;
                }
                const size_t middle = first + (last - first) / 2;
                Probe(form, first, middle, refused);
                Probe(form, middle, last, refused);
                return;
            }
            for (size_t offset : outcome.Diagnosed)
                if (static_cast<long>(offset) <= outcome.LastNoted + 1 && first + offset < last)
                    refused.insert(words_[first + offset]);
            const size_t reached = first + static_cast<size_t>(outcome.LastNoted + 1);
            if (reached >= last)
                return;
            refused.insert(words_[reached]); // it swallowed what followed it
            first = reached + 1;
        }
    }

private:
    TOutcome Run(const TForm& form, size_t first, size_t last)
    {
        {
            std::ofstream out(file_ + ".asm");
            out << " PROCESSOR " << processor_ << "\n RADIX DEC\n";
            for (size_t i = first; i < last; ++i)
                out << words_[i] << form.Declaration << "\n"
                    << form.Use << words_[i] << "\n MESSG \"" << i - first << "\"\n";
            out << " END\n";
        }
        int status = 0;
        // The build's own options: case-insensitive names, every note shown.
        const std::string output = RunCommand(gpasm_ + " -i -w 0 -o " + file_ + ".hex " + file_ + ".asm 2>&1", status);
        TOutcome outcome = ReadOutcome(output);
        // gpasm ends with 1 when it reported errors.
        outcome.Crashed = status == -1 || WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 1);
        return outcome;
    }

    std::string gpasm_;
    std::string processor_;
    const std::vector<std::string>& words_;
    std::string file_;
};

} // namespace

std::set<std::string> RefusedWords(const std::string& gpasm, const std::string& processor,
                                   const std::vector<std::string>& candidates, const std::string& folder)
{
    std::set<std::string> refused;
    TProber prober(gpasm, processor, candidates, folder);
    for (const TForm& form : Forms)
        for (size_t first = 0; first < candidates.size(); first += ChunkSize)
            prober.Probe(form, first, std::min(first + ChunkSize, candidates.size()), refused);
    return refused;
}
