/*
 * Drives gpasm and gpsim as shell child processes inside TPicSim's temporary folder. Assemble
 * writes test.asm, runs gpasm, and reads the error and listing files it leaves. It stores the .cod
 * path in cod_, which RunOnce loads, so Assemble must come before Run. RunOnce writes a gpsim
 * script (load, input modules, RAM presets, breakpoints, runs, a RESULTS marker, then queries),
 * runs it, and parses the answers after the marker with regexes. Run retries once with short pin
 * names when gpsim reports a syntax error.
 */
#include "support/FileText.h"
#include "support/PicSim.h"

#include "model/Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/wait.h>

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Runs a shell command, returning its exit status and its output.
int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The number after "name = " in gpsim's answer, e.g. "pc = 0x6".
std::optional<uint64_t> Answer(const std::string& log, const std::string& name)
{
    // Anchored at a line start so that a name ending in "pc" elsewhere does not match. Base 0 lets
    // stoull read both "0x6" and "6".
    const std::regex pattern("(^|\\n)" + name + R"( = (0x[0-9a-fA-F]+|\d+))");
    std::smatch m;
    if (!std::regex_search(log, m, pattern))
        return std::nullopt;
    return std::stoull(m[2].str(), nullptr, 0);
}

// gpsim's write log holds every register write of the run ("Wrote: 0x0041
// to REG020(0x0020) was 0x0000"); only those to the wanted addresses count.
std::vector<TRamWrite> LoggedWrites(const std::string& log, const std::vector<uint32_t>& addresses)
{
    std::vector<TRamWrite> writes;
    // Traced: "Wrote: 0x0041 to REG020(0x0020) was 0x0000" gives address 0x20, value 0x41, was
    // 0x00, in log order.
    const std::regex line(R"(Wrote: 0x([0-9A-Fa-f]+) to [^(\n]*\(0x([0-9A-Fa-f]+)\) was 0x([0-9A-Fa-f]+))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const auto address = static_cast<uint32_t>(std::stoul((*it)[2].str(), nullptr, 16));
        if (std::find(addresses.begin(), addresses.end(), address) != addresses.end())
            writes.push_back({address, static_cast<uint8_t>(std::stoul((*it)[1].str(), nullptr, 16)),
                              static_cast<uint8_t>(std::stoul((*it)[3].str(), nullptr, 16))});
    }
    return writes;
}

} // namespace

std::map<std::string, int64_t> ListingSymbols(const std::string& listing)
{
    std::map<std::string, int64_t> symbols;
    // Matches whole symbol-table rows, a name then eight hex digits, e.g. "COUNT 00000020" gives
    // 32. On a repeated name, emplace keeps the first value.
    const std::regex row(R"(^([A-Za-z_?$][\w?$.]*)\s+([0-9A-F]{8})\s*$)");
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        // A CRLF listing would otherwise fail the end-of-line match of the whole-line regex.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (std::regex_match(line, m, row))
            symbols.emplace(m[1].str(), std::stoll(m[2].str(), nullptr, 16));
    }
    return symbols;
}

std::string GpsimProcessor(const std::string& deviceName)
{
    // A name without the "PIC" prefix is only lowercased and prefixed, e.g. "16F84" gives
    // "p16f84".
    return "p" + LowerCase(deviceName.starts_with("PIC") ? deviceName.substr(3) : deviceName);
}

namespace {

// With TOVIRA_RECORD_SOURCES set to a folder, every source a test assembles is
// kept there under the test's name, so that two builds' generated code can be
// compared file by file (tools/compare-plan-sources.sh). The device is part
// of the name: a test that shares its devices out to child processes counts
// per device, so each child names its own files the same in every run.
void RecordSource(const std::string& source)
{
    const char* folder = std::getenv("TOVIRA_RECORD_SOURCES");
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!folder || !*folder || !test)
        return;
    // Counts per file name across the whole process; the first source of a test on a device ends
    // ".1.asm", the next ".2.asm".
    static std::map<std::string, int> assembled;
    std::smatch processor;
    static const std::regex processorLine(R"(\bPROCESSOR\s+(\w+))");
    const std::string device = std::regex_search(source, processor, processorLine) ? processor[1].str() : "";
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + device;
    // Parameterized test names contain '/', which would otherwise make subfolders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    name += "." + std::to_string(++assembled[name]) + ".asm";
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << source;
}

} // namespace

TAssembly TPicSim::Assemble(const std::string& source)
{
    RecordSource(source);
    TAssembly result;
    const std::string asmFile = dir_.File("test.asm");
    std::ofstream(asmFile, std::ios::binary) << source;
    std::string output;
    // Runs inside the temporary folder so gpasm's output files land beside test.asm; timeout ends
    // it after 60 seconds.
    const int status =
        RunCommand("cd " + Quoted(dir_.Path().string()) + " && timeout 60 gpasm -k -i -w 1 test.asm", output);
    result.Errors = FileText(dir_.File("test.err"));
    result.Listing = FileText(dir_.File("test.lst"));
    result.Symbols = ListingSymbols(result.Listing);
    result.Ok = status == 0 && result.Errors.empty();
    // When gpasm fails without writing an error file, its console output becomes the error text,
    // so a failure always carries a message.
    if (result.Errors.empty() && status != 0)
        result.Errors = output;
    // Set even when assembly fails, so a later Run loads whatever .cod this attempt left.
    cod_ = result.CodFile = dir_.File("test.cod");
    return result;
}

