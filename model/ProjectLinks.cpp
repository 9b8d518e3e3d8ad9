// The node-link table behind the element records: which elements each node's
// link slots hold, as pairs of running numbers.

#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

void PrjWriteNodeLinks(TPrjWriter& out)
{
    for (const auto& element : ObjList) {
        const auto* node = dynamic_cast<const TOKnoten*>(element.get());
        if (!node)
            continue;
        for (int i = 0; i < node->LinkCount; ++i) {
            out.WriteLongInt(node->Number);
            out.WriteLongInt(node->Links[i]->Number);
        }
    }
    out.WriteLongInt(0);
}

namespace {

bool IsLinkablePin(const TOBauteil* element)
{
    return dynamic_cast<const TOAnschluss*>(element) || element->Typ == otMacroEingang
        || element->Typ == otMacroAusgang;
}

// Links one pair when it is sound: a node first, then a node or a pin, both
// present and with a free slot. Result: linked.
bool LinkPair(uint32_t a, uint32_t b)
{
    auto* node = dynamic_cast<TOKnoten*>(FindObjectByNumber(a));
    TOBauteil* other = FindObjectByNumber(b);
    if (!node || !other || other == node || !NodeHasFreeSlot(node))
        return false;
    auto* otherNode = dynamic_cast<TOKnoten*>(other);
    if (!otherNode && !IsLinkablePin(other))
        return false;
    if (otherNode && !NodeHasFreeSlot(otherNode))
        return false;
    NodeConnect(node, other);
    return true;
}

template <typename ReadNumber>
bool ReadLinks(ReadNumber read)
{
    bool sound = true;
    for (;;) {
        const uint32_t a = read();
        if (a == 0)
            return sound;
        const uint32_t b = read();
        if (!LinkPair(a, b))
            sound = false;
    }
}

} // namespace

bool PrjReadNodeLinks(TPrjReader& in)
{
    return ReadLinks([&in] { return in.ReadLongInt(); });
}

bool PrjReadNodeLinksOld(TPrjReader& in)
{
    return ReadLinks([&in]() -> uint32_t { return in.ReadWord(); });
}
