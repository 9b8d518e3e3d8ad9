/*
 * Builds the tabbed palette of element buttons from a static table. buttons_ is filled in table
 * order, so index i in buttons_ and index i in paletteButtons describe the same button;
 * SetLanguage and ButtonForType rely on that. A click turns the button's type into InsertType
 * through PaletteInsertType, using the page current at click time, and emits TypeChosen. Each tab
 * ends in a stretch, which AddBootloaderControls inserts in front of.
 */
#include "app/mainwindow/Palette.h"

#include "app/DialogSupport.h"
#include "model/OBauteil.h"
#include "model/PlanGlobals.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The values equal the tab indices, because the constructor adds the tabs in this order. ptCount
// sizes the caption table and the loops.
enum TPaletteTab { ptStandard, ptVarious, ptEnhanced, ptMacros, ptBootloader, ptCount };

constexpr TCaption tabCaptions[ptCount] = {
    {"Standard", "Standard", "Standard"},
    {"Diverse", "Various", "Vari"},
    {"Erweitert", "Enhanced", "Avanzata"},
    {"Makros", "Macro", "Macro"},
    {"Bootloader", "Bootloader", "Bootloader"},
};

// Type is the element type chosen; GroupEnd places a separator after the button on its tab.
struct TPaletteButton {
    const char* Name;
    TPaletteTab Tab;
    const char* Text; // the button face until it has a picture
    TCaption Hint;
    int Type;
    bool GroupEnd = false; // a separator follows
};

// Row order is the button order on each tab. ButtonForType returns the first row with a given
// Type. UpdateStates dereferences its result for otSPL, otMacro, otMacroEingang and
// otMacroAusgang, so those four rows must stay. "&&" shows as a single "&", because Qt reads one
// ampersand as a mnemonic marker.
const TPaletteButton paletteButtons[] = {
    {"ToolButton10", ptStandard, "TMR", {"Timer", "Timer", "Timer"}, otTimer},
    {"ToolButton14", ptStandard, "&&", {"UND-, Oder-, Exclusiv-Oder-Gatter", "AND, OR, exclusive-OR gate", "Porta AND, OR, OR esclusivo"}, otGatter},
    {"ToolButton15", ptStandard, "RS", {"RS-Flip-Flop", "RS flip-flop", "Flip-flop RS"}, otRSFF},
    {"ToolButton16", ptStandard, "CNT", {"Zähler einfach 8-Bit", "Simple counter 8-bit", "Contatore semplice 8 bit"}, otZaehler},
    {"ToolButton17", ptStandard, "UDC", {"Vorwärts-, Rückwärts-Zähler 16-Bit", "Up/down counter 16-bit", "Contatore avanti/indietro 16 bit"}, otVRZaehl},
    {"ToolButton18", ptStandard, "SR", {"Schieberegister 8-Bit", "Shift register 8-bit", "Registro a scorrimento 8 bit"}, otSRegist},
    {"ToolButton19", ptStandard, "MF", {"Mono-Flop, Verzögerung", "Mono-flop, delay", "Monostabile, ritardo"}, otPuls},
    {"ToolButton20", ptStandard, "OS", {"One-Shot, One D-Shot", "One-shot, one D-shot", "One-shot, one D-shot"}, otShot},
    {"ToolButton21", ptStandard, "PWM", {"PWM, Impuls-Ausgabe", "PWM, pulse output", "PWM, uscita impulsi"}, otPulsout},
    {"ToolButton22", ptStandard, "PI", {"Impulse messen", "Measure pulses", "Misura impulsi"}, otPulsin, true},
    {"ToolButton45", ptStandard, "Txt", {"Kommentar", "Comment", "Commento"}, otText},
    {"ToolButton46", ptStandard, "GND", {"GND, Vcc", "GND, Vcc", "GND, Vcc"}, otGND},
    {"ToolButton47", ptStandard, "Lbl", {"Label", "Label", "Etichetta"}, otSPL},
    {"ToolButton23", ptVarious, "CMP", {"Komparator", "Comparator", "Comparatore"}, otVergl},
    {"ToolButton24", ptVarious, "+-*/", {"Add, Sub, Mul, Div", "Add, Sub, Mul, Div", "Add, Sub, Mul, Div"}, otMathe},
    {"ToolButton25", ptVarious, "LIM", {"Limiter", "Limiter", "Limitatore"}, otLimit},
    {"ToolButton26", ptVarious, "ST", {"Schmitt-Trigger", "Schmitt trigger", "Trigger di Schmitt"}, otStrigg, true},
    {"ToolButton27", ptVarious, "TAB", {"Tabelle", "Table", "Tabella"}, otTabelle},
    {"ToolButton28", ptVarious, "CALL", {"Call, Tabellen zugriff", "Call, table access", "Call, accesso alla tabella"}, otCall},
    {"ToolButton29", ptVarious, "MUX", {"Multiplexer", "Multiplexer", "Multiplexer"}, otMux},
    {"ToolButton30", ptVarious, "BV", {"Bit-Byte-Verteiler, Byte-Bit Verteiler", "Bit-byte dispatcher, byte-bit dispatcher", "Distributore bit-byte, byte-bit"}, otBV, true},
    {"ToolButton31", ptVarious, "SLP", {"Sleep", "Sleep", "Sleep"}, otSleep},
    {"ToolButton8", ptVarious, "INC", {"Include-Dateien", "Include files", "File include"}, otINC},
    {"ToolButton55", ptVarious, "DAT", {"Datenquelle, AD-Wandler", "Data source, A/D converter", "Sorgente dati, convertitore A/D"}, otData},
    {"ToolButton36", ptEnhanced, "LCD", {"LCD-Base", "LCD base", "LCD base"}, otLCDBase},
    {"ToolButton37", ptEnhanced, "LCDT", {"LCD-Texte oder Variable ausgeben", "LCD texts or variable output", "Testi LCD o uscita variabile"}, otLCDText, true},
    {"ToolButton38", ptEnhanced, "UART", {"UART-Base", "UART base", "UART base"}, otUart},
    {"ToolButton39", ptEnhanced, "TxRx", {"UART-TxD, UART-RxD", "UART TxD, UART RxD", "UART TxD, UART RxD"}, otUData, true},
    {"ToolButton53", ptEnhanced, "I2C", {"I2C-Base", "I2C base", "I2C base"}, otIIBase},
    {"ToolButton54", ptEnhanced, "I2CD", {"I2C-Data", "I2C data", "I2C dati"}, otIIData, true},
    {"ToolButton64", ptEnhanced, "SPI", {"SPI-Base", "SPI base", "SPI base"}, otSPIBase},
    {"ToolButton72", ptEnhanced, "SPID", {"SPI-Data", "SPI data", "SPI dati"}, otSPIData, true},
    {"ToolButton74", ptEnhanced, "EE", {"EEProm intern/extern", "EEPROM internal/external", "EEPROM interna/esterna"}, otEE},
    {"ToolButton77", ptEnhanced, "EXT", {"Externes Objekt", "External object", "Oggetto esterno"}, otEXTOBJ},
    {"ToolButton78", ptEnhanced, "CPY", {"Kopieren", "Copy", "Copia"}, otUNICOPY},
    {"ToolButton56", ptMacros, "MAC", {"Macro erstellen", "Create macro", "Crea macro"}, otMacro, true},
    {"ToolButton57", ptMacros, "IN", {"Macro Eingang", "Macro input", "Ingresso macro"}, otMacroEingang},
    {"ToolButton58", ptMacros, "OUT", {"Macro Ausgang", "Macro output", "Uscita macro"}, otMacroAusgang},
    {"ToolButton65", ptBootloader, "BOOT", {"Bootloader für PIC16Fxxx, PIC18", "Boot loader for PIC16Fxxx, PIC18", "Bootloader per PIC16Fxxx, PIC18"}, otBoot},
};

