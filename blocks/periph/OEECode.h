#pragma once
// The EEPROM block's subroutines. Each writes or reads one byte at the
// address in SYS_TMP4 (SYS_TMP5 high), moves the address on by one and
// returns in bank 0; the write routine adds the byte to SYS_TMP7, the sum
// that the checksum byte keeps.

#include <cstdint>
#include <string>

class TOBauteil;

// INTERNAL_WR and INTERNAL_RD for the device's own data EEPROM, once for all
// blocks; nothing on the baseline core, which has none.
void GenInternalEERoutines();

// <block>_WR and <block>_RD for a 24-series EEPROM of size bytes on the I2C
// bus of the base block named interfaceName.
void GenExternalEERoutines(TOBauteil& block, const std::string& interfaceName, uint32_t size, uint32_t busAddress);
