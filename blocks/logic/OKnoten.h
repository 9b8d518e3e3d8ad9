#pragma once
// The node: a corner or junction of a wire. Wires are no elements of their
// own; a connection is the chain pin - node - ... - node - pin, and each
// straight piece of it is drawn from a node to one of its links. The node's
// name is the name of its net.

#include "model/Canvas.h"
#include "model/OBauteil.h"

#include <array>
#include <cstdint>

class TOKnoten : public TOBauteil {
public:
    static constexpr int MaxLinks = 4;

    // (x, y) is the grid point the node's centre lies on.
    TOKnoten(int x, int y);

    void Done() override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void Place(TCanvas& canvas, int x, int y) override;
    void SetSignalName(const std::string& name) override;
    void Unlink(TOBauteil* element) override;
    void GenMain() override;
    void SetValue(uint8_t value) override;

    bool HasLink(const TOBauteil* element) const;

    // Used slots are packed at the front: Links[i] is set for i < LinkCount.
    int32_t LinkCount = 0;
    std::array<TOBauteil*, MaxLinks> Links{};

private:
    void CentreBetweenPins();
    void DrawSegment(TCanvas& c, const TOBauteil& link, TColor netColor, int x, int y);
    void DrawArrow(TCanvas& c, int endX, int endY, TColor color);
};

// The element as a node, or nil. Only nodes carry the node's type byte:
// reading it is cheaper than a dynamic cast, at every link of a big plan.
inline TOKnoten* AsNode(TOBauteil* element)
{
    return element && element->Typ == otKnoten ? static_cast<TOKnoten*>(element) : nullptr;
}
inline const TOKnoten* AsNode(const TOBauteil* element)
{
    return element && element->Typ == otKnoten ? static_cast<const TOKnoten*>(element) : nullptr;
}

// A wire may start or end on the node only while this holds.
bool NodeHasFreeSlot(const TOKnoten* node);

// Links b to node a: a pin gets a as its connected element, two nodes hold
// each other. Nothing is linked when a slot is missing on either side, when b
// is already linked to a, or when b is neither a node nor a pin that is open
// (or already connected to a).
void NodeConnect(TOKnoten* a, TOBauteil* b);

// Pin types whose wire ends at a node: block pins and macro pins.
bool IsWirePin(const TOBauteil* element);
