#pragma once
// gpsim driven one command at a time, for tests whose next command depends on
// where the simulation stopped (a loader that waits for the test's answer).

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

class TGpsimSession {
public:
    // Starts "gpsim -i" and loads the program.
    explicit TGpsimSession(const std::string& codFile);
    ~TGpsimSession();
    TGpsimSession(const TGpsimSession&) = delete;
    TGpsimSession& operator=(const TGpsimSession&) = delete;

    // False once gpsim ended or a command took longer than the timeout.
    bool Alive() const { return alive_; }
    // Sends one command line; result: gpsim's output up to its next prompt.
    std::string Command(const std::string& line);
    // The number gpsim prints as "name = 0x..." for the command name.
    std::optional<uint32_t> Value(const std::string& name);
    // A RAM byte through "reg(address)".
    std::optional<uint8_t> Ram(uint32_t address);

private:
    std::string ReadToPrompt();

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool alive_ = false;
};
