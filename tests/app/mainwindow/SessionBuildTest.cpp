// Builds from the main window depend only on the plan: a project built
// after other projects, after a simulation run or an undo, or drawn anew
// and built before it was opened from its file gives the same source byte
// for byte (apart from the time line). Nets through labels across pages
// and macros placed more than once are declared, or the check refuses the
// plan before the assembler sees it.

#include "MainFormFixture.h"
#include "SheetTestSupport.h"

#include "app/dialogs/NewProjectDialog.h"
#include "app/sheet/UndoRing.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "model/Utils.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/ProjectHeaders.h"
#include "support/FileText.h"
#include "support/RandomPlan.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

namespace {

int Pick(std::mt19937& random, int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

TOBauteil* Put(std::mt19937& random, int type, int page)
{
    TOBauteil* element = CreateObjectByType(type, 10 * (5 + Pick(random, 300)), 10 * (5 + Pick(random, 300)));
    element->Page = page;
    return element;
}

// Every pin no wire reaches gets a port bit or a variable of its own, so
// that the check passes.
void NameFreePins(int& count)
{
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        if (auto* macro = dynamic_cast<TOMacro*>(element)) {
            TMacroScope scope(*macro);
            NameFreePins(count);
        }
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling) {
            auto* pin = dynamic_cast<TOAnschluss*>(child);
            if (!pin || pin->Connected || !pin->Visible || !pin->Changeable)
                continue;
            const int n = count++;
            if (pin->Typ == otOutput)
                pin->SetSignalName(pin->IsBit() ? "QB" + std::to_string(n / 8) + "." + std::to_string(n % 8) : "QW" + std::to_string(n));
            else
                pin->SetSignalName(pin->IsBit() ? "RB." + std::to_string(n % 8) : "PORTC");
        }
    }
}


std::vector<TOAnschluss*> FreePins(int page)
{
    std::vector<TOAnschluss*> pins;
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        if (element->Page != page)
            continue;
        if (auto* pin = dynamic_cast<TOAnschluss*>(element); pin && !pin->Connected)
            pins.push_back(pin);
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
            if (auto* pin = dynamic_cast<TOAnschluss*>(child); pin && !pin->Connected && pin->Visible && pin->Changeable)
                pins.push_back(pin);
    }
    return pins;
}

// Wires from drivers to one or two inputs of the same kind, through two
// nodes. A macro input never goes straight to the macro's output: wired
// back outside, such a net would have no driver at all.
void Wire(std::mt19937& random, int page, int wires)
{
    std::vector<TOAnschluss*> drivers, inputs;
    for (TOAnschluss* pin : FreePins(page))
        (pin->Typ == otOutput || pin->Typ == otMacroEingang ? drivers : inputs).push_back(pin);
    std::shuffle(drivers.begin(), drivers.end(), random);
    std::shuffle(inputs.begin(), inputs.end(), random);
    for (int w = 0; w < wires && !drivers.empty(); ++w) {
        TOAnschluss* driver = drivers.back();
        drivers.pop_back();
        std::vector<TOAnschluss*> ends;
        for (size_t i = 0; i < inputs.size() && ends.size() < 1u + Pick(random, 2);)
            if (inputs[i]->IsBit() == driver->IsBit() && !(driver->Typ == otMacroEingang && inputs[i]->Typ == otMacroAusgang)) {
                ends.push_back(inputs[i]);
                inputs.erase(inputs.begin() + i);
            } else {
                ++i;
            }
        if (ends.empty())
            continue;
        auto* first = static_cast<TOKnoten*>(Put(random, otKnoten, page));
        auto* corner = static_cast<TOKnoten*>(Put(random, otKnoten, page));
        NodeConnect(first, driver);
        NodeConnect(first, corner);
        for (TOAnschluss* end : ends)
            NodeConnect(corner, end);
    }
}

// A source label on page and a target of it on each of the other pages.
void LabelAcross(std::mt19937& random, int page, int pages)
{
    auto* source = static_cast<TOSPL*>(Put(random, otSPL, page));
    for (int p = 0; p < pages; ++p)
        if (p != page && Pick(random, 3) != 0) {
            auto* target = static_cast<TOSPL*>(Put(random, otSPL, p));
            target->SetRole(lrTarget);
            target->SetName(source->Name);
        }
}

void Logic(std::mt19937& random, int page)
{
    static const int types[] = {otGatter, otGatter, otRSFF, otZaehler, otGatter};
    for (int i = 0, n = 2 + Pick(random, 3); i < n; ++i)
        Put(random, types[Pick(random, 5)], page);
}

