/*
 * Masks secrets in a log line after it is laid out and before a sink writes it. ServerLog gives
 * its logger a RedactingFormatter, which renders the message with spdlog's pattern formatter, runs
 * RedactSecrets over the result and appends that to the output buffer.
 */
#include "server/RedactingLog.h"

#include <regex>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace orvella {

std::string RedactSecrets(std::string_view text) {
    // Groups 1 and 2 keep the name and separator, and the value ends at a delimiter:
    // token=abc&page=2 becomes token=***&page=2.
    static const std::regex FIELD(
        R"re(\b(token|secret|code|smsToken|phoneNumber|phoneNum|ssig|salt)(["']?\s*[=:]\s*["']?)([^&"'\s,;}]+))re",
        std::regex::icase);
    // The neighbours must be non-digits or the text's edge, so a twelve-digit id stays readable.
    static const std::regex PHONE(R"((^|[^0-9])1[0-9]{10}([^0-9]|$))");
    std::string out = std::regex_replace(std::string(text), FIELD, "$1$2***");
    return std::regex_replace(out, PHONE, "$1***$2");
}

RedactingFormatter::RedactingFormatter()
    : _inner(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] %v")) {}

void RedactingFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    spdlog::memory_buf_t raw;
    _inner->format(msg, raw);
    const std::string clean = RedactSecrets(std::string_view(raw.data(), raw.size()));
    dest.append(clean.data(), clean.data() + clean.size());
}

std::unique_ptr<spdlog::formatter> RedactingFormatter::clone() const {
    return std::make_unique<RedactingFormatter>();
}

std::shared_ptr<spdlog::logger> ServerLog() {
    static const std::shared_ptr<spdlog::logger> LOGGER = [] {
        auto logger = spdlog::get("server");
        // spdlog throws when a name is registered twice, so an existing logger is reused.
        if (!logger) logger = spdlog::stderr_color_mt("server");
        logger->set_formatter(std::make_unique<RedactingFormatter>());
        return logger;
    }();
    return LOGGER;
}

}  // namespace orvella
