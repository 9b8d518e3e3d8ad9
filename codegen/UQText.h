#pragma once
// The source writer: one complete pass of the generated assembler source,
// from the header comment to END. Around its fixed text it runs every
// element's code phases in list order and records the ROM page each part
// reached, so the compile driver can tell whether another pass is needed.
//
// A pass: OpenSourceFile, WriteSourceHeader, WriteSourcePrologue,
// WriteMainBody (false: the build was aborted; close and stop),
// WriteSourceEpilogue, CloseSourceFile.

#include "model/OBauteil.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Port tables of the pass, indexed by port letter - 'A' (entry 0 also serves
// GPIO): eight characters "0"/"1", most significant bit first.
constexpr size_t PortTableSize = 16;
extern std::array<std::string, PortTableSize> PortDirBits;  // "0" = output
extern std::array<std::string, PortTableSize> PortInitBits; // "1" = starts high

// The processor of the last pass ("16F887"), for the linker call.
extern std::string SourceProcessorName;

// A device name up to its first blank, without its first three characters:
// "PIC16F887 (rev B)" gives "16F887".
std::string ProcessorNameOf(const std::string& deviceName);

// Runs a code phase of every element of ObjList in list order, each followed
// by the recording of the ROM page it reached into field.
void RunElementPhase(void (TOBauteil::*phase)(), uint32_t TOBauteil::*field);

// A date-time value (days since 30 December 1899) as local short date and
// long time, the way the source's header shows time stamps.
std::string SourceDateTimeText(double dateTime);

// Step 1: the header comment. timeText is the build time as shown.
void WriteSourceHeader(const std::string& programVersion, const std::string& timeText);
// Steps 2 to 12: PROCESSOR to the start of the main loop.
void WriteSourcePrologue();
// Step 13: the main code of every element. False when BuildAborted stopped
// it after an element; the caller then closes the file and ends the build.
bool WriteMainBody();
// Steps 14 to 17: the loop end, data after the loop, EEPROM data, the
// calibration value and END.
void WriteSourceEpilogue();

// GenDefinitions of every element.
void WriteObjectDefinitions();
// Internal oscillator and A/D-off initialisation.
void WriteOscAndAnalogOff();
// The initialisation of what every reset sets back while RAM and the port
// latches keep their contents: oscillator and analogue inputs, port
// directions, timer 0 and OPTION, the device's registers. A baseline device
// restarts when it wakes up from sleep and needs them again.
void WriteResetRegisters();

// Starts the text of a pass.
bool OpenSourceFile();
// Ends the pass and stores its text in AsmFileName (Windows-1252, replaced
// atomically). A file that cannot be written is a counted error (message 5)
// that aborts the build, so an old source is never taken for the new one.
bool CloseSourceFile();
