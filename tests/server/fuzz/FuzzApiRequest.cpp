// Fuzzes what a client can send to the content API: the form body as it arrives (decoding,
// signature check) and, signed correctly, any field map at any endpoint, so the handlers' own
// parsing (the analytics JSON, numbers, nicknames, codes, secrets) sees hostile values too.
//
// Input: byte 0 picks the endpoint, byte 1 the mode (even: the rest is the raw body; odd: the
// rest is "key=value" lines, signed before sending). A value "$T" stands for a valid token.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "server/ContentApi.h"

namespace {

using namespace orvella;

class DiscardSms : public SmsSender {
public:
    bool Send(const std::string&, const std::string&) override { return true; }
};

const char* const PATHS[] = {"login/tourist",
                             "login/LoginByPhone",
                             "code/sms",
                             "login/getQrcode",
                             "login/getLoginStatus",
                             "content/module",
                             "content/list",
                             "user/getUserInfo",
                             "user/saveUserInfo",
                             "content/saveGrade",
                             "notice/get",
                             "statistics/saveData",
                             "statistics/saveUserSource"};

struct World {
    ServerConfig config;
    std::unique_ptr<Store> store;
    std::unique_ptr<ReplayGuard> replay = MakeMemoryReplayGuard();
    DiscardSms sms;
    std::int64_t now = 1'766'457'600;
    std::unique_ptr<ContentApi> api;
    std::string token;

    World() {
        char pattern[] = "/tmp/orvella-fuzz-api-XXXXXX";
        const std::string dir = ::mkdtemp(pattern);
        store = OpenSqlStore(OpenSqliteDatabase(dir + "/fuzz.db", 1, false));
        config.activity = {{"imgUrl", "http://127.0.0.1/a.png"}};
        api = std::make_unique<ContentApi>(config, *store, *replay, sms, [this] { return now; });
        token = api->IssueToken(store->TouristLogin({"fuzz-device", "", "", ""}, now).id);
    }
};

FieldMap ParseFields(std::string_view text, const std::string& token) {
    FieldMap fields;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string value(line.substr(eq + 1));
        if (value == "$T") value = token;
        fields[std::string(line.substr(0, eq))] = std::move(value);
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 2) return 0;
    const char* path = PATHS[data[0] % std::size(PATHS)];
    const bool sign = (data[1] & 1) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    ++world.now;  // a new second per input, so a signed input is never a replay of the last one

    std::string body(rest);
    if (sign) {
        FieldMap fields = ParseFields(rest, world.token);
        RequestEncryption signer(world.config.signing);
        body = signer.Encrypt(fields, world.now * 1000);
    }
    const ApiResult result = world.api->Handle(path, body, "127.0.0.1");
    // Every answer is the API's own form.
    if (!result.reply.is_object() || !result.reply.contains("code") ||
        !result.reply["code"].is_string() || !result.reply.contains("desc")) {
        std::abort();
    }
    if (result.httpStatus == 500) std::abort();  // nothing a client sends may break a handler
    return 0;
}
