// Command-line scanning shared by the platform's option parsers.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace engine::detail {

// "--name VALUE" or "--name=VALUE"; answers whether args[i] is the option, moving i past its
// value. A missing value (the option is last) leaves `value` empty.
inline bool TakeOption(std::span<const std::string_view> args, size_t& i, std::string_view name,
                       std::optional<std::string_view>& value) {
    const std::string_view arg = args[i];
    if (arg == name) {
        value = i + 1 < args.size() ? std::optional(args[i + 1]) : std::nullopt;
        i += value ? 1 : 0;
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace engine::detail
