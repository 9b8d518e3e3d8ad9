#pragma once
// The text of resources/messages.txt, compiled into the core at build time.

#include <string_view>

extern const std::string_view MessageCatalogueResource;
