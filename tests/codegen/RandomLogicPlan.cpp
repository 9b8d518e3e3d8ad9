/*
 * Draws random logic plans from a seed and builds them into the open project. DrawPlan gets each
 * block's type, page, raw settings, 24 input sources and 16 output inversions from one mt19937
 * stream, so a seed always gives the same TPlanSpec. It may also add one macro's blocks twice.
 * BuildPlan hands the spec to TPlanBuilder, which builds in three passes: first it creates and
 * configures every kept block, then it wires each input, then it names the outputs nobody reads.
 * Left marks which blocks are kept; both Build and Text skip the rest. Inputs that cannot be
 * reached from their drawn source fall back to the sequenced data inputs.
 */
#include "RandomLogicPlan.h"

#include "blocks/logic/OBV.h"
#include "blocks/logic/OCall.h"
#include "blocks/logic/OData.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OLimit.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OMux.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/ORSFF.h"
#include "blocks/logic/OSPL.h"
#include "blocks/logic/OSRegist.h"
#include "blocks/logic/OStrigg.h"
#include "blocks/logic/OTabelle.h"
#include "blocks/logic/OTimer.h"
#include "blocks/logic/OVRZaehl.h"
#include "blocks/logic/OVergl.h"
#include "blocks/logic/OZaehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"

#include <map>
#include <memory>
#include <sstream>

