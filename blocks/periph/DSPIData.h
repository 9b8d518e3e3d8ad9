#pragma once
// The SPI data block's property dialog: the shared fields and the chip
// select pin with its active level.

#include "blocks/periph/DBusData.h"

class QButtonGroup;
class TOBauteil;
class TOSPIData;

class TDlgSPIData : public TDlgBusData {
    Q_OBJECT
public:
    explicit TDlgSPIData(TOSPIData& block, QWidget* parent = nullptr);

    QLineEdit* Edit3;          // chip-select pin
    QButtonGroup* RadioGroup1; // 0 active low, 1 active high

protected:
    void StoreOwnFields() override;

private:
    TOSPIData& block_;
};

bool EditSPIData(TOBauteil& element, QWidget* owner);
