#pragma once
// The processor settings of the open project: device, clock, calibration
// value, user RAM, PORTB pull-ups and one list per configuration group of the
// device. It edits the project headers in place and puts them back on Cancel.

#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class TDlgPIC : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPIC(QWidget* parent = nullptr);
    ~TDlgPIC() override;

    // A calibration value or user RAM range that is refused keeps the dialog
    // open and writes nothing; a clock that is no frequency becomes 4 MHz
    // with message 11, and the dialog closes as confirmed.
    void accept() override;

    QComboBox* Device() const { return device_; }
    QLineEdit* Fosc() const { return fosc_; }
    QButtonGroup* Presets() const { return presets_; }
    QLineEdit* Calibration() const { return calibration_; }
    QCheckBox* PullUps() const { return pullUps_; }
    QLineEdit* RamStart() const { return ramStart_; }
    QLineEdit* RamEnd() const { return ramEnd_; }
    QGroupBox* InternalOscBox() const { return oscBox_; }
    QButtonGroup* InternalOsc() const { return osc_; }
    // The generated lists in dialog order; their tag is the property "tag".
    const std::vector<QComboBox*>& ConfigLists() const { return configLists_; }
    QPushButton* DefaultButton() const { return default_; }
    QPushButton* InfoButton() const { return info_; }
    QLabel* ReservedAddress() const { return reserved_; }


protected:
    // Return in the device list takes the device typed there; it does not close the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The device named in the list when its text is a whole name of the
    // list, in any case; other text changes nothing and gives way to the
    // name of the device chosen.
    void TakeTypedDevice();
    void DeviceChanged(const std::string& name);
    void BuildConfigLists();
    void ChooseInternalOsc(int index);
    void SetDefaults();
    void ShowFosc(uint64_t hz);

    QComboBox* device_;
    QLineEdit* fosc_;
    QButtonGroup* presets_;
    QGroupBox* presetBox_;
    QLineEdit* calibration_;
    QLabel* calibrationLabel_;
    QCheckBox* pullUps_;
    QLineEdit* ramStart_;
    QLineEdit* ramEnd_;
    QLabel* reserved_;
    QGroupBox* oscBox_;
    QButtonGroup* osc_;
    QScrollArea* configArea_;
    std::vector<QComboBox*> configLists_;
    QPushButton* default_;
    QPushButton* info_;

    std::string startDevice_;
    std::string wordsDevice_; // the device the configuration words were made for
    TProjectSettings savedSettings_;
    TProjectInfo savedInfo_;
    TDeviceChoices choices_;
    int internalOscIndex_ = 0;
    bool confirmed_ = false;
};