namespace {

// Inputs past the 24th reuse the drawn sources in a cycle, since Build indexes them with k %
// SourcesPerBlock.
constexpr int SourcesPerBlock = 24; // more than any block shows inputs
constexpr uint32_t TableLength = 256;

// Gates and pulse blocks are listed twice, so each is drawn with chance 2/16 and every other type
// with chance 1/16.
const uint8_t BlockTypes[] = {otGatter, otGatter, otRSFF,   otZaehler, otVRZaehl, otSRegist, otVergl, otMathe,
                              otMux,    otLimit,  otStrigg, otBV,      otCall,    otTimer,   otPuls,  otPuls};

// Call blocks need shape.Tables, and timers and pulse blocks need a positive pass time. DrawBlock
// draws again until the type is not excluded.
bool Excluded(uint8_t type, const TPlanShape& shape)
{
    return (type == otCall && !shape.Tables) || ((type == otTimer || type == otPuls) && shape.PassMs <= 0);
}

// The order of the random() calls fixes the stream, so reordering them changes every plan drawn
// from a seed. A pick of 0..5 gives a sequenced input, 6..7 a constant, 8..10 a label and 11..19 a
// block output. Block indexes range over all blocks, macro copies included.
TSourceSpec DrawSource(std::mt19937& random, int blocks)
{
    TSourceSpec source;
    const unsigned pick = random() % 20;
    source.Inverted = random() % 5 == 0;
    if (pick < 6) {
        source.Kind = TSourceSpec::Sequenced;
        source.Value = random() % 8;
    } else if (pick < 8) {
        source.Kind = TSourceSpec::Constant;
        const uint32_t constants[] = {0, 1, 3, 100, 200, 255, 1000, 70000};
        source.Value = constants[random() % 8];
    } else {
        source.Kind = pick < 11 ? TSourceSpec::Label : TSourceSpec::BlockOutput;
        // Block and Output are only indexes here. WireInput maps Output onto an output of matching
        // kind, and falls back to sequenced wiring when there is none.
        source.Block = static_cast<int>(random() % static_cast<unsigned>(blocks));
        source.Output = static_cast<int>(random() % 16);
    }
    return source;
}

TBlockSpec DrawBlock(std::mt19937& random, const TPlanShape& shape, int blocks)
{
    TBlockSpec block;
    do
        block.Type = BlockTypes[random() % std::size(BlockTypes)];
    while (Excluded(block.Type, shape));
    block.Page = static_cast<int>(random() % 3);
    // Settings keep raw 32-bit draws; Configure reduces each one by a modulus fitting the block
    // type.
    for (uint32_t& setting : block.Settings)
        setting = random();
    for (int i = 0; i < SourcesPerBlock; ++i)
        block.Inputs.push_back(DrawSource(random, blocks));
    for (int i = 0; i < 16; ++i)
        block.InvertedOutputs.push_back(random() % 6 == 0);
    return block;
}

// ---- building --------------------------------------------------------------

struct TBuilt {
    TOBauteil* Element = nullptr;
    std::vector<TOAnschluss*> Inputs;
    std::vector<TOAnschluss*> Outputs;
};

void Configure(TOBauteil& element, const TBlockSpec& spec, const TPlanShape& shape, size_t index)
{
    const uint32_t* s = spec.Settings;
    // A multiple of the pass time from 1 to 4. With PassMs 10 and a setting of 6, this gives 10 *
    // 3 = 30.
    const auto passes = [&](uint32_t setting) { return static_cast<uint16_t>(shape.PassMs * (1 + setting % 4)); };
    switch (spec.Type) {
    case otGatter: {
        auto& gate = static_cast<TOGatter&>(element);
        gate.Function = static_cast<uint8_t>(s[0] % 3);
        gate.InputCount = static_cast<uint8_t>(1 + s[1] % 4);
        break;
    }
    case otRSFF: static_cast<TORSFF&>(element).Priority = static_cast<uint8_t>(s[0] % 2); break;
    case otZaehler: static_cast<TOZaehler&>(element).OutputCount = static_cast<uint8_t>(1 + s[0] % 8); break;
    case otVRZaehl: {
        auto& counter = static_cast<TOVRZaehl&>(element);
        counter.CounterType = static_cast<uint8_t>(s[0] % 2);
        // The reset value is 0 in one case out of three; otherwise it stays below 65536 for
        // counter type 1 and below 256 for type 0.
        counter.ResetValue = static_cast<uint16_t>(s[1] % 3 == 0 ? 0 : s[2] % (counter.CounterType ? 65536 : 256));
        counter.OutputCount = static_cast<uint8_t>(s[3] % 9);
        break;
    }
    case otSRegist: {
        auto& shift = static_cast<TOSRegist&>(element);
        shift.OutputCount = static_cast<uint8_t>(1 + s[0] % 8);
        shift.ShiftRight = s[1] % 2 != 0;
        break;
    }
    case otVergl: {
        auto& compare = static_cast<TOVergl&>(element);
        compare.Relation = static_cast<uint8_t>(s[0] % TOVergl::RelationCount);
        compare.DataWidth = static_cast<uint8_t>(s[1] % 4);
        break;
    }
    case otMathe: {
        auto& arith = static_cast<TOMathe&>(element);
        arith.Function = static_cast<uint8_t>(s[0] % TOMathe::FunctionCount);
        arith.DataWidth = static_cast<uint8_t>(s[1] % 4);
        break;
    }
    case otMux: {
        auto& mux = static_cast<TOMux&>(element);
        mux.Function = static_cast<uint8_t>(s[0] % 2);
        mux.Count = static_cast<uint8_t>(2 + s[1] % 3);
        mux.DataWidth = static_cast<uint8_t>(s[2] % 4);
        break;
    }
    case otLimit: {
        auto& limit = static_cast<TOLimit&>(element);
        limit.DataWidth = static_cast<uint8_t>(s[0] % 4);
        // Both limits lie in 0..255 and are ordered so that the lower limit never exceeds the
        // upper one. They are stored as decimal text.
        const uint32_t a = s[1] % 256, b = s[2] % 256;
        limit.LowerLimit = std::to_string(std::min(a, b));
        limit.UpperLimit = std::to_string(std::max(a, b));
        break;
    }
    // With PassMs 10 and s[0] % 8 == 3, the half period is 10 / 2 * 4 = 20.
    case otTimer: static_cast<TOTimer&>(element).HalfPeriod = static_cast<uint16_t>(shape.PassMs / 2 * (1 + s[0] % 8)); break;
    case otPuls: {
        auto& puls = static_cast<TOPuls&>(element);
        // The length is half a pass short of a whole number of passes. With PassMs 10 and a
        // setting giving 30, the length is 25.
        puls.Length = static_cast<uint16_t>(passes(s[0]) - shape.PassMs / 2);
        puls.IsDelay = s[1] % 3 == 0;
        puls.DelayKind = static_cast<uint8_t>(s[2] % 2);
        puls.Retrigger = s[3] % 2 != 0;
        break;
    }
    case otStrigg: static_cast<TOStrigg&>(element).Resolution = static_cast<uint8_t>(s[0] % 4); break;
    case otBV: {
        auto& dispatcher = static_cast<TOBV&>(element);
        dispatcher.Function = static_cast<uint8_t>(s[0] % 2);
        dispatcher.Count = static_cast<uint8_t>(1 + s[1] % 8);
        break;
    }
    case otCall: {
        // The call reads the table of its own name, made beside it.
        auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, element.X, element.Y + 100));
        table->SetName("TB" + std::to_string(index));
        table->Length = TableLength;
        table->Is16Bit = static_cast<uint8_t>(s[1] % 2);
        // The entries come from their own generator seeded by s[2], so the table does not move the
        // plan's main random stream.
        std::mt19937 entries(s[2]);
        for (uint32_t i = 0; i < TableLength; ++i)
            table->Entries[i] = static_cast<uint16_t>(entries());
        // The call takes the table's name TB<index>. The index is the block's place in the spec,
        // so names stay distinct.
        element.Name = table->Name;
        break;
    }
    default: break;
    }
    // Layout runs after the counts and widths change and before CollectPins reads the visible
    // pins.
    element.Layout();
}

