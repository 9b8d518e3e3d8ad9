/*
 * Collects the DATABANK, SHAREBANK and ACCESSBANK lines of a linker script, in file order. Text
 * after "//" is dropped, and lines in inactive conditional blocks are skipped. A stack of flags,
 * one per open block, tracks nesting.
 */
#include "LinkerScript.h"

#include <fstream>

#include "TextUtil.h"

bool ReadLinkerScript(const std::string& path, std::vector<TLinkerBank>& banks)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::vector<bool> active{true}; // one entry per open #IFDEF
    std::string line;
    while (std::getline(in, line)) {
        const std::string code = Trim(line.substr(0, line.find("//")));
        const std::string word = Upper(FirstWord(code));
        if (word == "#IFDEF" || word == "#IFNDEF") {
            // Every symbol counts as undefined: #IFDEF opens an inactive block, and #IFNDEF opens
            // an active one if the enclosing block is active.
            active.push_back(active.back() && word == "#IFNDEF");
            continue;
        }
        if (word == "#ELSE" && active.size() > 1) {
            // Flips the branch, but keeps it inactive when the enclosing block is; an #ELSE or #FI
            // with no open block changes nothing.
            active.back() = active[active.size() - 2] && !active.back();
            continue;
        }
        if (word == "#FI" && active.size() > 1) {
            active.pop_back();
            continue;
        }
        if (!active.back() || (word != "DATABANK" && word != "SHAREBANK" && word != "ACCESSBANK"))
            continue;
        TLinkerBank bank;
        bank.Kind = word;
        // Fields are space-separated KEY=value pairs with keys matched in any case; the bare word
        // PROTECTED sets the flag.
        for (const std::string& raw : Split(code, ' ')) {
            const std::string item = Trim(raw);
            const size_t eq = item.find('=');
            if (item == "PROTECTED")
                bank.Protected = true;
            if (eq == std::string::npos)
                continue;
            const std::string key = Upper(item.substr(0, eq));
            const std::string value = item.substr(eq + 1);
            if (key == "NAME")
                bank.Name = value;
            else if (key == "START")
                ParseNumber(value, bank.First);
            else if (key == "END")
                ParseNumber(value, bank.Last);
        }
        banks.push_back(bank);
    }
    return true;
}
