/*
 * Records each variable's prior value on its first change and restores it, or unsets it, when the
 * object is destroyed.
 */
#include "support/ScopedEnv.h"

#include <cstdlib>

TScopedEnv::~TScopedEnv()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void TScopedEnv::Remember(const std::string& name)
{
    // Only the first value is kept. For example, if X is unset and then Set to a and to b,
    // destruction unsets X.
    if (saved_.contains(name))
        return;
    const char* old = std::getenv(name.c_str());
    // nullopt marks a variable that did not exist, so the destructor unsets it.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

void TScopedEnv::Set(const std::string& name, const std::string& value)
{
    Remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void TScopedEnv::Unset(const std::string& name)
{
    Remember(name);
    ::unsetenv(name.c_str());
}