// Each macro output element no wire reaches gets one from a free output
// of its kind.
void DriveOpenMacroOutputs()
{
    std::vector<TOAnschluss*> pins = FreePins(MacroPage);
    for (TOAnschluss* end : pins) {
        if (end->Typ != otMacroAusgang || end->Connected)
            continue;
        auto driver = std::find_if(pins.begin(), pins.end(), [end](TOAnschluss* pin) {
            return pin->Typ == otOutput && !pin->Connected && pin->IsBit() == end->IsBit();
        });
        TOAnschluss* from = driver != pins.end() ? *driver : nullptr;
        if (!from && end->IsBit()) {
            auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, end->X - 200, end->Y));
            gate->Page = MacroPage;
            from = gate->Output;
        }
        if (!from)
            continue;
        auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, end->X - 20, end->Y));
        node->Page = MacroPage;
        NodeConnect(node, from);
        NodeConnect(node, end);
    }
}

// The same macro (inner plan from innerSeed) placed on page.
void PlaceMacro(uint32_t innerSeed, std::mt19937& random, int page, bool driveOutputs)
{
    auto* macro = static_cast<TOMacro*>(Put(random, otMacro, page));
    std::mt19937 inner(innerSeed);
    TMacroScope scope(*macro);
    for (int i = 0, n = 1 + Pick(inner, 2); i < n; ++i)
        Put(inner, otMacroEingang, MacroPage);
    Put(inner, otMacroAusgang, MacroPage);
    Logic(inner, MacroPage);
    if (Pick(inner, 2))
        LabelAcross(inner, MacroPage, 0);
    {
        auto* source = static_cast<TOSPL*>(Put(inner, otSPL, MacroPage));
        auto* target = static_cast<TOSPL*>(Put(inner, otSPL, MacroPage));
        target->SetRole(lrTarget);
        target->SetName(source->Name);
    }
    Wire(inner, MacroPage, 5);
    if (driveOutputs)
        DriveOpenMacroOutputs();
}

// Logic on three pages, labels across them, two macros each placed twice,
// drawn into the current project.
void DrawLabelMacroPlan(uint32_t seed, bool driveMacroOutputs = true)
{
    std::mt19937 random(seed);
    CurrentPage = 0;
    constexpr int pages = 3;
    for (int page = 0; page < pages; ++page)
        Logic(random, page);
    for (int i = 0, n = 2 + Pick(random, 3); i < n; ++i)
        LabelAcross(random, Pick(random, pages), pages);
    for (int m = 0; m < 2; ++m) {
        const uint32_t inner = seed * 7 + m;
        PlaceMacro(inner, random, Pick(random, pages), driveMacroOutputs);
        PlaceMacro(inner, random, Pick(random, pages), driveMacroOutputs);
    }
    RefreshLikeTheEditor();
    for (int page = 0; page < pages; ++page)
        Wire(random, page, 4 + Pick(random, 6));
    RefreshLikeTheEditor();
    int count = 0;
    NameFreePins(count);
    RefreshLikeTheEditor();
    CurrentPage = 0;
}


// Each macro pin whose name differs from its inner element's: the two
// sides of one net, which the source would declare and read as two.
std::string BorderNameMismatches()
{
    std::string found;
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (auto* macro = dynamic_cast<TOMacro*>(ObjList.at(i)))
            for (const auto* pins : {&macro->InPins, &macro->OutPins})
                for (const TOAnschluss* pin : *pins)
                    if (pin && pin->Visible && pin->Paired && pin->Name != pin->Paired->Name)
                        found += macro->Name + ": " + pin->Name + " outside, " + pin->Paired->Name + " inside\n";
    return found;
}

// Also without the project's last change, which a save sets to its own
// time: a build before the save and one after it may be a second apart.
std::string WithoutTimeLines(const std::string& source)
{
    std::istringstream in(source);
    std::string line, stable;
    while (std::getline(in, line))
        if (line.find("Time") == std::string::npos && line.find("Date") == std::string::npos &&
            line.find("; Last change") == std::string::npos)
            stable += line + "\n";
    return stable;
}

struct TBuilt {
    std::string Source; // without the time lines
    bool Hex = false;
};

