#pragma once
// Sets environment variables for one test and restores them at its end.

#include <map>
#include <optional>
#include <string>

class TScopedEnv {
public:
    TScopedEnv() = default;
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    void Remember(const std::string& name);

    std::map<std::string, std::optional<std::string>> saved_;
};
