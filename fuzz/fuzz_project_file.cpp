// Whole project files of every generation from any bytes, opened as the
// program opens them: each ends in a refusal or a loaded plan, which the
// refresh after opening tidies, gives RAM, lays out and writes the source of.
// A loaded plan saves into a file that reopens with no message and saves into
// the same bytes again (less the time of the last change). The writer may
// refuse a text it cannot store; nothing is saved then.
#include "ScratchFile.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/Dialogs.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where header 1 keeps the time of the last change, which every save sets.
constexpr size_t LastChangeOffset = 7 + 270;
constexpr size_t LastChangeSize = 8;

// Keeps the messages shown since the last clear, for the report of a fault.
class TMessageLog : public TMessageSink {
public:
    struct TLine {
        std::string Heading;
        std::string Text;
    };
    int ShowDialog(int, const std::string& heading, const std::string& text) override
    {
        Lines.push_back({heading, text});
        return mrOk;
    }
    void AppendToMessageWindow(int, const std::string& heading, const std::string& line) override
    {
        Lines.push_back({heading, line});
    }
    std::vector<TLine> Lines;
};

// The user who saved the project types its password when it reopens.
class TPasswordTyper : public TDialogOpener {
public:
    bool EditElement(TOBauteil&) override { return false; }
    bool AskPassword(std::string& entry) override
    {
        entry = Known;
        return true;
    }
    std::string Known;
};

TMessageLog messages;
TPasswordTyper typer;

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "%s\n", what);
    for (const TMessageLog::TLine& line : messages.Lines)
        std::fprintf(stderr, "  %s: %s\n", line.Heading.c_str(), line.Text.c_str());
    std::abort();
}

const std::string& SourceFile()
{
    static const TScratchFile file("tovira-fuzz-source");
    return file.Name();
}

// What the main window does after every open, with the source window open:
// the plan is tidied, given RAM and laid out, and its source written quietly.
void Refresh()
{
    BuildAborted = 0;
    TidyProject();
    AllocateRam();
    LayoutAllObjects();
    AsmFileName = SourceFile();
    SilentBuild = true;
    CreateSource();
    SilentBuild = false;
    BuildAborted = 0;
}

std::optional<std::vector<uint8_t>> Saved()
{
    try {
        std::vector<uint8_t> bytes = WriteProjectBytes();
        Check(bytes.size() >= LastChangeOffset + LastChangeSize, "a saved file without its headers");
        std::fill_n(bytes.begin() + LastChangeOffset, LastChangeSize, 0);
        return bytes;
    } catch (const PrjIOError&) {
        return std::nullopt;
    }
}

bool HoldsRetiredElements()
{
    return std::any_of(ObjList.begin(), ObjList.end(), [](const auto& element) {
        return element->Typ == otLegacyObject || element->Typ == otLegacyBlock;
    });
}

// Opens saved bytes as the user who saved them, with the refresh after it.
void Reopen(const std::vector<uint8_t>& bytes)
{
    typer.Known = ProjectSettings.Password;
    BuildAborted = 0;
    ErrorCount = 0;
    messages.Lines.clear();
    Check(ReadProjectBytes(bytes, "saved.pic") == prLoaded, "the saved file does not reopen");
}

void CheckRoundTrip()
{
    std::optional<std::vector<uint8_t>> first = Saved();
    if (!first)
        return;
    // Only the oldest generation keeps retired elements on loading; the first
    // reopen of its save drops them with the notice.
    if (HoldsRetiredElements()) {
        Reopen(*first);
        Check(!HoldsRetiredElements(), "retired elements come back");
        Refresh();
        first = Saved();
        if (!first)
            return;
    }
    const bool deviceKnown = !PicDevice.Name.empty();
    Reopen(*first);
    // A device that PIC.DAT lacks is reported at every open.
    Check(std::all_of(messages.Lines.begin(), messages.Lines.end(),
                      [&](const TMessageLog::TLine& line) { return !deviceKnown && line.Heading.ends_with(" 95"); }),
          "the saved file reopens with a message");
    Refresh();
    const std::optional<std::vector<uint8_t>> second = Saved();
    Check(second && *second == *first, "the reopened file saves into other bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetMessageSink(&messages);
    SetDialogOpener(&typer);
    messages.Lines.clear();
    typer.Known.clear();
    if (ReadProjectBytes(std::vector<uint8_t>(data, data + size)) == prLoaded) {
        Refresh();
        CheckRoundTrip();
    }
    ClearProject();
    SetNewProjectDefaults();
    LoadProjectDevice();
    ErrorCount = 0;
    BuildAborted = 0;
    return 0;
}