void CollectPins(TBuilt& built)
{
    // Only visible pins are collected. Pins of type otInput become inputs and all other visible
    // pins become outputs, in child order.
    for (TOBauteil* child = built.Element->FirstChild; child; child = child->NextSibling)
        if (auto* pin = dynamic_cast<TOAnschluss*>(child); pin && pin->Visible)
            (pin->Typ == otInput ? built.Inputs : built.Outputs).push_back(pin);
}

// The pin's n-th output of the same kind, cycling; nil when it has none.
TOAnschluss* OutputOfKind(const TBuilt& built, int n, uint8_t kind)
{
    std::vector<TOAnschluss*> fitting;
    for (TOAnschluss* pin : built.Outputs)
        if (pin->Kind == kind)
            fitting.push_back(pin);
    // The index cycles over the outputs of matching kind. With n = 5 and two such outputs, the
    // second one (index 1) is chosen.
    return fitting.empty() ? nullptr : fitting[static_cast<size_t>(n) % fitting.size()];
}

// Operands of the comparator and the arithmetic may be numbers.
bool TakesConstants(const TOAnschluss& input)
{
    return input.Owner && (input.Owner->Typ == otVergl || input.Owner->Typ == otMathe);
}

bool IsDivisor(const TOAnschluss& input)
{
    const auto* arith = dynamic_cast<const TOMathe*>(input.Owner);
    // True only for the B operand of an arithmetic block set to divide.
    return arith && arith->Function == mfDivide && arith->B == &input;
}

class TPlanBuilder {
public:
    // The builder holds references to spec and shape, so both must outlive it.
    TPlanBuilder(const TPlanSpec& spec, const TPlanShape& shape) : spec_(spec), shape_(shape) {}
    void Build();

private:
    // Spec macro numbers are 0 for the drawn macro and 1 for its copy. The TOMacro objects are
    // created lazily by Build.
    TOMacro* MacroOf(int block) const
    {
        const int m = spec_.Blocks[static_cast<size_t>(block)].Macro;
        return m < 0 ? nullptr : macros_.at(m);
    }
    void Connect(TOAnschluss* driver, TOBauteil* consumer);
    void WireInput(int block, TOAnschluss* input, const TSourceSpec& source);
    void WireSequenced(TOAnschluss* input, const TSourceSpec& source);
    // The level of driver inside its macro, carried out through a macro output.
    TOAnschluss* OutOfMacro(TOMacro* macro, TOAnschluss* driver);
    // The level of driver outside, carried into macro through a macro input.
    TOBauteil* IntoMacro(TOMacro* macro, TOAnschluss* driver);
    TOSPL* SourceLabel(TOAnschluss* driver, TOMacro* macro);
    static void WireTarget(const TOSPL& origin, TOAnschluss* input);
    void FillRam();

