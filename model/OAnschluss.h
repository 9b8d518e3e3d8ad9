#pragma once
// The pin: where a connection meets a block. Its name is the signal name of
// the connection; it knows the one element it is wired to and carries the
// simulated level along the wire.

#include "model/OBauteil.h"
#include "model/WireNames.h"

#include <string_view>

// pkBlock: a data block's user-defined run of bytes.
enum TPinKind : uint8_t { pkBit = 0, pk8 = 1, pk16 = 2, pk24 = 3, pk32 = 4, pkBlock = 5 };
enum TPinSide : uint8_t { psLeft = 0, psRight = 1 };

class TOAnschluss : public TOBauteil {
public:
    // (x, y) is the middle of the pin's 20 by 11 rectangle, relative to the owner.
    TOAnschluss(TOBauteil* owner, int x, int y, uint8_t kind, uint8_t side, uint8_t type,
                std::string_view description);

    void Done() override;
    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Renumber(uint32_t& counter) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void SetSignalName(const std::string& name) override;
    void Unlink(TOBauteil* element) override;
    void AllocateVars() override;
    void SetValue(uint8_t value) override;
    uint8_t GetValue() override;

    bool IsBit() const { return Kind == pkBit; }
    // Bytes the pin's signal takes: 1 for bit and 8-bit pins, up to 4.
    int ByteWidth() const { return Kind == pkBit ? 1 : Kind; }
    // The name of an unconnected pin: "." for bit pins, empty for byte pins.
    // A pointer to a literal: assigning it to a name builds no temporary string.
    const char* OpenName() const { return IsBit() ? "." : ""; }
    // A net carrying a name of the other kind (a byte net at a bit pin, or
    // the reverse): the pin refused that name and is no part of the net's naming.
    bool RefusesNetName(const std::string& netName) const
    {
        return !netName.empty() && netName != "." && IsBitName(netName) != IsBit();
    }
    // Open, yet named like an automatic wire: renumbering gives it its open name back.
    bool HoldsStaleWireName() const;
    // To be called after Name was written or Connected cleared directly: a pin
    // that now holds a stale wire name gets its block's children visited at
    // the next renumbering.
    void NoteNameChange();

    uint8_t Kind;
    uint8_t Inverted = 0;
    TOBauteil* Connected = nullptr;
    TOAnschluss* Paired = nullptr;
    uint8_t Changeable = 1;
    uint8_t InversionAllowed;
    std::string Description;
};

// Calls fn with each pin of the element, in child order.
template <class Fn>
void ForEachPin(const TOBauteil& element, Fn fn)
{
    for (const TOBauteil* child = element.FirstChild; child; child = child->NextSibling)
        if (const auto* pin = dynamic_cast<const TOAnschluss*>(child))
            fn(*pin);
}