class TSessionBuildTest : public TMainFormTest {
protected:
    std::string SavePlan(uint32_t seed, bool driveMacroOutputs = true)
    {
        ClearProject();
        SetNewProjectDefaults();
        DrawLabelMacroPlan(seed, driveMacroOutputs);
        // The build number stays, so that every build of it writes the same header.
        ProjectSettings.AutoIncrement = 0;
        const std::string file = folder.File("plan" + std::to_string(seed) + ".pic");
        WriteProjectFile(file);
        ClearProject();
        return file;
    }

    void Open(const std::string& file)
    {
        ProjectUnchanged = 1;
        WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, QString::fromStdString(file)); });
        ASSERT_EQ(ProjectFileName, file);
    }

    // Build (F10) on the open project.
    TBuilt Build()
    {
        const std::string stem = ExtractFileNameNoExt(ProjectFileName);
        std::filesystem::remove(stem + ".asm");
        std::filesystem::remove(stem + ".hex");
        sink->Messages.clear();
        form->Action("AcBuild")->trigger();
        TBuilt built;
        if (std::filesystem::exists(stem + ".asm"))
            built.Source = WithoutTimeLines(FileText(stem + ".asm"));
        built.Hex = std::filesystem::exists(stem + ".hex");
        return built;
    }

    void RunSimulationAWhile()
    {
        form->AcSimExecute();
        ASSERT_TRUE(SimRunning);
        QTest::qWait(80);
        form->AcSimExecute();
        ASSERT_FALSE(SimRunning);
    }

    std::string Messages() const
    {
        std::string text;
        for (const auto& m : sink->Messages)
            text += m.Heading + ": " + m.Text + "\n";
        return text;
    }
};

} // namespace

TEST_F(TSessionBuildTest, AProjectBuildsTheSameSourceAfterOtherProjectsASimulationRunAndAnUndo)
{
    std::vector<std::string> files;
    for (uint32_t seed = 1; seed <= 4; ++seed)
        files.push_back(SavePlan(seed));
    for (size_t a = 0; a < files.size(); ++a) {
        SCOPED_TRACE("seed " + std::to_string(a + 1));
        Open(files[a]);
        const TBuilt alone = Build();
        ASSERT_TRUE(alone.Hex) << Messages();
        Open(files[(a + 1) % files.size()]);
        Build();
        RunSimulationAWhile();
        Open(files[a]);
        EXPECT_EQ(Build().Source, alone.Source) << "after another project and its simulation";
        RunSimulationAWhile();
        EXPECT_EQ(Build().Source, alone.Source) << "after its own simulation";
        UndoSnapshot();
        AddGate(0, 3500, 3500);
        ProjectUnchanged = 0;
        form->AcRueckgaengigExecute();
        EXPECT_EQ(Build().Source, alone.Source) << "after an undo";
    }
}

TEST_F(TSessionBuildTest, APlanDrawnInANewProjectBuildsAsItsSavedFileDoes)
{
    Open(SavePlan(2));
    Build();
    ProjectUnchanged = 1;
    WithDialog([&] { form->AcNeuExecute(); }, [](QWidget* dialog) {
        auto* neu = qobject_cast<TDlgNeu*>(dialog);
        ASSERT_NE(neu, nullptr);
        neu->ProjectName()->setText("Drawn");
        static_cast<QDialog*>(neu)->accept();
    });
    ASSERT_FALSE(ProjectFileName.empty());
    ProjectSettings.AutoIncrement = 0;
    DrawLabelMacroPlan(3);
    const TBuilt drawn = Build();
    ASSERT_TRUE(drawn.Hex) << Messages();
    form->AcSaveExecute();
    const std::string saved = ProjectFileName;
    Open(SavePlan(1));
    Build();
    Open(saved);
    EXPECT_EQ(Build().Source, drawn.Source);
}

// Random plans of labels across pages and macros placed twice, built with
// F10: a net keeps one name across a macro's border, no net is read that
// was never declared, and where a macro's output is open inside the check
// names the macro before anything is assembled.
TEST_F(TSessionBuildTest, NetsThroughLabelsAndMacrosAreDeclaredOrTheCheckRefusesThePlan)
{
    int built = 0, refused = 0;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        Open(SavePlan(seed, seed % 2 == 0));
        EXPECT_EQ(BorderNameMismatches(), "") << "seed " << seed;
        const TBuilt result = Build();
        const bool open = Shown(590);
        EXPECT_TRUE(result.Hex != open && (open || !HasError(*sink, 76))) << "seed " << seed << "\n" << Messages() << DescribePlan();
        built += result.Hex;
        refused += open;
    }
    EXPECT_GT(built, 40);
    EXPECT_GT(refused, 0);
}
