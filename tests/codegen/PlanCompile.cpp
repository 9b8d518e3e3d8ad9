/*
 * Helpers for tests that build a plan, compile it through the compile driver and assemble it for
 * gpsim. CompilePlanSource allocates RAM, writes the source to a file and reads it back.
 * BuildPlanProgram tidies the project first, reports every recorded build message as a failure,
 * then assembles and checks the call depth against the hardware stack. The other helpers map plan
 * pin names to gpsim names, read bytes from the usart log, and place a UART sending plan on page
 * 0.
 */
#include "PlanCompile.h"

#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "codegen/CallDepth.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

std::string CompilePlanSource(const std::string& path)
{
    AllocateRam();
    AsmFileName = path;
    CreateSource();
    // An aborted build yields an empty string, which BuildPlanProgram takes as "no program".
    if (BuildAborted)
        return "";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool BuildPlanProgram(const TRecordingSink& sink, const std::string& path, TPicSim& sim, TAssembly& assembly)
{
    TidyProject();
    const std::string source = CompilePlanSource(path);
    // Sink messages are reported before the empty-source check, so a failed build still shows why
    // it failed.
    for (const auto& m : sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    if (source.empty())
        return false;
    assembly = sim.Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
    // Every plan's calls fit the device's stack, as the build checks.
    const TCallChain chain = ProgramCallChain(assembly.Listing);
    EXPECT_LE(chain.Levels, HardwareStackLevels()) << ::testing::PrintToString(chain.Labels);
    return assembly.Ok;
}

void AddCopyGate(const std::string& from, const std::string& to, int y)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, y));
    gate->Function = gfAnd;
    gate->InputCount = 1;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(from);
    gate->Output->SetSignalName(to);
}

std::string GpsimPinOf(const std::string& signal)
{
    // Only the last character is taken as the bit, so a bit must be a single digit.
    const std::string bit = signal.substr(signal.size() - 1);
    if (signal.starts_with("GP"))
        return "gpio" + bit;
    // For "RB.3", signal[1] is 'B', lowercased, giving "portb3".
    return "port" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(signal[1])))) + bit;
}

std::vector<TPlanPort> PortPins(const std::string& port, const std::string& gpsimPort, std::initializer_list<int> bits)
{
    std::vector<TPlanPort> pins;
    for (int bit : bits)
        pins.push_back({port + "." + std::to_string(bit), gpsimPort + std::to_string(bit)});
    return pins;
}

std::vector<TPlanPort> Join(std::vector<TPlanPort> a, const std::vector<TPlanPort>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> UsartConsoleBytes(const std::string& log)
{
    std::vector<uint8_t> bytes;
    // Each "<41>" match gives one byte: "41" read as hex is 65.
    const std::regex byte(R"(<([0-9A-Fa-f]{2})>)");
    for (std::sregex_iterator it(log.begin(), log.end(), byte), end; it != end; ++it)
        bytes.push_back(static_cast<uint8_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    return bytes;
}

TOUart* AddUartSendingPlan(const std::vector<uint8_t>& frame, uint8_t baudIndex)
{
    CurrentPage = 0;
    // SEND counts up once per pass, so its bit 7 first rises after 128 passes.
    AddElement("SEND").MainCode = [] { GenIncf("SEND", 0, 1); };
    AddElement("SENT");
    std::vector<std::string> items;
    for (size_t i = 0; i < frame.size(); ++i) {
        items.push_back("V" + std::to_string(i));
        // The name and byte are captured by value because the lambda runs at code generation,
        // after this loop has ended.
        AddElement(items.back()).MainCode = [name = items.back(), value = frame[i]] {
            GenMovlw(value, 0);
            GenMovwf(name, 0);
        };
    }
    auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
    uart->BaudIndex = baudIndex;
    uart->CheckMode = ucmNone;
    auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 300, 100));
    data->Function = udTransmit;
    // The data block finds its UART by name, so this must follow the UART's creation.
    data->InterfaceName = uart->Name;
    data->Items = items;
    data->En->SetSignalName("SEND.7");
    data->Act->SetSignalName("SENT.0");
    return uart;
}