namespace {

// Any syntax error in the log counts, whatever line caused it.
bool RefusedAPinName(const TSimResult& result) { return result.Log.find("syntax error") != std::string::npos; }

std::string ShortPinName(const std::string& pin)
{
    // "portb3" gives "rb3" and "gpio2" gives "gp2"; other names pass unchanged.
    return pin.starts_with("port") ? "r" + pin.substr(4) : pin.starts_with("gpio") ? "gp" + pin.substr(4) : pin;
}

} // namespace

TSimResult TPicSim::Run(const TSimRequest& request) const
{
    TSimResult result = RunOnce(request);
    if (!RefusedAPinName(result))
        return result;
    TSimRequest shortNames = request;
    for (TPinLevel& level : shortNames.Pins)
        level.Pin = ShortPinName(level.Pin);
    for (TPinVoltage& voltage : shortNames.Analog)
        voltage.Pin = ShortPinName(voltage.Pin);
    return RunOnce(shortNames);
}

TSimResult TPicSim::RunOnce(const TSimRequest& request) const
{
    const std::string& cpu = request.Processor;
    std::ostringstream script;
    script << "load " << cod_ << "\n";
    const char* breakOnInvalid = request.BreakOnInvalidAccess ? "true" : "false";
    script << cpu << ".BreakOnInvalidRegisterRead = " << breakOnInvalid << "\n";
    script << cpu << ".BreakOnInvalidRegisterWrite = " << breakOnInvalid << "\n";
    // Digital levels become voltages, 5.0 V high and 0.0 V low. Each input gets its own pullup
    // module (in0, in1, ...) wired to the pin through a node.
    std::vector<TPinVoltage> inputs = request.Analog;
    for (const TPinLevel& level : request.Pins)
        inputs.push_back({level.Pin, level.High ? 5.0 : 0.0});
    if (!inputs.empty())
        script << "module library libgpsim_modules\n";
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string module = "in" + std::to_string(i);
        script << "module load pullup " << module << "\n";
        script << "node n_" << module << "\n";
        script << "attach n_" << module << " " << module << ".pin " << inputs[i].Pin << "\n";
        script << module << ".voltage = " << inputs[i].Volts << "\n";
    }
    for (const TRamByte& byte : request.Ram)
        script << "reg(" << Hex(byte.Address) << ") = " << Hex(byte.Value) << "\n";
    if (!request.LogWrites.empty())
        script << "log on writes.log\n";
    for (uint32_t address : request.LogWrites)
        script << "log w " << Hex(address) << "\n";
    if (request.StopAddress)
        script << "break e " << Hex(*request.StopAddress) << "\n";
    script << "break c " << request.MaxCycles << "\n";
    // Each "run" resumes until the next break, so StopPasses 3 stops at the third arrival at
    // StopAddress; values below 1 still run once.
    for (int pass = 0; pass < std::max(1, request.StopPasses); ++pass)
        script << "run\n";
    // The marker splits run output from query answers: invalid-access messages are searched before
    // it, values after it.
    script << "echo RESULTS\n";
    script << "pc\n";
    script << "cycles\n";
    for (uint32_t address : request.ReadRam)
        script << "echo RAM " << Hex(address) << "\n" << "reg(" << Hex(address) << ")\n";
    for (const std::string& port : request.ReadPorts)
        script << port << "\n";
    script << "quit\n";
    const std::string scriptFile = dir_.File("test.stc");
    std::ofstream(scriptFile) << script.str();

    TSimResult result;
    const int status =
        RunCommand("cd " + Quoted(dir_.Path().string()) + " && timeout 60 gpsim -i -c test.stc", result.Log);
    const size_t results = result.Log.find("RESULTS");
    // Without a zero exit and the marker, every field but Log keeps its default.
    result.Ran = status == 0 && results != std::string::npos;
    if (!result.Ran)
        return result;
    const std::string before = result.Log.substr(0, results);
    const std::string after = result.Log.substr(results);
    result.InvalidAccess = before.find("invalid file register") != std::string::npos;
    // Pc reads 0 when gpsim gave no "pc =" answer.
    result.Pc = static_cast<uint32_t>(Answer(after, "pc").value_or(0));
    // "cycles" answers "<n> = 0x<n>".
    std::smatch m;
    if (std::regex_search(after, m, std::regex(R"(\n(\d+) = 0x[0-9a-fA-F]+)")))
        result.Cycles = std::stoull(m[1].str());
    // Judged only by the final PC, so a run ending on StopAddress at the cycle limit also counts
    // as reached.
    result.ReachedStop = request.StopAddress && result.Pc == *request.StopAddress;
    // Pairs each "RAM 0x20" echo with the next line's "= $41 =" to give Ram[0x20] = 0x41. Hex
    // writes lowercase digits, which the address group expects.
    const std::regex ramAnswer(R"(RAM (0x[0-9a-f]+)\s*\n[^\n]*= \$([0-9a-fA-F]+) =)");
    for (std::sregex_iterator it(after.begin(), after.end(), ramAnswer), end; it != end; ++it)
        result.Ram[static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16))] =
            static_cast<uint8_t>(std::stoul((*it)[2].str(), nullptr, 16));
    for (const std::string& port : request.ReadPorts)
        if (const auto value = Answer(after, port))
            result.Ports[port] = static_cast<uint32_t>(*value);
    if (!request.LogWrites.empty())
        result.Writes = LoggedWrites(FileText(dir_.File("writes.log")), request.LogWrites);
    return result;
}
