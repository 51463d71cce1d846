// Logging for orvella-server. Every line passes a redacting formatter that masks the values of
// credential fields (token, secret, code, smsToken, phoneNumber, ssig, salt) and anything shaped
// like a mobile number, so a careless log call cannot leak them. Handlers still log field names,
// not values, wherever they can.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <spdlog/formatter.h>
#include <spdlog/logger.h>

namespace orvella {

// The text with credential values and mobile numbers masked.
std::string RedactSecrets(std::string_view text);

class RedactingFormatter : public spdlog::formatter {
public:
    RedactingFormatter();
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;

private:
    std::unique_ptr<spdlog::formatter> _inner;
};

// The server's logger ("server"), writing to stderr through the redacting formatter.
std::shared_ptr<spdlog::logger> ServerLog();

}  // namespace orvella
