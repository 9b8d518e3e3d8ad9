// Any bytes as a user text: the character-code expansion, number reading,
// field splitting and tab expansion never crash or read out of bounds.
#include "model/Utils.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool literal : {false, true}) {
        std::string result;
        int length = -1;
        ExpandCharCodes(text, length, literal, result);
        if (length < 0 || static_cast<size_t>(length) > result.size())
            std::abort();
    }
    int64_t value = 0;
    IsNumber(text, value);
    StrToIntDef(text, 0);
    BinStrToInt(text);
    std::string field;
    bool last = false;
    for (int index = 0; !last; ++index)
        ExtractField(text, ';', index, field, last);
    ExpandTabs(text, static_cast<int>(size % 9));
    LeftStr(text, static_cast<int>(size % 7));
    MidStr(text, static_cast<int>(size % 5), 3);
    RightStr(text, 2);
    InsertThousandsSep(text, ',');
    ExtractFileNameNoExt(text);
    return 0;
}
