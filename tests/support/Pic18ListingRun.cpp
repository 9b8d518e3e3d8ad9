/*
 * Runs a stretch of PIC18 code on the core run and reports whether it reached its stop, the known
 * RAM bytes and the recorded outputs. RunLcdTextOutput finds the stretch for one LCD text in the
 * listing, then hands it to RunPic18Listing, which turns the request into a TCoreRunRequest for
 * RunCore.
 */
#include "support/Pic18ListingRun.h"

#include "support/ListingLines.h"
#include "support/PicCoreRun.h"

#include "model/PicDevice.h"

TPic18Run RunPic18Listing(const TAssembly& assembly, const TPic18RunRequest& request)
{
    TPic18Run run;
    if (!Core16Bit) {
        run.Fault = "the device is no PIC18";
        return run;
    }
    TCoreRunRequest core;
    core.Start = request.Start;
    core.StopAddress = request.Stop;
    core.StopAtStartDepth = true;
    core.MaxCycles = request.MaxCycles;
    core.Ram = request.Ram;
    core.OutputRoutines = request.OutputRoutines;
    const TCoreRun result = RunCore(assembly, core);
    run.Reached = result.ReachedStop;
    run.Fault = result.Fault;
    // A run that ends with no fault of its own but short of the stop still gets a reason, so a
    // caller can test Fault alone.
    if (run.Fault.empty() && !run.Reached)
        run.Fault = "no stop within the cycle limit";
    run.Ram = result.Ram;
    run.Outputs = result.Outputs;
    return run;
}

TPic18Run RunLcdTextOutput(const TAssembly& assembly, const std::string& module, const std::string& textLabel)
{
    const TListingIndex listing(assembly);
    const auto start = listing.Find("MOVLW", "LOW " + textLabel);
    // The stop is looked up only once the MOVLW of the text's low address is found; either lookup
    // failing yields the same fault.
    const auto stop = start ? listing.AfterCall(module + "_WRITESTR", *start) : std::nullopt;
    if (!stop) {
        TPic18Run none;
        none.Fault = "no text output of " + textLabel;
        return none;
    }
    TPic18RunRequest request;
    request.Start = *start;
    request.Stop = *stop;
    request.OutputRoutines = {listing.Symbol(module + "_WRITE_DDRAM")};
    return RunPic18Listing(assembly, request);
}
