// picdat_gen: writes PIC.DAT from gputils' data on this machine.
// Usage: picdat_gen <output> <facts table> [gpasm] [header dir] [lkr dir]

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "DeviceBuilder.h"
#include "RunCommand.h"
#include "TextUtil.h"
#include "model/RecordStream.h"

namespace {

// gpasm also lists pseudo-devices ("mcv08a", "ps500", "rf509af") that it
// cannot assemble for: a PIC's name is "p" and its family digits.
bool IsPicName(const std::string& name)
{
    // "p16f84" passes; "mcv08a" fails on its first letter and "ps500" on its second.
    return name.size() > 1 && name[0] == 'p' && std::isdigit(static_cast<unsigned char>(name[1]));
}

std::vector<std::string> DeviceNames(const std::string& gpasm)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    // gpasm's list is split at whitespace; seen drops repeated names, so names keeps each one
    // once, in first-seen order.
    std::istringstream in(RunCommand(gpasm + " -l"));
    std::string word;
    while (in >> word)
        if (IsPicName(word) && seen.insert(word).second)
            names.push_back(word);
    return names;
}

template <class Fn>
void ForEachInParallel(size_t count, Fn fn)
{
    // Every worker claims the next index with an atomic post-increment, so each index in
    // 0..count-1 is handed to exactly one call of fn, whatever the thread count.
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (size_t i = next++; i < count; i = next++)
            fn(i);
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0, so at least two threads are started.
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
}

// gpasm -s is run once per device, on all cores at once.
std::vector<TGpasmDevice> DescribeDevices(const std::string& gpasm, const std::vector<std::string>& names)
{
    std::vector<TGpasmDevice> devices(names.size());
    // char rather than bool: vector<bool> packs elements into shared bits, and workers writing
    // neighbouring entries at once would race.
    std::vector<char> valid(names.size(), 0);
    ForEachInParallel(names.size(), [&](size_t i) {
        // Each worker touches only devices[i] and valid[i], so no locking is needed.
        valid[i] = ParseGpasmDevice(RunCommand(gpasm + " -s -p " + names[i] + " 2>/dev/null"), devices[i]);
    });
    std::vector<TGpasmDevice> result;
    for (size_t i = 0; i < devices.size(); ++i)
        if (valid[i] && CoreFamilyOf(devices[i].Class) >= 0)
            result.push_back(std::move(devices[i]));
    return result;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void AppendWord(std::vector<uint8_t>& out, size_t value)
{
    // Little-endian, low 16 bits only: 300 is written as 0x2C, 0x01.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendEntry(std::vector<uint8_t>& out, const TBuiltDevice& b)
{
    // An entry is the device record followed by three lists (options, registers, RAM ranges), each
    // preceded by its 16-bit count.
    Append(out, EncodeDeviceRecord(b.Device));
    AppendWord(out, b.Options.size());
    for (const auto& o : b.Options)
        Append(out, EncodeDeviceOption(o));
    AppendWord(out, b.Registers.size());
    for (const auto& r : b.Registers)
        Append(out, EncodeRegisterRecord(r));
    AppendWord(out, b.Ranges.size());
    for (const auto& r : b.Ranges)
        Append(out, EncodeRamRangeRecord(r));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: picdat_gen <output> <facts table> [gpasm] [header dir] [lkr dir]\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string output = argv[1];
    const std::string gpasm = argc > 3 ? argv[3] : "gpasm";
    const std::string headerDir = argc > 4 ? argv[4] : "/usr/share/gputils/header";
    const std::string lkrDir = argc > 5 ? argv[5] : "/usr/share/gputils/lkr";

    std::map<std::string, TDeviceFacts> facts;
    std::string error;
    if (!ReadDeviceFacts(argv[2], facts, error)) {
        std::cerr << "picdat_gen: " << error << "\n";
        return 1;
    }
    const std::vector<TGpasmDevice> devices = DescribeDevices(gpasm, DeviceNames(gpasm));

    // Each device's entry is built on the worker threads; the file keeps gpasm's order.
    std::vector<std::vector<uint8_t>> entries(devices.size());
    // A skipped device returns early and leaves entries[i] empty; the loop below leaves such
    // entries out of the file and out of the count.
    ForEachInParallel(devices.size(), [&](size_t i) {
        const TGpasmDevice& g = devices[i];
        THeaderFile header;
        std::vector<TLinkerBank> banks;
        if (!ReadHeaderFile(headerDir + "/" + Lower(g.HeaderFile), header) ||
            !ReadLinkerScript(lkrDir + "/" + g.LinkerScript, banks)) {
            std::fprintf(stderr, "picdat_gen: skipping %s: header or linker script missing\n", g.Name.c_str());
            return;
        }
        // Facts are keyed by the name without its leading "p", upper-cased: "p16f84" looks up
        // "16F84".
        const auto it = facts.find(Upper(g.Name.substr(1)));
        const TDeviceSource source{g, header, banks, it == facts.end() ? nullptr : &it->second};
        AppendEntry(entries[i], BuildDevice(source));
    });
    std::vector<uint8_t> out;
    AppendWord(out, PicDatVersion);
    // The file header is the version word at offset 0 and the device count at offset 2.
    AppendWord(out, 0); // count, filled in below
    size_t written = 0;
    for (const auto& entry : entries) {
        if (entry.empty())
            continue;
        Append(out, entry);
        ++written;
    }
    // The count has to fit its 16-bit word, and a file with no device is not written.
    if (written == 0 || written > 0xFFFF) {
        std::cerr << "picdat_gen: " << written << " devices, no PIC.DAT written\n";
        return 1;
    }
    // Offset 2 is the count word reserved after the version.
    PutWordAt(out.data() + 2, static_cast<uint16_t>(written));
    try {
        // A PrjIOError raised while writing is reported and ends the run with status 1.
        WriteFileAtomic(output, out);
    } catch (const PrjIOError& e) {
        std::cerr << "picdat_gen: " << e.what() << "\n";
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("picdat_gen: %zu devices, %zu bytes, %.2f s\n", written, out.size(), seconds);
    return 0;
}
