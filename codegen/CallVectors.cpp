#include "codegen/CallVectors.h"

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/RoutineExits.h"
#include "model/PicDevice.h"

#include <algorithm>
#include <bit>
#include <map>
#include <vector>

namespace {

// The routines called through a vector, in the order they first needed one;
// vector i is labelled "SYSCALL_" + i.
std::vector<std::string> VectoredLabels;

std::string VectorLabel(size_t index) { return "SYSCALL_" + std::to_string(index); }

// Of this pass: the calls made without a vector, by label, with the
// address their label had; and the words the vectors added in this pass
// will put in front of the code of page 0 from the next pass on.
std::map<std::string, int32_t> DirectCalls;
int32_t AddedVectorWords = 0;

// The vector's GOTO and the page bits it sets from page 0.
int32_t VectorWords(int32_t target) { return 1 + std::popcount(static_cast<uint32_t>(GenPageOf(target))); }

bool Vectored(const std::string& label)
{
    return std::find(VectoredLabels.begin(), VectoredLabels.end(), label) != VectoredLabels.end();
}

void AddVector(const std::string& label, int32_t target)
{
    VectoredLabels.push_back(label);
    // Until its own pass tells, the vector returns as its routine does.
    InheritReturnPages(VectorLabel(VectoredLabels.size() - 1), label);
    AddedVectorWords += VectorWords(target);
    LabelsMoved = 1;
    PlacementMoved = true;
}

} // namespace

std::string CallVectorFor(const std::string& label, int32_t target)
{
    if (!Core12Bit)
        return "";
    const auto known = std::find(VectoredLabels.begin(), VectoredLabels.end(), label);
    if (known != VectoredLabels.end())
        return VectorLabel(static_cast<size_t>(known - VectoredLabels.begin()));
    // A label not yet recorded has no address to judge by.
    if (!GenLabelRecorded(label))
        return "";
    if (!BeyondBaselineCallReach(target)) {
        DirectCalls[label] = target;
        return "";
    }
    AddVector(label, target);
    return VectorLabel(VectoredLabels.size() - 1);
}

void WriteCallVectors()
{
    if (VectoredLabels.empty())
        return;
    GenEmptyLine();
    GenComment("calls into the second half of a page");
    for (size_t i = 0; i < VectoredLabels.size(); ++i) {
        GenLabel(VectorLabel(i));
        // Entered only by a CALL, with this page selected.
        GenForgetBank();
        GenUpdatePage(ProgramCounter);
        GenGoto(VectoredLabels[i]);
    }
    GenEmptyLine();
}

void StartCallVectorPass()
{
    DirectCalls.clear();
    AddedVectorWords = 0;
}

void SettleCallVectors()
{
    // The new vectors push the routines of page 0 on by their words: those
    // they push past the first half get their vectors now too, instead of
    // one more each pass.
    for (bool added = AddedVectorWords > 0; added;) {
        added = false;
        for (const auto& [label, target] : DirectCalls)
            if (GenPageOf(target) == 0 && !Vectored(label) && BeyondBaselineCallReach(target + AddedVectorWords)) {
                AddVector(label, target);
                added = true;
            }
    }
}

void ClearCallVectors()
{
    VectoredLabels.clear();
    StartCallVectorPass();
}
