// The node-link table behind the element records: which elements each node's
// link slots hold, as pairs of running numbers.

#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <unordered_map>
#include <utility>
#include <vector>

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

// Elements by running number, children before their block, the first of a
// number winning, as FindObjectByNumber finds them.
class TNumberIndex {
public:
    TNumberIndex()
    {
        for (const auto& element : ObjList)
            Add(element.get());
    }
    TOBauteil* Find(uint32_t number) const
    {
        auto it = byNumber_.find(number);
        return it == byNumber_.end() ? nullptr : it->second;
    }

private:
    void Add(TOBauteil* element)
    {
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
            Add(child);
        byNumber_.emplace(element->Number, element);
    }
    std::unordered_map<uint32_t, TOBauteil*> byNumber_;
};

// Links one pair when it is sound: a node first, then a node or a pin, both
// present and with a free slot. Result: linked.
bool LinkPair(const TNumberIndex& index, uint32_t a, uint32_t b)
{
    auto* node = dynamic_cast<TOKnoten*>(index.Find(a));
    TOBauteil* other = index.Find(b);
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

// The whole table is read before the first pair is linked, so a table that
// breaks off links nothing: a refused paste leaves no wire behind.
template <typename ReadNumber>
bool ReadLinks(ReadNumber read)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t a = read(); a != 0; a = read())
        pairs.emplace_back(a, read());
    const TNumberIndex index;
    bool sound = true;
    for (const auto& [a, b] : pairs)
        if (!LinkPair(index, a, b))
            sound = false;
    return sound;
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
