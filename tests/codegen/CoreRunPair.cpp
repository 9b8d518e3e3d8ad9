/*
 * Assembles one program, runs it in gpsim and then on the core run with the same input levels,
 * stop label and cycle limit, and fills the pair; Failure is set by the first stage that fails,
 * and the stages after it are skipped.
 */
#include "CoreRunPair.h"

#include "model/PicDevice.h"
#include "model/Utils.h"

TRunPair RunInGpsimAndCore(const std::string& source, const std::vector<TPinLevel>& pins,
                           const std::vector<uint32_t>& cells, const std::string& port, std::optional<uint32_t> start)
{
    TRunPair pair;
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    if (!assembly.Ok) {
        pair.Failure = assembly.Errors;
        return pair;
    }
    const auto done = static_cast<uint32_t>(assembly.Symbols.at("RUN_END"));
    TSimRequest request;
    request.Processor = GpsimProcessor(PicDevice.Name);
    request.Pins = pins;
    request.StopAddress = done;
    request.MaxCycles = 20000;
    request.ReadRam = cells;
    request.ReadPorts = {LowerCase(port)};
    pair.Gpsim = sim.Run(request);
    // A gpsim run that stops short or touches an invalid address gives no reference to compare the
    // core run with.
    if (!pair.Gpsim.Ran || !pair.Gpsim.ReachedStop || pair.Gpsim.InvalidAccess) {
        pair.Failure = "gpsim: " + pair.Gpsim.Log;
        return pair;
    }
    TCoreRunRequest core;
    core.Pins = pins;
    core.StopAddress = done;
    core.MaxCycles = 20000;
    core.Start = start;
    pair.Core = RunCore(assembly, core);
    if (!pair.Core.Fault.empty() || !pair.Core.ReachedStop)
        pair.Failure = "core run: " + pair.Core.Fault + "\n" + assembly.Listing;
    return pair;
}