    const TPlanSpec& spec_;
    const TPlanShape& shape_;
    std::vector<TBuilt> built_;
    std::map<int, TOMacro*> macros_;
    // The last node added to each driver's net. Later consumers chain from this node instead of
    // the driver pin.
    std::map<TOAnschluss*, TOKnoten*> netTails_;
    // Cached pins per (macro, driver). OutOfMacro stores the outer paired pin, and IntoMacro
    // stores the inner macro input.
    std::map<std::pair<TOMacro*, TOAnschluss*>, TOBauteil*> macroPins_;
    // One source label per driver, whichever macro or page asks for it later.
    std::map<TOAnschluss*, TOSPL*> labels_;
    int nextName_ = 0;
};

void TPlanBuilder::Connect(TOAnschluss* driver, TOBauteil* consumer)
{
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 500, 500));
    auto tail = netTails_.find(driver);
    // A driver feeding three consumers becomes a chain: pin to node 1, node 1 to node 2, node 2 to
    // node 3.
    NodeConnect(node, tail == netTails_.end() ? static_cast<TOBauteil*>(driver) : tail->second);
    NodeConnect(node, consumer);
    // As drawing a wire does: the net takes the driver's name, so a byte
    // net is named as one.
    node->SetSignalName(driver->Name);
    netTails_[driver] = node;
}

TOAnschluss* TPlanBuilder::OutOfMacro(TOMacro* macro, TOAnschluss* driver)
{
    auto known = macroPins_.find({macro, driver});
    if (known != macroPins_.end())
        return static_cast<TOAnschluss*>(known->second);
    TOAnschluss* outer = nullptr;
    {
        // The output pin is made inside the macro and the driver is wired to it there. Its paired
        // pin outside is what the outer input connects to.
        TMacroScope scope(*macro);
        auto* pin = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 400, 400));
        // The early return also ends the macro scope, and nothing is cached for a failed pin.
        if (!pin)
            return nullptr;
        Connect(driver, pin);
        outer = pin->Paired;
    }
    macroPins_[{macro, driver}] = outer;
    return outer;
}

TOBauteil* TPlanBuilder::IntoMacro(TOMacro* macro, TOAnschluss* driver)
{
    auto known = macroPins_.find({macro, driver});
    if (known != macroPins_.end())
        return known->second;
    TOMacroPin* pin = nullptr;
    {
        // The scope closes before Connect, so the node that wires the outer driver to the pin's
        // outer side is created outside the macro.
        TMacroScope scope(*macro);
        pin = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 100, 400));
    }
    if (!pin)
        return nullptr;
    Connect(driver, pin->Paired);
    macroPins_[{macro, driver}] = pin;
    return pin;
}

TOSPL* TPlanBuilder::SourceLabel(TOAnschluss* driver, TOMacro* macro)
{
    auto known = labels_.find(driver);
    if (known != labels_.end())
        return known->second;
    // The label is created inside the macro when one is given, otherwise on the current page. The
    // scope lasts until the function returns.
    std::unique_ptr<TMacroScope> scope = macro ? std::make_unique<TMacroScope>(*macro) : nullptr;
    auto* label = static_cast<TOSPL*>(CreateObjectByType(otSPL, 300, 300));
    label->SetName("L" + std::to_string(nextName_++));
    Connect(driver, label->Pin);
    labels_[driver] = label;
    return label;
}

// A target label of origin's name on the current page, wired to input.
void TPlanBuilder::WireTarget(const TOSPL& origin, TOAnschluss* input)
{
    // The target is created on whatever page or macro scope the caller has set, and it is not
    // added to netTails_.
    auto* target = static_cast<TOSPL*>(CreateObjectByType(otSPL, 300, 300));
    target->SetRole(lrTarget);
    target->SetName(origin.Name);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 400, 300));
    NodeConnect(node, target->Pin);
    NodeConnect(node, input);
}

