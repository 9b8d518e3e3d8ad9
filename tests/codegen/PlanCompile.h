#pragma once
// Plans built in a test, compiled by the compile driver and run in gpsim:
// the port pins they use and the build that gives the source text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TOUart;
class TPicSim;
class TRecordingSink;
struct TAssembly;

// One port pin as the plan names it ("RB.0") and as gpsim does ("portb0").
struct TPlanPort {
    std::string Signal;
    std::string Pin;

    // "portb" of "portb0".
    std::string Port() const { return Pin.substr(0, Pin.size() - 1); }
    int Bit() const { return Pin.back() - '0'; }
};

// A one-input AND gate at y on the current page that copies net from onto net to.
void AddCopyGate(const std::string& from, const std::string& to, int y);

// A pin of the plan as gpsim names it: "RB.3" -> "portb3", "GP.3" -> "gpio3".
std::string GpsimPinOf(const std::string& signal);
// The pins of one port: PortPins("RB", "portb", {0, 1}) gives RB.0/portb0
// and RB.1/portb1 ("GP"/"gpio" on GPIO devices).
std::vector<TPlanPort> PortPins(const std::string& port, const std::string& gpsimPort, std::initializer_list<int> bits);
// The pins of a, then those of b.
std::vector<TPlanPort> Join(std::vector<TPlanPort> a, const std::vector<TPlanPort>& b);

// The bytes gpsim's usart module printed as "<41>" (console and hex mode on), in order.
std::vector<uint8_t> UsartConsoleBytes(const std::string& log);

// Allocates the RAM as after every change of the plan, then builds the
// source into path. Result: the source text; empty when the build failed.
std::string CompilePlanSource(const std::string& path);

// Tidies the plan, builds its source into path and assembles it; every
// message of the build and an assembler error count as test failures.
// False when no program came out.
bool BuildPlanProgram(const TRecordingSink& sink, const std::string& path, TPicSim& sim, TAssembly& assembly);

// A plan whose UART data block sends frame at the baud index when SEND.7
// rises (after 128 passes: the TX pin has been an output at 0 until the
// UART took it, and a listener needs the line idle for a while first), and
// again while it stays high. Result: the UART block.
TOUart* AddUartSendingPlan(const std::vector<uint8_t>& frame, uint8_t baudIndex);
