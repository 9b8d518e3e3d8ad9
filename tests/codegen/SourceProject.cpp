/*
 * Sets up a source-writer test project on one device and lets tests drive and inspect it. The
 * constructor loads the device from the scoped PIC.DAT and switches the watchdog off.
 * Configuration choices go through ApplyFirstConfigOption, which maps an option's key to its word
 * and its position in its group. Generate runs the writer's passes into AsmFile, which Lines and
 * Section split. RunGpsim and GpsimValues run an assembled program and read back the printed
 * values. TDeclaringElement is a plan element with code hooks for tests; AddElement gives it to
 * ObjList, and the destructor empties that list with the other project globals.
 */
#include "SourceProject.h"

#include "codegen/GEN.h"
#include "codegen/UQText.h"
#include "model/DeviceConfig.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectFile.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "support/TempDir.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <regex>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// Reads the decimal number right after prefix and stops at the first non-digit, so ("CF2H", "CF")
// gives 2. The result is empty when text lacks the prefix or no digit follows it.
std::optional<int> NumberAfter(const std::string& text, const std::string& prefix)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    int value = 0;
    const char* first = text.data() + prefix.size();
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end == first)
        return std::nullopt;
    return value;
}

// The configuration word an option of key "CF<d>" (PIC18 "CF<d>L"/"CF<d>H") sets.
int OptionWord(const TDeviceOption& option)
{
    const int d = NumberAfter(option.Key, "CF").value_or(0);
    if (!Core16Bit)
        return d;
    // PIC18 words come in pairs per number, low first: CF1L is word 1, CF1H is word 2 and CF3H is
    // word 6.
    return option.Key.ends_with("H") ? 2 * d : 2 * d - 1;
}

// Puts the first configuration option that matches into its word, as a
// choice in the processor dialog does. False when the device has none.
template <typename Match>
bool ApplyFirstConfigOption(Match match)
{
    // index is the option's position among the CF options of its group, counted from 0. It
    // restarts whenever the group differs from the previous option's, and ApplyConfigOption takes
    // it with the group and the word.
    std::optional<int> group;
    int index = 0;
    for (const TDeviceOption& option : DeviceOptions) {
        if (!option.Key.starts_with("CF"))
            continue;
        if (group != option.Group) {
            group = option.Group;
            index = 0;
        }
        if (match(option)) {
            ApplyConfigOption(option.Group, OptionWord(option), index);
            return true;
        }
        ++index;
    }
    return false;
}

} // namespace

TSourceProject::TSourceProject(const std::string& deviceName)
    : picDat_(GeneratedPicDatPath(), deviceName)
{
    SetNewProjectDefaults();
    ProjectSettings.DeviceName = deviceName;
    ProjectFileName = "/projects/demo.pic";
    LoadProjectDevice();
    // Loaded is true only when the device now loaded has the requested name.
    loaded_ = PicDevice.Name == deviceName;
    // The result is ignored: a device without an NWDT option keeps the default words that
    // SwitchWatchdog set first.
    SwitchWatchdog(false);
    AsmFileName.clear();
}

bool TSourceProject::SwitchWatchdog(bool on)
{
    // An option only clears bits of its word: start from the words the
    // processor dialog's "Default" button sets.
    SetDefaultConfigWords();
    const std::string tag = on ? "WDT" : "NWDT";
    return ApplyFirstConfigOption([&](const TDeviceOption& option) { return option.Tag == tag; });
}

bool TSourceProject::ChooseConfigOption(const std::string& registerName, const std::string& optionText)
{
    return ApplyFirstConfigOption([&](const TDeviceOption& option) {
        return option.RegisterName == registerName && option.OptionText == optionText;
    });
}

TSourceProject::~TSourceProject()
{
    // These are globals shared by every project; emptying them lets the next TSourceProject start
    // from a bare plan.
    ObjList.Clear();
    SignalList.clear();
    ProjectFileName.clear();
    AsmFile.clear();
}

int TSourceProject::Generate()
{
    // Labels are cleared only once, before the first pass, while renames and the moved-label count
    // are reset for each pass.
    GenClearLabels();
    PassCount = 0;
    do {
        ++PassCount;
        GenClearRenames();
        LabelsMoved = 0;
        OpenSourceFile();
        WriteSourceHeader("4.0.0.0", "now");
        WriteSourcePrologue();
        // The epilogue is written only when the main body reports success; the file is closed
        // either way.
        if (WriteMainBody())
            WriteSourceEpilogue();
        GenCloseAsmFile();
    } while (LabelsMoved && PassCount <= 10);
    return PassCount;
}