void TPlanBuilder::FillRam()
{
    // Room for the arithmetic's scratch bytes stays in one block.
    constexpr int Hole = 48;
    constexpr uint32_t FillerBytes = 8;
    // Each round tidies the project and allocates RAM again, so the check sees the fillers added
    // so far. Filling stops once the largest free block is under 48 bytes, or after 400 fillers of
    // 8 bytes each.
    for (int n = 0; n < 400; ++n) {
        TidyProject();
        AllocateRam();
        if (LargestFreeRamBlock() < Hole)
            return;
        auto* filler = static_cast<TOData*>(CreateObjectByType(otData, 900, 100));
        filler->DataType = dtUser;
        filler->ByteLength = FillerBytes;
        filler->SetName("FILL" + std::to_string(n));
    }
}

void TPlanBuilder::WireSequenced(TOAnschluss* input, const TSourceSpec& source)
{
    static const char* const bytes[] = {"", "D8", "D16", "D24", "D32"};
    // A bit input reads the IN bit given by the value modulo 8, whatever the source kind. For
    // example, constant 200 reads IN.0.
    if (input->IsBit()) {
        input->SetSignalName("IN." + std::to_string(source.Value % 8));
        input->Inverted = source.Inverted ? 1 : 0;
    } else if (source.Kind == TSourceSpec::Constant && TakesConstants(*input)) {
        // The value is cut to the input's width, counting at most four bytes. For example, 1000 on
        // a 1-byte input becomes 232, and 70000 on a 2-byte input becomes 4464.
        const uint64_t limit = uint64_t{1} << (8 * std::min<int>(input->ByteWidth(), 4));
        uint64_t value = source.Value % limit;
        // A constant divisor of 0 draws a hint from the build, which fails the
        // plan here; the data blocks still bring divisions by zero.
        if (value == 0 && IsDivisor(*input))
            value = 1;
        input->SetSignalName(std::to_string(value));
    } else if (input->Kind <= pk32) {
        // Byte inputs of kinds 1 to 4 read the data block D8, D16, D24 or D32 of matching width.
        input->SetSignalName(bytes[input->Kind]);
    }
}

void TPlanBuilder::WireInput(int block, TOAnschluss* input, const TSourceSpec& source)
{
    const bool fromBlock = source.Kind == TSourceSpec::BlockOutput || source.Kind == TSourceSpec::Label;
    // Constants and sequenced sources, and sources whose block was not kept, all take the
    // sequenced inputs.
    if (!fromBlock || !spec_.Left[static_cast<size_t>(source.Block)]) {
        WireSequenced(input, source);
        return;
    }
    TOAnschluss* driver = OutputOfKind(built_[static_cast<size_t>(source.Block)], source.Output, input->Kind);
    if (!driver) {
        WireSequenced(input, source);
        return;
    }
    TOMacro* inside = MacroOf(block);
    TOMacro* from = MacroOf(source.Block);
    // Inversion is set here, before any wiring, so it also holds on the paths below that fall back
    // to WireSequenced.
    if (input->IsBit())
        input->Inverted = source.Inverted ? 1 : 0;
    if (inside == from) {
        // Within one level, labels are used only for bit inputs outside any macro. Every other
        // pair is wired directly, inside the shared macro when there is one.
        if (source.Kind == TSourceSpec::Label && input->IsBit() && !inside) {
            TOSPL* origin = SourceLabel(driver, nullptr);
            CurrentPage = spec_.Blocks[static_cast<size_t>(block)].Page;
            WireTarget(*origin, input);
            return;
        }
        std::unique_ptr<TMacroScope> scope = inside ? std::make_unique<TMacroScope>(*inside) : nullptr;
        Connect(driver, input);
        return;
    }
    // Across a macro border only bit levels travel: by labels, out of a
    // macro, into one or from one into another, else through macro pins.
    if (!input->IsBit()) {
        WireSequenced(input, source);
        return;
    }
    // The source label sits at the driver's level (inside its macro, or at the top). The target
    // sits at the input's level.
    if (source.Kind == TSourceSpec::Label) {
        const TOSPL& origin = *SourceLabel(driver, from);
        std::unique_ptr<TMacroScope> scope = inside ? std::make_unique<TMacroScope>(*inside) : nullptr;
        WireTarget(origin, input);
        return;
    }
    // Blocks in two different macros cannot be wired directly, so the input falls back.
    if (inside && from) {
        WireSequenced(input, source);
        return;
    }
    if (from) {
        TOAnschluss* outer = OutOfMacro(from, driver);
        if (outer)
            Connect(outer, input);
        else
            WireSequenced(input, source);
        return;
    }
    // Reached only when the driver is outside and the input is inside a macro. The inner macro
    // input feeds its own chain of nodes, kept in netTails_ under that pin.
    TOBauteil* inner = IntoMacro(inside, driver);
    if (!inner) {
        WireSequenced(input, source);
        return;
    }
    TMacroScope scope(*inside);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 400));
    auto* pin = static_cast<TOAnschluss*>(inner);
    NodeConnect(node, netTails_.count(pin) ? static_cast<TOBauteil*>(netTails_[pin]) : pin);
    NodeConnect(node, input);
    netTails_[pin] = node;
}