// At index, or at the end for -1.
void AddSeparator(QHBoxLayout* layout, int index = -1)
{
    // insertWidget with index -1 appends. The layout takes the frame in.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->insertWidget(index, line);
}

} // namespace

// Returns 0 in place of a type the current page forbids. For example, otMacro while page is
// MacroPage gives 0, otMacroEingang on any other page gives 0, and otTimer gives otTimer on any
// page.
int PaletteInsertType(int type, int page)
{
    const bool onMacroSheet = page == MacroPage;
    if (type == otMacro && onMacroSheet)
        return 0;
    if ((type == otMacroEingang || type == otMacroAusgang) && !onMacroSheet)
        return 0;
    return type;
}

TPalette::TPalette(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName("Palette");
    // Each tab's layout, indexed by TPaletteTab.
    std::vector<QHBoxLayout*> pages;
    for (int tab = 0; tab < ptCount; ++tab) {
        auto* page = new QWidget(this);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        pages.push_back(layout);
        addTab(page, QString());
    }
    for (const TPaletteButton& entry : paletteButtons) {
        // widget(Tab) is the page of that tab, since the tabs were added in enum order.
        auto* button = new QToolButton(widget(entry.Tab));
        button->setObjectName(entry.Name);
        button->setText(entry.Text);
        button->setAutoRaise(true);
        button->setMinimumWidth(36);
        const int type = entry.Type;
        // The type is captured by value. CurrentPage is read when the button is clicked, not when
        // it is built.
        connect(button, &QToolButton::clicked, this, [this, type] {
            InsertType = PaletteInsertType(type, CurrentPage);
            emit TypeChosen(InsertType);
        });
        pages[entry.Tab]->addWidget(button);
        if (entry.GroupEnd)
            AddSeparator(pages[entry.Tab]);
        buttons_.push_back(button);
    }
    // The stretch keeps the buttons packed to the left and stays the last item of each layout.
    for (QHBoxLayout* layout : pages)
        layout->addStretch();
    setCurrentIndex(ptStandard);
    // Called after buttons_ is complete, so that every button gets its hint.
    SetLanguage();
}

void TPalette::SetLanguage()
{
    for (int tab = 0; tab < ptCount; ++tab)
        setTabText(tab, Text(tabCaptions[tab]));
    // The same i indexes both buttons_ and the table.
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setToolTip(Text(paletteButtons[i].Hint));
}

void TPalette::UpdateStates(bool inMacro)
{
    for (int type : {otSPL, otMacro})
        ButtonForType(type)->setEnabled(!inMacro);
    for (int type : {otMacroEingang, otMacroAusgang})
        ButtonForType(type)->setEnabled(inMacro);
}

// A linear search through the table; the first matching row wins.
QToolButton* TPalette::ButtonForType(int type) const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (paletteButtons[i].Type == type)
            return buttons_[i];
    return nullptr;
}

void TPalette::AddBootloaderControls(QWidget* controls)
{
    // The cast holds because the constructor gives every page a QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(widget(ptBootloader)->layout());
    // In front of the closing stretch.
    AddSeparator(layout, layout->count() - 1);
    layout->insertWidget(layout->count() - 1, controls);
}
