#pragma once
// What the I2C and SPI data dialogs share: name, interface (a base block of
// the plan), device and function from the device file, and bus address.

#include <QDialog>

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;
class TOBusData;

class TDlgBusData : public QDialog {
    Q_OBJECT
public:
    // kind: TBusKind of the device list; baseType: the interface blocks' type.
    TDlgBusData(TOBusData& block, int kind, int baseType, QWidget* parent);

    QLineEdit* Edit1;     // name
    QComboBox* ComboBox1; // interface
    QComboBox* ComboBox2; // device
    QComboBox* ComboBox3; // function
    QLineEdit* Edit2;     // bus address

public slots:
    void accept() override;

protected:
    // Stores what a kind's dialog adds, once every field is accepted.
    virtual void StoreOwnFields() {}

    QVBoxLayout* layout_;

private:
    void DeviceChanged();
    // The bus address field's number, or nothing after refusing it.
    std::optional<uint8_t> AcceptedBusAddress() const;

    TOBusData& block_;
    int kind_;
};