void TPlanBuilder::Build()
{
    // The sequenced data blocks first: D8, D16, D24, D32.
    for (size_t k = 1; k < PlanInputs().size(); ++k) {
        CurrentPage = 0;
        auto* data = static_cast<TOData*>(CreateObjectByType(otData, 100, 100 * static_cast<int>(k)));
        data->DataType = static_cast<uint8_t>(k - 1);
        data->ByteLength = static_cast<uint32_t>(k);
        data->Output->Kind = static_cast<uint8_t>(k);
        data->SetName(PlanInputs()[k].Name);
    }
    // Filler data is placed after the data blocks and before any logic block.
    if (shape_.Wide)
        FillRam();
    built_.resize(spec_.Blocks.size());
    for (size_t b = 0; b < spec_.Blocks.size(); ++b) {
        const TBlockSpec& spec = spec_.Blocks[b];
        if (!spec_.Left[b])
            continue;
        std::unique_ptr<TMacroScope> scope;
        if (spec.Macro >= 0) {
            TOMacro*& macro = macros_[spec.Macro];
            // A macro is created on the page of the first kept block that belongs to it.
            if (!macro) {
                CurrentPage = spec.Page;
                macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 700, 700));
            }
            scope = std::make_unique<TMacroScope>(*macro);
        } else {
            CurrentPage = spec.Page;
        }
        TBuilt& built = built_[b];
        built.Element = CreateObjectByType(spec.Type, 200, 200);
        Configure(*built.Element, spec, shape_, b);
        CollectPins(built);
        for (size_t k = 0; k < built.Outputs.size() && k < spec.InvertedOutputs.size(); ++k)
            if (built.Outputs[k]->InversionAllowed && built.Outputs[k]->Changeable)
                built.Outputs[k]->Inverted = spec.InvertedOutputs[k] ? 1 : 0;
    }
    // Wiring waits until every block exists, so a source can lie later in the spec than its
    // consumer.
    for (size_t b = 0; b < spec_.Blocks.size(); ++b) {
        if (!spec_.Left[b])
            continue;
        for (size_t k = 0; k < built_[b].Inputs.size(); ++k) {
            CurrentPage = spec_.Blocks[b].Page;
            WireInput(static_cast<int>(b), built_[b].Inputs[k], spec_.Blocks[b].Inputs[k % SourcesPerBlock]);
        }
    }
    // Outputs nobody reads get a RAM byte of their own, so they are compared too.
    int unread = 0;
    for (size_t b = 0; b < spec_.Blocks.size(); ++b) {
        if (!spec_.Left[b])
            continue;
        std::unique_ptr<TMacroScope> scope = MacroOf(static_cast<int>(b))
                                                 ? std::make_unique<TMacroScope>(*MacroOf(static_cast<int>(b)))
                                                 : nullptr;
        for (TOAnschluss* out : built_[b].Outputs)
            if (!out->Connected && out->Changeable) {
                // One counter serves both kinds of name. For example, n = 10 becomes Q1.2 on a bit
                // output and V10 on any other.
                const int n = unread++;
                out->SetSignalName(out->IsBit() ? "Q" + std::to_string(n / 8) + "." + std::to_string(n % 8)
                                                : "V" + std::to_string(n));
            }
    }
    CurrentPage = 0;
    TidyProject();
}

} // namespace

