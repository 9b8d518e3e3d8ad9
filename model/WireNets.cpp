#include "model/WireNets.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/WireNames.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeinfo>

namespace {

// Names that clearing or assigning an automatic name may tell the followers
// of renames: "", ".", "S3", "S3.5" and the further bytes' "_1" forms of them.
bool NamingMayTell(const std::string& name)
{
    if (name.empty() || name[0] == '.' || name[0] == '_')
        return true;
    return name[0] == 'S' && name.size() > 1 && name[1] >= '0' && name[1] <= '9';
}

// The nets the naming gives a name: unnamed ones and automatically named ones.
bool TakesPart(const std::string& name) { return name.empty() || name == "." || IsAutoWireName(name); }

// The nodes of nets of more than one node met so far: a table of open
// addressing, so that marking a node costs no allocation of its own.
class TNodeSet {
public:
    bool Contains(const TOKnoten* node) const
    {
        if (slots_.empty())
            return false;
        for (size_t i = Home(node);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == node)
                return true;
            if (!slots_[i])
                return false;
        }
    }

    // False when the node was in already.
    bool Insert(const TOKnoten* node)
    {
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        for (size_t i = Home(node);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == node)
                return false;
            if (!slots_[i]) {
                slots_[i] = node;
                ++count_;
                return true;
            }
        }
    }

private:
    size_t Home(const TOKnoten* node) const
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ULL)
            & (slots_.size() - 1);
    }

    void Grow()
    {
        std::vector<const TOKnoten*> old(std::max<size_t>(64, 2 * slots_.size()), nullptr);
        old.swap(slots_);
        count_ = 0;
        for (const TOKnoten* node : old)
            if (node)
                Insert(node);
    }

    std::vector<const TOKnoten*> slots_; // a power of two of them, at most half used
    size_t count_ = 0;
};

struct TNet {
    TOKnoten* First; // in list order
    bool Bit;
    std::string Name; // the name it ends with
};

// The nets of one list the naming touches, in the order of their first nodes.
class TListNets {
public:
    // False where a net's renaming might not stay within the net as found.
    bool Collect()
    {
        if (ObjList.SomeListenerFollows(NamingMayTell))
            return false;
        size_t takingPart = 0, reached = 0;
        for (size_t i = 0; i < ObjList.size(); ++i) {
            if (ObjList.TypeAt(i) != otKnoten)
                continue;
            auto* node = static_cast<TOKnoten*>(ObjList.at(i));
            if (!TakesPart(node->Name))
                continue;
            ++takingPart;
            if (LinksNode(*node) && seen_.Contains(node))
                continue;
            TNet net{node, IsBitName(node->Name), {}};
            size_t nodes = 0;
            if (!Walk(net, nodes))
                return false;
            reached += nodes;
            nets_.push_back(std::move(net));
        }
        // A link into another list would rename nodes this count misses.
        return reached == takingPart;
    }

    // The names clearing and assigning give, going on from the numbers of the lists before.
    void Plan(bool assign, uint16_t& byteNumber, uint8_t& bitNumber)
    {
        for (TNet& net : nets_)
            net.Name = net.Bit ? "." : "";
        if (!assign)
            return;
        StartBitsOnFreshByte(byteNumber, bitNumber);
        for (TNet& net : nets_)
            if (!net.Bit)
                net.Name = NextByteWireName(byteNumber);
        for (TNet& net : nets_)
            if (net.Bit)
                net.Name = NextBitWireName(byteNumber, bitNumber);
    }

    void Apply() const
    {
        for (const TNet& net : nets_)
            if (net.First->Name != net.Name)
                net.First->SetSignalName(net.Name);
    }

private:
    static bool LinksNode(const TOKnoten& node)
    {
        for (int i = 0; i < node.LinkCount; ++i)
            if (node.Links[i] && typeid(*node.Links[i]) == typeid(TOKnoten))
                return true;
        return false;
    }

    // Through the net from its first node: every part carries the net's name,
    // links go both ways, and every pin takes the name plainly (changeable, of
    // the net's kind, not paired with a pin of another list).
    bool Walk(const TNet& net, size_t& nodes)
    {
        std::vector<TOKnoten*> todo{net.First};
        bool marked = false;
        while (!todo.empty()) {
            TOKnoten* node = todo.back();
            todo.pop_back();
            ++nodes;
            for (int i = 0; i < node->LinkCount; ++i) {
                TOBauteil* link = node->Links[i];
                if (!link || link->Name != net.First->Name)
                    return false;
                if (typeid(*link) == typeid(TOKnoten)) {
                    auto* other = static_cast<TOKnoten*>(link);
                    if (!other->HasLink(node))
                        return false;
                    if (!marked) {
                        marked = true;
                        seen_.Insert(net.First);
                    }
                    if (seen_.Insert(other))
                        todo.push_back(other);
                } else if (typeid(*link) == typeid(TOAnschluss)) {
                    auto* pin = static_cast<TOAnschluss*>(link);
                    if (pin->Connected != node || pin->Paired || !pin->Changeable || pin->IsBit() != net.Bit)
                        return false;
                } else {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<TNet> nets_;
    TNodeSet seen_;
};

} // namespace

bool RenameMovedAutoWires(const std::vector<TOMacro*>& macros, bool assignNames)
{
    std::vector<TListNets> lists(macros.size() + 1);
    for (size_t i = 0; i < macros.size(); ++i) {
        TMacroScope scope(*macros[i]);
        if (!lists[i].Collect())
            return false;
    }
    if (!lists.back().Collect())
        return false;

    uint16_t byteNumber = 0;
    uint8_t bitNumber = 0;
    for (TListNets& list : lists)
        list.Plan(assignNames, byteNumber, bitNumber);

    for (size_t i = 0; i < macros.size(); ++i) {
        TMacroScope scope(*macros[i]);
        lists[i].Apply();
    }
    lists.back().Apply();
    return true;
}
