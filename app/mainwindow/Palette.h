#pragma once
// The palette: five tabs of tool buttons above the sheets. A button chooses
// the element type that the next left click on a sheet inserts (InsertType).

#include <QTabWidget>

#include <vector>

class QToolButton;

// The type a palette button of type chooses while page is current: a macro
// cannot be placed on the macro sheet, macro inputs and outputs only there.
int PaletteInsertType(int type, int page);

class TPalette : public QTabWidget {
    Q_OBJECT
public:
    explicit TPalette(QWidget* parent = nullptr);

    // Tab captions and button hints in the current Language.
    void SetLanguage();
    // While a macro is edited the label and "make macro" buttons are off and
    // the macro input and output buttons on; otherwise the reverse.
    void UpdateStates(bool inMacro);

    // The button that chooses the type; nil for a type without one.
    QToolButton* ButtonForType(int type) const;
    // Puts the download controls behind the boot loader's button.
    void AddBootloaderControls(QWidget* controls);

signals:
    // A button was clicked; InsertType holds the choice.
    void TypeChosen(int insertType);

private:
    std::vector<QToolButton*> buttons_; // in the order of the button table
};
