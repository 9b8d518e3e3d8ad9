#pragma once
// The label: joins nets by name instead of a drawn wire, within a page or
// across pages. A source label takes the net at its pin; every target label
// of the same name gives that net's signal name and simulated level to the
// net at its own pin. Labels write no code: the shared name is the join.

#include "model/OAnschluss.h"

#include <string>

class TOSPL;

enum TLabelRole : uint8_t { lrSource = 0, lrTarget = 1 };

// The label's pin: an input for a source, an output for a target.
class TOSPLAnschluss : public TOAnschluss {
public:
    explicit TOSPLAnschluss(TOSPL* label);

    // The stored pin type may be input or output, whatever the label's role.
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    // A rename of the pin's net is a rename of the label's signal.
    void SetSignalName(const std::string& name) override;
    // A source's pin passes its level on to the pins of its targets.
    void SetValue(uint8_t value) override;

private:
    TOSPL& Label() const;
};

class TOSPL : public TOBauteil {
public:
    TOSPL(int x, int y);

    // A source renames itself to "NC" first, so its targets are left named
    // so, unless another source of its name keeps them.
    void Done() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    // A source takes its targets along to the new name.
    void SetName(const std::string& name) override;
    // Every target of this name, and this label, carry the signal name s.
    void SetSignalName(const std::string& name) override;
    void GenMain() override;

    bool IsSource() const { return Role == lrSource; }
    // Sets the direction bytes, the pin's type, side, position and whether
    // the user may rename the pin, as the role wants them.
    void SetRole(uint8_t role);

    uint8_t Role = lrSource;
    TOSPLAnschluss* Pin;
};

// The first "P<page + 1>:X<n>" that no source label of the current list
// other than except is named.
std::string FreshLabelName(int page, const TOSPL* except = nullptr);
// The source label of that name in the current list, or nil.
TOSPL* FindSourceLabel(const std::string& name, const TOSPL* except = nullptr);
// Every source label of the current list hands its net's name to its
// targets again.
void ReapplyLabelSignalNames();
