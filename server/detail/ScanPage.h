// The page a phone opens from the scan-login QR code: the phone signs in (SMS code, remembered
// by an HttpOnly cookie) and confirms the waiting TV login.
#pragma once

namespace httplib {
class Server;
}

namespace orvella {
class ContentApi;
struct ServerConfig;
}  // namespace orvella

namespace orvella::detail {

void AddScanRoutes(httplib::Server& http, ContentApi& api, const ServerConfig& config);

}  // namespace orvella::detail
