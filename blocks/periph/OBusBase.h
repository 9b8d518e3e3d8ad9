#pragma once
// What the I2C and SPI base blocks share: a bus with no pins on the sheet
// that data blocks name by the base's element name and reach through the
// routines the base writes among the subroutines.

#include "model/OBauteil.h"

inline const std::string NotConnected = "NOT CONNECTED";

class TOBusBase : public TOBauteil {
public:
    TOBusBase(int x, int y, uint8_t type, const char* prefix);

    // The base first takes the name "NOT CONNECTED", so every block that
    // names it shows that it lost its bus (unless another base has its name).
    void Done() override;
    void Edit() override;
    // The bus has no code in the main program, not even the name comment.
    void GenMain() override;

protected:
    // Separator, title and separator before one routine.
    static void GenRoutineTitle(const std::string& title);
};
