/*
 * Runs a command through popen and collects its standard output in 4096-byte reads until end of
 * file; status stays -1 when popen fails.
 */
#include "RunCommand.h"

#include <cstdio>

std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    status = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

std::string RunCommand(const std::string& command)
{
    int status = 0;
    return RunCommand(command, status);
}
