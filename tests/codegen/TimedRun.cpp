/*
 * Turns a timed run into a gpsim script and the run's log into readings. TimedRunSetup writes the
 * processor's break flags, one stimulus per input wave and one pull-up module per pin. RunTimed
 * then adds, for each read cycle in turn, a cycle break, a run, and the RAM reads followed by the
 * port reads. It runs gpsim and slices the logged values into one reading per cycle.
 */
#include "TimedRun.h"

#include "SourceProject.h"

#include <sstream>

namespace {

// Formats an address in hex with a 0x prefix; for example, 32 becomes 0x20.
std::string Hex(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

void WriteWave(std::ostringstream& script, const TInputWave& wave, size_t index)
{
    // The index keeps each stimulus name and its node name distinct, for example wave0 and
    // n_wave0.
    const std::string name = "wave" + std::to_string(index);
    script << "stimulus asynchronous_stimulus\n"
           << "initial_state 0\n"
           << "start_cycle 0\n"
           << "{ ";
    for (size_t i = 0; i < wave.Changes.size(); ++i)
        script << (i ? ", " : "") << wave.Changes[i].first << "," << (wave.Changes[i].second ? 1 : 0);
    script << " }\n"
           << "name " << name << "\n"
           << "end\n"
           << "node n_" << name << "\n"
           << "attach n_" << name << " " << name << " " << wave.Pin << "\n";
}

void WritePullUp(std::ostringstream& script, const std::string& pin)
{
    script << "module load pullup up_" << pin << "\n"
           << "node n_up_" << pin << "\n"
           << "attach n_up_" << pin << " up_" << pin << ".pin " << pin << "\n";
}

} // namespace

std::string TimedRunSetup(const TTimedRun& run)
{
    std::ostringstream script;
    const char* breakOnInvalid = run.BreakOnInvalidAccess ? "true" : "false";
    script << run.Processor << ".BreakOnInvalidRegisterRead = " << breakOnInvalid << "\n"
           << run.Processor << ".BreakOnInvalidRegisterWrite = " << breakOnInvalid << "\n"
           << run.Processor << ".BreakOnReset = false\n";
    for (size_t i = 0; i < run.Inputs.size(); ++i)
        WriteWave(script, run.Inputs[i], i);
    // The module library is loaded once, and only when at least one pull-up needs it.
    if (!run.PullUps.empty())
        script << "module library libgpsim_modules\n";
    for (const std::string& pin : run.PullUps)
        WritePullUp(script, pin);
    return script.str();
}

TTimedResult RunTimed(const std::string& codFile, const TTimedRun& run)
{
    std::ostringstream script;
    script << TimedRunSetup(run) << "echo RESULTS\n";
    for (uint64_t cycle : run.ReadCycles) {
        // Each reading breaks at its cycle and runs on from the previous stop, so ReadCycles must
        // ascend.
        script << "break c " << cycle << "\nrun\n";
        for (uint32_t address : run.ReadRam)
            script << "reg(" << Hex(address) << ")\n";
        for (const std::string& port : run.ReadPorts)
            script << port << "\n";
    }

    TTimedResult result;
    result.Log = RunGpsim(codFile, script.str());
    result.InvalidAccess = result.Log.find("invalid file register") != std::string::npos;
    const std::vector<uint32_t> values = GpsimValues(result.Log);
    const size_t perReading = run.ReadRam.size() + run.ReadPorts.size();
    // Ran needs exactly one value per request per cycle; two addresses and one port read at two
    // cycles must give 6 values.
    result.Ran = values.size() == perReading * run.ReadCycles.size();
    if (!result.Ran)
        return result;
    // Reading r takes the values from r*perReading up to (r+1)*perReading.
    for (size_t r = 0; r < run.ReadCycles.size(); ++r)
        result.Readings.emplace_back(values.begin() + static_cast<long>(r * perReading),
                                     values.begin() + static_cast<long>((r + 1) * perReading));
    return result;
}
