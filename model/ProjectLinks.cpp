// The node-link table behind the element records: which elements each node's
// link slots hold, as pairs of running numbers.

#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <utility>
#include <vector>

void PrjWriteNodeLinks(TPrjWriter& out)
{
    for (const auto& element : ObjList) {
        const TOKnoten* node = AsNode(element.get());
        if (!node)
            continue;
        for (int i = 0; i < node->LinkCount; ++i) {
            out.WriteLongInt(node->Number);
            out.WriteLongInt(node->Links[i]->CurrentNumber());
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
// number winning, as FindObjectByNumber finds them. A plan holds tens of
// thousands of pins: a table by number where the numbers lie close, as
// renumbering leaves them, else a sorted one; no allocation per entry.
class TNumberIndex {
public:
    TNumberIndex()
    {
        size_t objects = 0;
        for (const auto& element : ObjList)
            objects += 1 + element->Descendants;
        entries_.reserve(objects);
        for (const auto& element : ObjList)
            Add(element.get());
        uint32_t top = 0;
        for (const TEntry& entry : entries_)
            top = std::max(top, entry.first);
        if (top <= 4 * entries_.size() + 1024) {
            byNumber_.assign(static_cast<size_t>(top) + 1, nullptr);
            for (const auto& [number, element] : entries_)
                if (!byNumber_[number])
                    byNumber_[number] = element;
            entries_.clear();
            return;
        }
        // Stable: among equal numbers the first in walk order stays first.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
    }
    TOBauteil* Find(uint32_t number) const
    {
        if (!byNumber_.empty())
            return number < byNumber_.size() ? byNumber_[number] : nullptr;
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                         [](const TEntry& entry, uint32_t n) { return entry.first < n; });
        return it == entries_.end() || it->first != number ? nullptr : it->second;
    }

private:
    using TEntry = std::pair<uint32_t, TOBauteil*>;
    void Add(TOBauteil* element)
    {
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
            Add(child);
        entries_.emplace_back(element->CurrentNumber(), element);
    }
    std::vector<TEntry> entries_; // sorted by number unless byNumber_ holds them
    std::vector<TOBauteil*> byNumber_;
};

// Links one pair when it is sound: a node first, then a node or a pin, both
// present. Every link between two nodes stands in the table twice, once
// from each side, and the second pair finds it made already (also at a
// node with all four slots in use). Result: the two are linked.
bool LinkPair(const TNumberIndex& index, uint32_t a, uint32_t b)
{
    TOKnoten* node = AsNode(index.Find(a));
    TOBauteil* other = index.Find(b);
    if (!node || !other || other == node || (!AsNode(other) && !IsLinkablePin(other)))
        return false;
    NodeConnect(node, other);
    return node->HasLink(other);
}

// Linking fills a node's slots in the order the pairs come, and a pair of
// an earlier node takes a slot of a later one before that node's own pairs
// are read. Each node wrote its slots in order, as a run of its own pairs:
// they are put back in that order, so that a plan read and written again
// gives the same table.
void PutSlotsInTableOrder(const TNumberIndex& index, const std::vector<std::pair<uint32_t, uint32_t>>& pairs)
{
    TOKnoten* node = nullptr;
    int slot = 0;
    for (const auto& [a, b] : pairs) {
        TOKnoten* owner = AsNode(index.Find(a));
        if (owner != node) {
            node = owner;
            slot = 0;
        }
        if (!node)
            continue;
        const TOBauteil* linked = index.Find(b);
        for (int i = slot; i < node->LinkCount; ++i)
            if (node->Links[i] == linked) {
                std::swap(node->Links[slot++], node->Links[i]);
                break;
            }
    }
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
    PutSlotsInTableOrder(index, pairs);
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