const std::vector<TPlanInput>& PlanInputs()
{
    // The byte count of each sequenced input, in the order Build gives the data blocks their
    // kinds.
    static const std::vector<TPlanInput> inputs = {{"IN", 1}, {"D8", 1}, {"D16", 2}, {"D24", 3}, {"D32", 4}};
    return inputs;
}

TPlanSpec DrawPlan(unsigned seed, const TPlanShape& shape)
{
    std::mt19937 random(seed);
    TPlanSpec spec;
    spec.Seed = seed;
    const int MacroBlocks = shape.MacroBlocks;
    // random() is called only when MacroBlocks > 0, so the macro draw moves the stream only for
    // shapes that have macro blocks.
    const int macroCopies = MacroBlocks > 0 && random() % 3 == 0 ? 2 : 0;
    // The total counts the macro blocks twice, so top-level sources can also point into either
    // copy.
    const int total = shape.Blocks + macroCopies * MacroBlocks;
    for (int b = 0; b < shape.Blocks; ++b)
        spec.Blocks.push_back(DrawBlock(random, shape, total));
    // A macro drawn once and placed twice: the copy's inputs point at the
    // copy's own blocks where the original's point inside.
    if (macroCopies) {
        const int first = shape.Blocks;
        for (int b = 0; b < MacroBlocks; ++b) {
            TBlockSpec block = DrawBlock(random, shape, total);
            block.Macro = 0;
            for (TSourceSpec& source : block.Inputs)
                if (source.Block >= first)
                    source.Block = first + (source.Block - first) % MacroBlocks;
            spec.Blocks.push_back(block);
        }
        for (int b = 0; b < MacroBlocks; ++b) {
            TBlockSpec copy = spec.Blocks[static_cast<size_t>(first + b)];
            copy.Macro = 1;
            for (TSourceSpec& source : copy.Inputs)
                if (source.Block >= first)
                    source.Block += MacroBlocks;
            spec.Blocks.push_back(copy);
        }
    }
    spec.Left.assign(spec.Blocks.size(), true);
    return spec;
}

void BuildPlan(const TPlanSpec& spec, const TPlanShape& shape) { TPlanBuilder(spec, shape).Build(); }

std::string TPlanSpec::Text() const
{
    std::ostringstream text;
    text << "seed " << Seed << "\n";
    for (size_t b = 0; b < Blocks.size(); ++b) {
        if (!Left[b])
            continue;
        const TBlockSpec& block = Blocks[b];
        text << "  #" << b << " type " << int(block.Type) << " page " << block.Page;
        if (block.Macro >= 0)
            text << " in macro " << block.Macro;
        text << " settings";
        // Settings are shown modulo 1000 and only the first six inputs are listed, so the text
        // summarises the plan rather than reproducing it.
        for (uint32_t s : block.Settings)
            text << " " << s % 1000;
        text << " inputs";
        for (size_t k = 0; k < 6; ++k) {
            const TSourceSpec& s = block.Inputs[k];
            static const char* const kinds[] = {"in", "const", "block", "label"};
            text << " " << kinds[s.Kind];
            // Sources of kind BlockOutput and above show block/output; the other kinds show their
            // value.
            if (s.Kind >= TSourceSpec::BlockOutput)
                text << "#" << s.Block << "/" << s.Output;
            else
                text << ":" << s.Value;
            if (s.Inverted)
                text << "~";
        }
        text << "\n";
    }
    return text.str();
}
