#include "codegen/CallVectors.h"

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "model/PicDevice.h"

#include <algorithm>
#include <vector>

namespace {

// The routines called through a vector, in the order they first needed one;
// vector i is labelled "SYSCALL_" + i.
std::vector<std::string> VectoredLabels;

std::string VectorLabel(size_t index) { return "SYSCALL_" + std::to_string(index); }

} // namespace

std::string CallVectorFor(const std::string& label, int32_t target)
{
    if (!Core12Bit)
        return "";
    const auto known = std::find(VectoredLabels.begin(), VectoredLabels.end(), label);
    if (known != VectoredLabels.end())
        return VectorLabel(static_cast<size_t>(known - VectoredLabels.begin()));
    // A label not yet recorded has no address to judge by.
    if (!GenLabelRecorded(label) || !BeyondBaselineCallReach(target))
        return "";
    VectoredLabels.push_back(label);
    LabelsMoved = 1;
    PlacementMoved = true;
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

void ClearCallVectors() { VectoredLabels.clear(); }
