#pragma once
// Source-writer tests: a new project on a device of the generated PIC.DAT,
// with its default configuration and the watchdog off, and the passes of
// the source writer run as the compile driver runs them.

#include "model/OBauteil.h"
#include "support/PicDatFile.h"
#include "support/RecordingSink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSourceProject {
public:
    explicit TSourceProject(const std::string& deviceName);
    ~TSourceProject();
    TSourceProject(const TSourceProject&) = delete;
    TSourceProject& operator=(const TSourceProject&) = delete;

    bool Loaded() const { return loaded_; }
    // The default configuration words with the watchdog on or off (the
    // project's watchdog clearing follows). False when the device has no
    // such option. A new project has it off.
    bool SwitchWatchdog(bool on);
    // Chooses a configuration option by its field and text, e.g. ("WDTPS",
    // "1:1"), after SwitchWatchdog: an option only clears bits of its word.
    bool ChooseConfigOption(const std::string& registerName, const std::string& optionText);
    // Writes passes until no label moves (at most 11); result: the pass
    // count. AsmFile then holds the last pass's text.
    int Generate();
    // The lines of AsmFile, without their CR LF.
    static std::vector<std::string> Lines();
    // The lines from the first one equal to first up to (not including) the
    // first one after it that equals end.
    static std::vector<std::string> Section(const std::string& first, const std::string& end);

    // Whether message n of the catalogue was shown.
    bool Shown(int n) const;

    TRecordingSink Sink;

private:
    TScopedPicDat picDat_;
    bool loaded_ = false;
};

// Runs a gpsim script (commands after "load <codFile>") in a temporary
// folder, or in the folder given, bounded by a timeout. Result: gpsim's
// output. Files the script names without a folder go to that folder (the
// FileRecorder module keeps only 19 characters of a file name).
std::string RunGpsim(const std::string& codFile, const std::string& commands, const std::string& folder = "");
// The values gpsim printed after the line "RESULTS" for reg(...) and port
// commands, in order; empty when gpsim did not get there.
std::vector<uint32_t> GpsimValues(const std::string& log);

// A plan element that declares one signal (name, width in bytes, inverted,
// type as DeclareSignal takes them), asks for temporary bytes and runs
// optional code in its requirement, main-code and timer-tick phases.
class TDeclaringElement : public TOBauteil {
public:
    TDeclaringElement(const std::string& signal, int width, bool inverted, int type, uint16_t tempBytes);
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void GenMain() override;
    void GenTimerTick() override;

    std::function<void()> Requirements;
    std::function<void()> MainCode;
    // Code in the timer-0 tick; the plan then needs the tick.
    std::function<void()> TimerTickCode;
    // Starts its main code as a block does: code that crosses a program page
    // moves to the next page in the following pass. Off, long test code may
    // run on over a page end unnoticed.
    bool StartsPart = false;

private:
    int width_;
    bool inverted_;
    int type_;
    uint16_t tempBytes_;
};

// Appends an element to the plan.
TDeclaringElement& AddElement(const std::string& signal, int width = 1, bool inverted = false, int type = 0,
                              uint16_t tempBytes = 0);
// An element that reads A/D channel n into "ADC<n>" of width bytes; the
// acquisition loop needs one temporary byte.
TDeclaringElement& AddAdcUser(int channel, int width);