bool TSourceProject::Shown(int n) const
{
    // A message can carry a prefix such as a block name, so the catalogue text is matched at its
    // end.
    const std::string text = MessageText(n);
    for (const TRecordedMessage& message : Sink.Messages)
        if (message.Text.ends_with(text))
            return true;
    return false;
}

std::vector<std::string> TSourceProject::Lines()
{
    std::vector<std::string> lines;
    std::istringstream in(AsmFile);
    for (std::string line; std::getline(in, line);) {
        // getline leaves the CR of a CR LF ending in place, so it is removed here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TSourceProject::Section(const std::string& first, const std::string& end)
{
    const std::vector<std::string> lines = Lines();
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : lines) {
        // The end test comes before the start test, so the first line is kept even when first
        // equals end, and a second match ends the section. Without a line equal to first the
        // result is empty.
        if (inside && line == end)
            break;
        if (line == first)
            inside = true;
        if (inside)
            section.push_back(line);
    }
    return section;
}

std::string RunGpsim(const std::string& codFile, const std::string& commands, const std::string& folder)
{
    TTempDir dir;
    const std::string scriptFile = folder.empty() ? dir.File("run.stc") : folder + "/run.stc";
    std::ofstream(scriptFile) << "load " << codFile << "\n" << commands << "quit\n";
    std::string log;
    // stderr is merged into the log, and timeout ends gpsim after 60 seconds. If popen fails, the
    // log stays empty.
    if (FILE* pipe = popen(("timeout 60 gpsim -i -c '" + scriptFile + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            log.append(buffer, n);
        pclose(pipe);
    }
    return log;
}

std::vector<uint32_t> GpsimValues(const std::string& log)
{
    std::vector<uint32_t> values;
    // Only output after the first RESULTS is parsed.
    const size_t results = log.find("RESULTS");
    if (results == std::string::npos)
        return values;
    const std::string after = log.substr(results);
    // "reg(0x23)" answers "... = $ff = 0b...", a port "portb = 0x1".
    const std::regex answer(R"(= \$([0-9a-fA-F]+) =|\w+ = 0x([0-9a-fA-F]+))");
    for (std::sregex_iterator it(after.begin(), after.end(), answer), end; it != end; ++it)
        values.push_back(static_cast<uint32_t>(std::stoul((*it)[1].matched ? (*it)[1].str() : (*it)[2].str(), nullptr, 16)));
    return values;
}

TDeclaringElement::TDeclaringElement(const std::string& signal, int width, bool inverted, int type,
                                     uint16_t tempBytes)
    : TOBauteil(nullptr, 0, 0), width_(width), inverted_(inverted), type_(type), tempBytes_(tempBytes)
{
    // Name carries the signal that AllocateVars passes to DeclareSignal.
    Typ = otGatter;
    Name = signal;
}

void TDeclaringElement::CollectRequirements(uint16_t& tempBytes)
{
    tempBytes = tempBytes_;
    if (Requirements)
        Requirements();
    // A timer-tick hook makes the plan ask for the timer and general interrupts.
    if (TimerTickCode) {
        NeedTimerInt = true;
        NeedInterrupt = true;
    }
}

void TDeclaringElement::AllocateVars() { DeclareSignal(Name, width_, inverted_, type_); }

void TDeclaringElement::GenMain()
{
    if (!MainCode)
        return;
    // With StartsPart the code begins a part of the main phase, as a block's code does.
    if (StartsPart)
        StartPhase(PageMain);
    MainCode();
}

void TDeclaringElement::GenTimerTick()
{
    if (!TimerTickCode)
        return;
    TOBauteil::GenTimerTick();
    TimerTickCode();
}

TDeclaringElement& AddElement(const std::string& signal, int width, bool inverted, int type, uint16_t tempBytes)
{
    // ObjList takes ownership. The returned reference stays valid while the list holds the
    // element, that is, until the project's destructor clears it.
    auto element = std::make_unique<TDeclaringElement>(signal, width, inverted, type, tempBytes);
    TDeclaringElement& result = *element;
    ObjList.Append(std::move(element));
    return result;
}

TDeclaringElement& AddAdcUser(int channel, int width)
{
    return AddElement("ADC" + std::to_string(channel), width, false, 0, 1);
}
