#pragma once

#include <string_view>

extern const std::string_view kUsage;
