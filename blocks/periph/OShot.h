#pragma once
// The one-shot: every rising edge of IN gives OUT a pulse of one main-loop
// pass. The delayed variant pulses one pass later, so that blocks placed
// before it in the main loop see the pulse once as well. A new pulse needs
// the input to fall first.

#include "model/OAnschluss.h"

#include <cstdint>
#include <string>

class TOShot : public TOBauteil {
public:
    TOShot(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;

    uint8_t Delayed = 1; // stored in the record's version byte
    TOAnschluss* Input;  // "IN"
    TOAnschluss* Output; // "OUT"
    uint8_t SimEdge = 0;
    uint8_t SimSecondStep = 0;
    std::string EdgeFlag;
    std::string SecondFlag; // delayed variant only

private:
    void GenDirect(const std::string& in, const std::string& out);
    void GenDelayed(const std::string& in, const std::string& out);
    // OUT back to 0; the flags are cleared once the input has fallen.
    void GenPulseEnd(const std::string& in, const std::string& out);
};
