#pragma once
// The I2C data block's property dialog.

#include "blocks/periph/DBusData.h"

class TOBauteil;
class TOIIData;

class TDlgIIData : public TDlgBusData {
    Q_OBJECT
public:
    explicit TDlgIIData(TOIIData& block, QWidget* parent = nullptr);
};

bool EditIIData(TOBauteil& element, QWidget* owner);
