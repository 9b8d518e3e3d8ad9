// Any bytes as an external-object file: the reader refuses or gives lists
// and variables within their bounds, and a block that takes what was read
// writes a record that reads back into the same content and the same bytes.
#include "FuzzCheck.h"
#include "blocks/periph/OExtObj.h"
#include "model/Cp1252.h"
#include "model/RecordStream.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckBounds(const TExtObjContent& content)
{
    for (const auto* list : {&content.Info, &content.Interrupt, &content.Init, &content.Subroutines, &content.Main}) {
        Check(list->size() <= ExtObjMaxLines);
        for (const std::string& line : *list)
            Check(Utf8Length(line) <= ExtObjLineLimit); // one character per file byte, call lines cut too
    }
    Check(content.Vars.size() <= ExtObjMaxVars);
    for (const TExtVar& var : content.Vars) {
        Check(!var.Name.empty() && Utf8Length(var.Name) <= 64);
        Check(var.Kind >= evConstant && var.Kind <= evAbsolute);
        if (var.Kind != evConstant)
            Check(var.SizeOrValue >= ExtSizeUnknown && var.SizeOrValue <= ExtObjMaxAddress);
    }
}

std::vector<uint8_t> RecordOf(TOExtObj& block)
{
    TPrjWriter out;
    block.Save(out);
    return out.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TExtObjContent content;
    std::string fault;
    if (!ParseExtObjText(std::string_view(reinterpret_cast<const char*>(data), size), content, fault)) {
        Check(!fault.empty());
        Check(content == TExtObjContent{});
        return 0;
    }
    CheckBounds(content);
    TOExtObj block(0, 0);
    block.ObjectName = "FUZZ";
    block.TakeContent(content);
    const std::vector<uint8_t> saved = RecordOf(block);
    TOExtObj back(0, 0);
    TPrjReader in(saved);
    try {
        back.Load(in);
    } catch (const PrjIOError&) {
        std::abort();
    }
    Check(in.Remaining() == 0);
    Check(back.Content == block.Content);
    Check(RecordOf(back) == saved);
    return 0;
}
