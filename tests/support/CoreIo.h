#pragma once
// Registers that a test models itself behind a core run (a UART that feeds
// characters and takes replies, the self-write controller of a flash model):
// the run reads and writes those addresses through it, and ends when it says
// it is finished.

#include <cstdint>
#include <string>

class TCoreIo {
public:
    virtual ~TCoreIo() = default;
    virtual bool Handles(uint32_t address) const = 0;
    virtual uint8_t Read(uint32_t address) = 0;
    virtual void Write(uint32_t address, uint8_t value) = 0;
    // PIC18 table reads and writes (TBLRD, TBLWT) at a program-memory address.
    virtual uint8_t TableRead(uint32_t address) = 0;
    virtual void TableWrite(uint32_t address, uint8_t value) = 0;
    // The run ends here (its work done, or a fault of the model's own).
    virtual bool Finished() const = 0;
    virtual std::string Fault() const = 0;
};
