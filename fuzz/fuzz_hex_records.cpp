// Any bytes as the HEX file the download sends: the reader gives one line per
// line of the file, each without its line end, and names the first line the
// loader could not take; a line it takes is a whole record within the
// loader's buffer.
#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "app/download/HexRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& ScratchFile()
{
    static const TScratchFile file("tovira-fuzz-hex");
    return file.Name();
}

size_t LineCount(const uint8_t* data, size_t size)
{
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    return size > 0 && data[size - 1] != '\n' ? lines + 1 : lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ScratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::optional<THexRecords> hex = ReadHexRecords(path);
    Check(hex.has_value());
    Check(hex->Lines.size() == LineCount(data, size));
    Check(hex->BadLine >= 0 && static_cast<size_t>(hex->BadLine) <= hex->Lines.size());
    const size_t good = hex->BadLine == 0 ? hex->Lines.size() : static_cast<size_t>(hex->BadLine) - 1;
    for (size_t i = 0; i < hex->Lines.size(); ++i) {
        const std::string& line = hex->Lines[i];
        Check(line.find('\n') == std::string::npos && (line.empty() || line.back() != '\r'));
        if (i < good) {
            Check(IsHexRecord(line));
            Check(line.size() <= 2048 && line.size() % 2 == 1 && line[0] == ':');
        }
    }
    if (hex->BadLine > 0)
        Check(!IsHexRecord(hex->Lines[good]));
    return 0;
}
