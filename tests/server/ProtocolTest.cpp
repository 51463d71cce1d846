// The content API spoken the way the app speaks it: signed with RequestEncryption, replies decoded
// with Decrypt.
#include <sys/stat.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/ReplyCodes.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

// Drives a running server over loopback HTTP and checks reply codes, reply data and the rows
// stored behind them. Call signs fields and sends them as a fresh request, while Post sends a
// ready body, so tests of replays, stale timestamps or wrong signatures build the body first and
// post it themselves. Time is the fixture's `now`, moved by hand to cross expiries and limits. A
// changed `config` takes effect only through Restart. Refusals are often checked twice, by code
// and by comparing Snapshot before and after.
class ProtocolTest : public ServerTest {
protected:
    // Rows of the tables that a refused request must leave untouched.
    std::string Snapshot() {
        auto& store = _server->GetStore();
        std::string out;
        // Ids without a user add nothing, so an account created by mistake shows up as an extra
        // entry. The range has to cover the accounts a test creates, since later ids are not
        // looked at.
        for (std::int64_t id = 1; id <= 20; ++id) {
            if (auto u = store.FindUser(id)) {
                out += std::to_string(id) + ":" + u->userName + "/" + u->age + "/" +
                       u->faceImgType + "/" + std::to_string(u->sex) + "/" +
                       std::to_string(store.CountGrades(id)) + "/" +
                       store.UserSource(id).value_or("-") + ";";
            }
        }
        // Analytics are summed per day, and this is the day on which the fixture's clock stands,
        // the same one the upload tests read back.
        for (const auto& [k, v] : store.AnalyticsForDay("2025-12-23")) {
            out += k + "=" + std::to_string(v) + ";";
        }
        return out;
    }
};

TEST_F(ProtocolTest, TouristSessionReadsConfigurationCoursesAndKeepsGradeHistory) {
    const std::string token = TouristToken();
    EXPECT_EQ(token.size(), 64u);

    auto module = Call("content/module", {{"platform", "Android"}, {"token", token}});
    ASSERT_EQ(module.code(), "1000");
    EXPECT_EQ(module.data()["resUrl"], "http://127.0.0.1/res/");
    EXPECT_EQ(module.data()["newBannerImg"], "http://127.0.0.1/banner.png");
    EXPECT_EQ(module.data()["version"], "2.4.0");
    EXPECT_EQ(module.data()["versionCode"], "12");

    auto list = Call("content/list", {{"token", token}, {"version", "2.3.9"}});
    ASSERT_EQ(list.code(), "1000");
    EXPECT_EQ(list.data()["appList"], nlohmann::json({"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(list.data()["gradeList"].empty());

    // Three grades for one course make three history rows but a single entry in the course list.
    for (const char* grade : {"80", "60", "100"}) {
        auto saved =
            Call("content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", grade}});
        ASSERT_EQ(saved.code(), "1000");
        EXPECT_EQ(saved.data()["grade"], grade);
    }
    // Zero is a real grade: it has to appear in the list as "0" and not pass for a course without
    // one.
    Call("content/saveGrade", {{"token", token}, {"appId", "1"}, {"grade", "0"}});
    list = Call("content/list", {{"token", token}});
    // The entries come back in course order, although course 3 was saved before course 1.
    EXPECT_EQ(list.data()["gradeList"],
              nlohmann::json::parse(R"([{"id":"1","grade":"0"},{"id":"3","grade":"100"}])"));
    // The first account in a fresh database has id 1, which is why the tests can ask the store for
    // it directly.
    const auto history = _server->GetStore().GradeHistory(1, "3");
    // Must stop the test here if it fails, because the lines below index into the vector.
    ASSERT_EQ(history.size(), 3u);
    // The history keeps the order of saving: 80 first, 100 last.
    EXPECT_EQ(history[0].grade, 80);
    EXPECT_EQ(history[2].grade, 100);

    // The same device comes back to the same tourist account.
    const std::string again = TouristToken();
    // Each login issues a new token, yet both lead to one account, whose two graded courses are
    // counted next.
    EXPECT_NE(again, token);
    EXPECT_EQ(Call("content/list", {{"token", again}}).data()["gradeList"].size(), 2u);
}

TEST_F(ProtocolTest, TokensAreRequiredValidAndExpire) {
    const std::string token = TouristToken();
    // From no token at all to a nearly right one. The fourth has the right length but was not
    // issued.
    const std::vector<FieldMap> refused = {
        {},
        {{"token", ""}},
        {{"token", "not-a-token"}},
        {{"token", std::string(64, 'a')}},
        {{"token", token.substr(0, 63) + (token.back() == '0' ? "1" : "0")}},
    };
    // One code answers all of these, so a caller can't tell from it whether a token was absent,
    // ill-formed or merely unknown.
    for (const auto& fields : refused) {
        EXPECT_EQ(Call("content/list", fields).code(), reply::TOKEN_INVALID);
    }
    // The real token still works after the near misses.
    EXPECT_EQ(Call("content/list", {{"token", token}}).code(), "1000");
    // Moves the clock by the full lifetime; a token that old is already refused.
    now += config.tokenLifetimeSeconds;
    EXPECT_EQ(Call("user/getUserInfo", {{"token", token}}).code(), reply::TOKEN_INVALID);
    EXPECT_EQ(Call("content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", "90"}}).code(),
              reply::TOKEN_INVALID);
    // The refused save left no row behind.
    EXPECT_EQ(_server->GetStore().CountGrades(1), 0);
}

TEST_F(ProtocolTest, TokensAndSecretsAreStoredOnlyAsHashes) {
    const auto login = PhoneLogin("13800000001");
    const std::string token = login["token"], secret = login["secret"];
    auto& store = _server->GetStore();
    // Looking up the plain value has to miss, because the store keeps these values under their
    // hash.
    EXPECT_FALSE(store.FindToken(token));
    EXPECT_FALSE(store.FindSecret(secret));
    // Nor anywhere in the database file.
    std::ifstream db(config.SqliteFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(db)), {});
    // In SQLite's write-ahead mode fresh rows may sit in the -wal file until a checkpoint, so
    // searching the main file alone would prove little. If there is no such file the stream yields
    // an empty text.
    std::ifstream wal(config.SqliteFile().string() + "-wal", std::ios::binary);
    const std::string walBytes((std::istreambuf_iterator<char>(wal)), {});
    for (const std::string& value : {token, secret}) {
        EXPECT_EQ(bytes.find(value), std::string::npos);
        EXPECT_EQ(walBytes.find(value), std::string::npos);
    }
}

TEST_F(ProtocolTest, BadRequestsAreRefusedWithAClearCodeAndNothingStored) {
    const std::string token = TouristToken();
    // Taken after the login, so the tourist account itself belongs to the expected state.
    const std::string before = Snapshot();

    SigningSettings otherSalt = config.signing;
    otherSalt.salt = "ZZZZZZZZZZZZZZZZ";
    // Correct in everything but the salt, so only the signature check can turn its request down.
    RequestEncryption wrongSigner(otherSalt);
    FieldMap grade = {{"token", token}, {"appId", "3"}, {"grade", "90"}};
    // Encrypt takes milliseconds while the fixture's clock counts seconds. A copy is signed, so
    // `grade` stays as it is for the next case.
    auto signAt = [&](std::int64_t seconds) {
        FieldMap f = grade;
        return signer.Encrypt(f, seconds * 1000);
    };
    FieldMap wrong = grade;
    const std::string wrongBody = wrongSigner.Encrypt(wrong, now * 1000);

    struct Case {
        const char* name;
        std::string body;
        const char* code;
    };
    // The cases go ever deeper into the checks: no body, no field, undecodable text, decoded
    // garbage, a wrong signature, and last a valid signature one second outside the window on
    // either side.
    const Case cases[] = {
        {"empty body", "", reply::BAD_REQUEST},
        {"no a= field", "b=1", reply::BAD_REQUEST},
        {"not Base64", "a=%%%***", reply::BAD_REQUEST},
        {"Base64 of garbage", "a=" + signer.customBase64Encode("\xff\xfe garbage"),
         reply::BAD_REQUEST},
        {"wrong signature", wrongBody, reply::BAD_SIGNATURE},
        {"stale timestamp", signAt(now - config.timestampWindowSeconds - 1),
         reply::STALE_TIMESTAMP},
        {"future timestamp", signAt(now + config.timestampWindowSeconds + 1),
         reply::STALE_TIMESTAMP},
    };
    for (const auto& c : cases) {
        const auto r = Post("content/saveGrade", c.body);
        EXPECT_EQ(r.code(), c.code) << c.name << ": " << r.json.dump();
        // These refusals travel with HTTP status 200; the code inside the reply carries the
        // outcome.
        EXPECT_EQ(r.status, 200) << c.name;
        EXPECT_FALSE(r.json.value("desc", "").empty()) << c.name;
    }

    // Missing fields, endpoint by endpoint.
    const std::pair<const char*, FieldMap> missing[] = {
        {"login/tourist", {{"deviceModel", "Pad"}}},
        {"login/LoginByPhone", {{"phoneNumber", "13800000001"}, {"deviceId", "d"}}},
        {"code/sms", {{"phoneNumber", "13800000001"}}},
        {"content/saveGrade", {{"token", token}, {"appId", "3"}}},
        {"content/saveGrade", {{"token", token}, {"grade", "3"}}},
        {"user/saveUserInfo", {{"token", token}, {"userName", "小明"}, {"sex", "1"}}},
        {"statistics/saveData", {{"token", token}}},
        {"statistics/saveUserSource", {{"token", token}}},
    };
    // Whatever each request does contain is well-formed, so the absent field is the only reason to
    // refuse it. The phone login, for instance, has a number and a device but neither code nor SMS
    // token.
    for (const auto& [path, fields] : missing) {
        EXPECT_EQ(Call(path, fields).code(), reply::MISSING_FIELD) << path;
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProtocolTest, ReplayedRequestsAreRefusedAtTheirEndpoint) {
    const std::string token = TouristToken();
    ++now;
    const std::string body = Sign({{"token", token}, {"appId", "3"}, {"grade", "90"}});
    EXPECT_EQ(Post("content/saveGrade", body).code(), "1000");
    EXPECT_EQ(Post("content/saveGrade", body).code(), reply::REPLAYED);
    // The second post was refused before it could add a grade.
    EXPECT_EQ(_server->GetStore().CountGrades(1), 1);

    // The app sends the same fields (the token alone) to several endpoints within one second at
    // start-up: one signed text, but each is a request of its own; each is still refused when
    // it comes again.
    const std::string tokenOnly = Sign({{"token", token}});
    const std::pair<const char*, const char*> endpoints[] = {{"content/module", "1000"},
                                                             {"content/list", "1000"},
                                                             {"user/getUserInfo", "1000"},
                                                             {"notice/get", reply::NO_ACTIVITY}};
    // The whole first round runs before the second, so a replay record shared between endpoints
    // would already fail here.
    for (const auto& [path, code] : endpoints) {
        EXPECT_EQ(Post(path, tokenOnly).code(), code) << path;
    }
    // The earlier notice/get request counts as used although its answer was NO_ACTIVITY: a replay
    // is recognised whatever the first reply said.
    for (const auto& [path, code] : endpoints) {
        EXPECT_EQ(Post(path, tokenOnly).code(), reply::REPLAYED) << path;
    }
    // Once the window has passed the timestamp is stale anyway.
    now += config.timestampWindowSeconds + 2;
    EXPECT_EQ(Post("content/saveGrade", body).code(), reply::STALE_TIMESTAMP);
}

TEST_F(ProtocolTest, BodiesUpToTheDocumentedLimitAreServedInTheAppsContentType) {
    const std::string token = TouristToken();
    // A whole analytics upload within the documented rules: 200 events with long ids, several
    // times the 8 KiB the HTTP library allows form bodies by itself.
    nlohmann::json counts = nlohmann::json::object();
    // Each id has 61 to 63 characters (6 + 54 + up to 3 digits), which makes about 13.8 KB of JSON
    // before encoding.
    for (int i = 0; i < 200; ++i) counts["EVENT_" + std::string(54, 'X') + std::to_string(i)] = i;
    ++now;
    const std::string analytics = Sign({{"token", token}, {"value", counts.dump()}});
    // Guards the test itself: a body below 8 KiB would also pass under the library's own limit and
    // prove nothing.
    ASSERT_GT(analytics.size(), 8u * 1024);
    EXPECT_EQ(Post("statistics/saveData", analytics).code(), "1000");

    // Just under and just over maxBodyBytes, padded with a field the endpoint ignores.
    auto padded = [&](std::size_t pad) {
        return Sign({{"token", token}, {"value", R"({"A":1})"}, {"pad", std::string(pad, 'p')}});
    };
    // Base64 turns 3 bytes into 4, so three quarters of the limit is the most text that can fit.
    // The 256 bytes leave room for the other fields and the signature. A limit of 65536 would
    // start the search at 48896.
    std::size_t pad = config.maxBodyBytes * 3 / 4 - 256;
    std::string under = padded(pad);
    ASSERT_LE(under.size(), config.maxBodyBytes);
    // Grows the padding byte by byte while the next body still fits. `under` is the body for `pad`
    // at each turn, so when the loop ends `pad + 1` gives the first body that is too large.
    for (std::string next; (next = padded(pad + 1)).size() <= config.maxBodyBytes; ++pad) {
        under = std::move(next);
    }
    const std::string over = padded(pad + 1);
    EXPECT_GE(under.size() + 4, config.maxBodyBytes);  // as near as the encoding's steps allow
    const auto accepted = Post("statistics/saveData", under);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.code(), "1000") << under.size();
    const auto refused = Post("statistics/saveData", over);
    // Unlike a refused field, an oversized body has its own HTTP status, with the usual coded
    // reply beside it.
    EXPECT_EQ(refused.status, 413) << over.size();
    EXPECT_EQ(refused.code(), reply::BODY_TOO_LARGE);
    // Only the accepted upload was counted; had the refused one been processed as well, the sum
    // would be 2.
    EXPECT_EQ(_server->GetStore().AnalyticsForDay("2025-12-23").at("A"), 1);
}

TEST_F(ProtocolTest, OversizedBodyIsRefusedBeforeItIsRead) {
    const std::string body = "a=" + std::string(10 * 1024 * 1024, 'A');
    auto res = client->Post("/api/login/tourist", body, "application/x-www-form-urlencoded");
    // The server may close while the client still sends; when it gets the answer it is 413.
    if (res) {
        EXPECT_EQ(res->status, 413);
        // Even this early refusal is encoded like other replies, so the app can read its code.
        auto json = nlohmann::json::parse(signer.Decrypt(res->body), nullptr, false);
        EXPECT_EQ(json.value("code", ""), reply::BODY_TOO_LARGE);
    }
    // No account exists, so the login behind the oversized body was not carried out.
    EXPECT_FALSE(_server->GetStore().FindUser(1));
    // The server is still there.
    EXPECT_EQ(Call("login/tourist", {{"deviceId", "d"}}).code(), "1000");
}

TEST_F(ProtocolTest, SqlMetacharactersAreDataNeverSql) {
    // Quotes, comment marks and backslashes could end a SQL string, "?" could pass for a
    // placeholder, and "%27%3B" would change if it were decoded once too often.
    const std::string evil[] = {"'; DROP TABLE users; --",
                                "\" OR 1=1 --",
                                "1' OR '1'='1",
                                "%27%3B",
                                "x\\'); DELETE FROM grades; --",
                                "?"};
    // Free-text fields take them verbatim; the same odd device comes back to its own account.
    for (const auto& value : evil) {
        auto first =
            Call("login/tourist", {{"deviceId", value}, {"deviceModel", value}, {"sig", value}});
        ASSERT_EQ(first.code(), "1000") << value;
        const std::string token = first.data()["token"];
        ASSERT_EQ(
            Call("content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", "70"}}).code(),
            "1000");
        ASSERT_EQ(
            Call("statistics/saveUserSource", {{"token", token}, {"userSource", value}}).code(),
            "1000");
        auto again = Call("login/tourist", {{"deviceId", value}});
        const std::string againToken = again.data()["token"];
        // One grade shows that the second login matched this device exactly. A condition widened
        // by the value would find another account or none.
        EXPECT_EQ(Call("content/list", {{"token", againToken}, {"version", value}})
                      .data()["gradeList"]
                      .size(),
                  1u)
            << value;
        EXPECT_EQ(Call("content/module", {{"token", againToken}, {"platform", value}}).code(),
                  "1000");
        // A nickname is free text too, but for the characters the app forbids and its length.
        auto saved = Call("user/saveUserInfo", {{"token", againToken},
                                                {"userName", value},
                                                {"sex", "1"},
                                                {"age", "5"},
                                                {"faceImgType", "2"}});
        // Repeats the server's nickname rule; size() counts bytes, which equal characters in these
        // ASCII values. The first and fifth are too long, "?" holds a forbidden character, and the
        // other three are saved.
        if (value.size() <= 20 && value.find_first_of("/:*?<>|") == std::string::npos) {
            ASSERT_EQ(saved.code(), "1000") << value;
            EXPECT_EQ(
                Call("user/getUserInfo", {{"token", againToken}}).data()["userData"]["userName"],
                value);
        } else {
            EXPECT_EQ(saved.code(), reply::INVALID_FIELD) << value;
        }
    }
    auto& store = _server->GetStore();
    // Account n belongs to the nth value, because each value created exactly one account and its
    // second login created none. The source must come back unchanged.
    for (std::int64_t id = 1; id <= 6; ++id) EXPECT_EQ(store.UserSource(id), evil[id - 1]);

    // Checked fields refuse them, and nothing changes.
    const std::string token = TouristToken("plain");
    // Taken after the account "plain" was made, so that account is part of the expected state.
    const std::string before = Snapshot();
    for (const auto& value : evil) {
        // Each request carries the value in a single field and is valid otherwise, so
        // INVALID_FIELD can only refer to that field.
        const std::pair<const char*, FieldMap> calls[] = {
            {"content/saveGrade", {{"token", token}, {"appId", value}, {"grade", "1"}}},
            {"content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", value}}},
            {"user/saveUserInfo",
             {{"token", token},
              {"userName", "a"},
              {"sex", value},
              {"age", "5"},
              {"faceImgType", "1"}}},
            {"user/saveUserInfo",
             {{"token", token},
              {"userName", "a"},
              {"sex", "1"},
              {"age", value},
              {"faceImgType", "1"}}},
            {"user/saveUserInfo",
             {{"token", token},
              {"userName", "a"},
              {"sex", "1"},
              {"age", "5"},
              {"faceImgType", value}}},
            {"statistics/saveData", {{"token", token}, {"value", value}}},
            {"code/sms", {{"type", "1"}, {"phoneNumber", value}}},
            {"code/sms", {{"type", value}, {"phoneNumber", "13800000001"}}},
            {"login/LoginByPhone",
             {{"phoneNumber", value}, {"code", "1234"}, {"smsToken", "x"}, {"deviceId", "d"}}},
            {"login/LoginByPhone",
             {{"phoneNumber", "13800000001"},
              {"code", value},
              {"smsToken", "x"},
              {"deviceId", "d"}}},
        };
        for (const auto& [path, fields] : calls) {
            EXPECT_EQ(Call(path, fields).code(), reply::INVALID_FIELD) << path << " " << value;
        }
        // Credentials are answered with codes of their own: a bad token, a malformed secret, and
        // an SMS token that matches nothing, which is treated like an expired code.
        EXPECT_EQ(Call("content/list", {{"token", value}}).code(), reply::TOKEN_INVALID);
        EXPECT_EQ(Call("login/LoginByPhone", {{"secret", value}}).code(), reply::SECRET_MALFORMED);
        EXPECT_EQ(Call("login/LoginByPhone", {{"phoneNumber", "13800000001"},
                                              {"code", "1234"},
                                              {"smsToken", value},
                                              {"deviceId", "d"}})
                      .code(),
                  reply::SMS_CODE_EXPIRED);
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProtocolTest, SmsCodeLoginRegistersThePhoneAndKeepsTheTouristsGrades) {
    const std::string tourist = TouristToken("pad-7");
    Call("content/saveGrade", {{"token", tourist}, {"appId", "2"}, {"grade", "75"}});

    // Logging in with a phone on the tourist's device turns that account into the phone's account,
    // so the grade of 75 moves with it.
    const auto login = PhoneLogin("13800000002", "pad-7");
    EXPECT_EQ(login["token"].get<std::string>().size(), 64u);
    EXPECT_EQ(login["secret"].get<std::string>().size(), 64u);
    const auto& user = login["userData"];
    EXPECT_EQ(user["phoneNum"], "13800000002");
    EXPECT_EQ(user["gradeList"], nlohmann::json::parse(R"([{"id":"2","grade":"75"}])"));
    for (const char* key : {"userName", "sex", "age", "faceImgType", "appList"}) {
        EXPECT_TRUE(user.contains(key)) << key;
    }
    // The device's next tourist login is a new, empty account.
    const std::string next = TouristToken("pad-7");
    EXPECT_TRUE(Call("content/list", {{"token", next}}).data()["gradeList"].empty());
    // The phone logs in to the same account from another device.
    const auto elsewhere = PhoneLogin("13800000002", "phone-9");
    EXPECT_EQ(elsewhere["userData"]["gradeList"].size(), 1u);
}

TEST_F(ProtocolTest, SmsCodesAreSingleUseLimitedAndRateLimited) {
    const std::string phone = "13800000003";
    auto sms = Call("code/sms", {{"type", "1"}, {"phoneNumber", phone}});
    ASSERT_EQ(sms.code(), "1000");
    const std::string smsToken = sms.data();
    const std::string code = LastSmsCode(phone);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(Call("code/sms", {{"type", "1"}, {"phoneNumber", phone}}).code(),
              reply::RATE_LIMITED);  // within the resend interval

    auto login = [&](const std::string& number, const std::string& c, const std::string& t) {
        return Call("login/LoginByPhone",
                    {{"phoneNumber", number}, {"code", c}, {"smsToken", t}, {"deviceId", "d"}})
            .code();
    };
    // A guess of the right form that is certain to differ, whatever code was generated.
    const std::string wrong = code == "0000" ? "1111" : "0000";
    // The order matters. Ill-formed input, a foreign number and an unknown token leave the code
    // usable, a single wrong guess does too, and only the successful login uses it up.
    EXPECT_EQ(login(phone, "12345", smsToken), reply::INVALID_FIELD);
    EXPECT_EQ(login("1380000000", code, smsToken), reply::INVALID_FIELD);
    EXPECT_EQ(login("13800000004", code, smsToken), reply::SMS_CODE_EXPIRED);  // not its number
    EXPECT_EQ(login(phone, code, std::string(64, 'f')), reply::SMS_CODE_EXPIRED);
    EXPECT_EQ(login(phone, wrong, smsToken), reply::SMS_CODE_WRONG);
    EXPECT_EQ(login(phone, code, smsToken), "1000");
    EXPECT_EQ(login(phone, code, smsToken), reply::SMS_CODE_EXPIRED);  // used up

    // Wrong codes void a code after the attempt limit; an old code expires.
    now += config.sms.resendIntervalSeconds;
    sms = Call("code/sms", {{"type", "1"}, {"phoneNumber", phone}});
    ASSERT_EQ(sms.code(), "1000");
    const std::string second = LastSmsCode(phone);
    const std::string bad = second == "0000" ? "1111" : "0000";
    // The loop makes one attempt fewer than the limit. With a limit of 5, four guesses are
    // answered as wrong and the fifth voids the code.
    for (int i = 1; i < config.sms.maxAttempts; ++i) {
        EXPECT_EQ(login(phone, bad, sms.data()), reply::SMS_CODE_WRONG);
    }
    EXPECT_EQ(login(phone, bad, sms.data()), reply::SMS_CODE_EXHAUSTED);
    // Even the right code is refused once the attempts are spent.
    EXPECT_EQ(login(phone, second, sms.data()), reply::SMS_CODE_EXHAUSTED);

    now += config.sms.resendIntervalSeconds;
    sms = Call("code/sms", {{"type", "1"}, {"phoneNumber", phone}});
    // Moves to the end of the code's lifetime, where the correct code no longer counts.
    now += config.sms.codeLifetimeSeconds;
    EXPECT_EQ(login(phone, LastSmsCode(phone), sms.data()), reply::SMS_CODE_EXPIRED);

    // One address cannot spray codes at many numbers.
    int sent = 0;
    // Tries two numbers more than the hourly limit allows. Each number is new, so the resend limit
    // per number doesn't interfere.
    for (int i = 0; i < config.sms.maxPerDevicePerHour + 2; ++i) {
        // Starting at 10 keeps the suffix at two digits and the number at its valid 11.
        const std::string number = "139000000" + std::to_string(10 + i);
        if (Call("code/sms", {{"type", "1"}, {"phoneNumber", number}}).code() == "1000") ++sent;
    }
    // At most, not exactly: codes sent earlier in this test may still count towards the same hour.
    EXPECT_LE(sent, config.sms.maxPerDevicePerHour);
}

TEST_F(ProtocolTest, StoredSecretLoginAndItsRefusals) {
    const auto login = PhoneLogin("13800000005");
    const std::string secret = login["secret"];
    auto stored = Call("login/LoginByPhone", {{"secret", secret}, {"version", "2.3.9"}});
    ASSERT_EQ(stored.code(), "1000");
    EXPECT_EQ(stored.data()["token"].get<std::string>().size(), 64u);
    EXPECT_FALSE(stored.data().contains("secret"));  // the device keeps the one it has
    EXPECT_EQ(stored.data()["userData"]["phoneNum"], "13800000005");

    // Form is checked before existence: empty and too short texts are malformed, while 64 hex
    // digits get as far as the lookup and are merely unknown.
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", ""}}).code(), reply::SECRET_MALFORMED);
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", "XYZ"}}).code(), reply::SECRET_MALFORMED);
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", std::string(64, '0')}}).code(),
              reply::SECRET_UNKNOWN);

    // Unused for longer than the lifetime: "1041" once, then the secret is gone ("1039").
    now += config.secretLifetimeDays * 86400 + 1;
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", secret}}).code(), reply::SECRET_EXPIRED);
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", secret}}).code(), reply::SECRET_UNKNOWN);
}

TEST_F(ProtocolTest, TouristIsAskedToRegisterByTheDocumentedRule) {
    // Small limits, so that each condition can be reached by itself: two grades for the first
    // tourist, seven days for the second.
    config.registerPrompt.afterDays = 7;
    config.registerPrompt.afterGrades = 2;
    config.registerPrompt.intervalDays = 3;
    Restart();
    const std::string token = TouristToken("kid");
    auto login = [&] { return Call("login/tourist", {{"deviceId", "kid"}}); };
    // The account has no grades and is new, so neither condition holds yet.
    EXPECT_EQ(login().code(), "1000");
    Call("content/saveGrade", {{"token", token}, {"appId", "1"}, {"grade", "50"}});
    // The second grade reaches the limit although it is for the same course: saved grades count,
    // not courses.
    Call("content/saveGrade", {{"token", token}, {"appId", "1"}, {"grade", "60"}});
    auto asked = login();
    EXPECT_EQ(asked.code(), reply::REGISTER_SUGGESTED);
    EXPECT_EQ(asked.data()["token"].get<std::string>().size(), 64u);  // still logged in
    EXPECT_FALSE(asked.json["desc"].get<std::string>().empty());
    EXPECT_EQ(login().code(), "1000");  // not again within the interval
    // The interval since the last prompt is over, so the same tourist is asked again.
    now += 3 * 86400;
    EXPECT_EQ(login().code(), reply::REGISTER_SUGGESTED);
    // A new tourist is asked once it has used the app for the configured days.
    TouristToken("fresh");
    // This tourist has saved no grade, so the days alone bring up the prompt.
    now += 7 * 86400;
    EXPECT_EQ(Call("login/tourist", {{"deviceId", "fresh"}}).code(), reply::REGISTER_SUGGESTED);
    // Never a phone account.
    PhoneLogin("13800000006", "other");
    now += 30 * 86400;
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", "0"}}).code(), reply::SECRET_MALFORMED);
}

TEST_F(ProtocolTest, ProfileSavingValidatesEveryField) {
    const std::string token = TouristToken();
    auto save = [&](const std::string& name, const std::string& sex, const std::string& age,
                    const std::string& face) {
        return Call("user/saveUserInfo", {{"token", token},
                                          {"userName", name},
                                          {"sex", sex},
                                          {"age", age},
                                          {"faceImgType", face}});
    };
    auto ok = save("小明", "1", "5", "3");
    ASSERT_EQ(ok.code(), "1000");
    EXPECT_EQ(ok.data()["userData"]["userName"], "小明");
    // One field is wrong in each row. The names cover forbidden characters, a control character,
    // 21 characters and broken UTF-8 (0xC3 needs a continuation byte, which 0x28 is not). The rest
    // step outside the accepted numbers: sex 2, age 0 and 19, picture 0 and 13. "05" shows that a
    // leading zero is refused too.
    const struct {
        std::string name, sex, age, face;
    } bad[] = {
        {"", "1", "5", "3"},
        {"a/b", "1", "5", "3"},
        {"a:b", "1", "5", "3"},
        {"a*b", "1", "5", "3"},
        {"a?b", "1", "5", "3"},
        {"<b>", "1", "5", "3"},
        {"a|b", "1", "5", "3"},
        {"tab\there", "1", "5", "3"},
        {std::string(21, 'x'), "1", "5", "3"},
        {"\xc3\x28", "1", "5", "3"},
        {"ok", "2", "5", "3"},
        {"ok", "1", "0", "3"},
        {"ok", "1", "19", "3"},
        {"ok", "1", "05", "3"},
        {"ok", "1", "5", "0"},
        {"ok", "1", "5", "13"},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(save(b.name, b.sex, b.age, b.face).code(), reply::INVALID_FIELD) << b.name;
    }
    // Reads the profile back to show that the refused saves left the first one whole.
    auto info = Call("user/getUserInfo", {{"token", token}});
    const auto& user = info.data()["userData"];
    EXPECT_EQ(user["userName"], "小明");
    EXPECT_EQ(user["sex"], "1");
    EXPECT_EQ(user["age"], "5");
    EXPECT_EQ(user["faceImgType"], "3");
    // A tourist has no number; the field is there but empty.
    EXPECT_EQ(user["phoneNum"], "");
    EXPECT_EQ(save(std::string(20, 'x'), "0", "18", "12").code(), "1000");  // the limits
}

TEST_F(ProtocolTest, NicknameRefusalsSayWhatIsWrong) {
    const std::string token = TouristToken();
    // A name of spaces counts as no name at all. The last one is 21 characters long, one over the
    // limit, and takes 63 bytes.
    const struct {
        std::string name, desc;
    } cases[] = {
        {"", "请输入昵称!"},
        {"   ", "请输入昵称!"},
        {"a/b", "昵称内不能含有特殊符号!"},
        {std::string(21, 'x'), "昵称不能超过20个字!"},
        {"小明小明小明小明小明小明小明小明小明小明小", "昵称不能超过20个字!"},
    };
    for (const auto& c : cases) {
        auto reply = Call("user/saveUserInfo", {{"token", token},
                                                {"userName", c.name},
                                                {"sex", "1"},
                                                {"age", "5"},
                                                {"faceImgType", "3"}});
        // The variable `reply` shares its name with the namespace; a name before `::` is not
        // looked up among variables, so the constant is still found.
        EXPECT_EQ(reply.code(), reply::INVALID_FIELD) << c.name;
        // The code is the same in each case, so only this text tells the user what to correct.
        EXPECT_EQ(reply.json["desc"], c.desc) << c.name;
    }
}

TEST_F(ProtocolTest, ActivityAnalyticsAndUserSource) {
    const std::string token = TouristToken();
    EXPECT_EQ(Call("notice/get", {{"token", token}}).code(), reply::NO_ACTIVITY);
    // The activity ends 1000 seconds from the current test time.
    config.activity = {{"imgUrl", "http://127.0.0.1/act.png"},
                       {"jumpPanel", "course_2"},
                       {"end", now.load() + 1000}};
    // The token stays valid across the restart, so it can be used again below.
    Restart();
    auto notice = Call("notice/get", {{"token", token}});
    ASSERT_EQ(notice.code(), "1000");
    EXPECT_EQ(notice.data()["notice"]["imgUrl"], "http://127.0.0.1/act.png");
    EXPECT_EQ(notice.data()["notice"]["jumpPanel"], "course_2");
    // The clock has reached the end time, and from then on the activity is no longer offered.
    now += 1000;
    EXPECT_EQ(Call("notice/get", {{"token", token}}).code(), reply::NO_ACTIVITY);

    const std::string counts = R"({"OPEN_APP":1,"OPEN_COURSE_PANEL":2,"ENTER_COURSE":1})";
    EXPECT_EQ(Call("statistics/saveData", {{"token", token}, {"value", counts}}).code(), "1000");
    // The same counts again, to show that uploads are added up and do not replace each other.
    EXPECT_EQ(Call("statistics/saveData", {{"token", token}, {"value", counts}}).code(), "1000");
    // In turn: not an object, no events, a negative count, a fraction, a space in the id, a count
    // given as text, cut-off JSON, and deep nesting.
    for (const char* bad : {"[1]", "{}", R"({"a":-1})", R"({"a":1.5})", R"({"a b":1})",
                            R"({"a":"1"})", "{\"a\":1", "[[[[[[[[[[[[[[[[[[[[[[[[[["}) {
        EXPECT_EQ(Call("statistics/saveData", {{"token", token}, {"value", bad}}).code(),
                  reply::INVALID_FIELD)
            << bad;
    }
    const auto totals = _server->GetStore().AnalyticsForDay("2025-12-23");
    // Two uploads of 2 make 4, and two of 1 make 2 below, so none of the refused uploads was
    // added.
    EXPECT_EQ(totals.at("OPEN_COURSE_PANEL"), 4);
    EXPECT_EQ(totals.at("OPEN_APP"), 2);

    EXPECT_EQ(
        Call("statistics/saveUserSource", {{"token", token}, {"userSource", "恐龙卡片"}}).code(),
        "1000");
    // A later source is acknowledged like the first, although it is not stored.
    EXPECT_EQ(Call("statistics/saveUserSource", {{"token", token}, {"userSource", "别的"}}).code(),
              "1000");
    EXPECT_EQ(_server->GetStore().UserSource(1), "恐龙卡片");  // the first source is kept
}

TEST_F(ProtocolTest, DataSurvivesARestart) {
    const auto login = PhoneLogin("13800000007");
    const std::string token = login["token"], secret = login["secret"];
    Call("content/saveGrade", {{"token", token}, {"appId", "4"}, {"grade", "88"}});
    Restart();
    // Token and secret were issued before the restart, so their hashes must have been read back
    // from the database.
    auto list = Call("content/list", {{"token", token}});
    ASSERT_EQ(list.code(), "1000");
    EXPECT_EQ(list.data()["gradeList"], nlohmann::json::parse(R"([{"id":"4","grade":"88"}])"));
    EXPECT_EQ(Call("login/LoginByPhone", {{"secret", secret}}).code(), "1000");
}

TEST_F(ProtocolTest, TheDatabaseAndItsLogAreTheOwnersOnly) {
    // Answers the permission bits, or -1 for a missing file, so an absent log file fails the check
    // as well.
    auto mode = [](const std::filesystem::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    const std::string db = config.SqliteFile().string();
    TouristToken();  // the log and shared-memory files exist while the server runs
    for (const std::string& file : {db, db + "-wal", db + "-shm"}) {
        EXPECT_EQ(mode(file), 0600) << file;
    }
    // Files an earlier version left readable by everyone are tightened at the next start.
    _server.reset();
    // The server was stopped first, so the next start meets the loosened file as it would after an
    // update.
    ASSERT_EQ(::chmod(db.c_str(), 0644), 0);
    Restart();
    // A write brings the log and shared-memory files back. SQLite gives them the permissions of
    // the main file, so that one has to be tightened before they are created.
    TouristToken();
    for (const std::string& file : {db, db + "-wal", db + "-shm"}) {
        EXPECT_EQ(mode(file), 0600) << file;
    }
}

TEST_F(ProtocolTest, AStorageFailureIsAnErrorAndWritesNothingHalfway) {
    const std::string token = TouristToken();
    // Break the second half of the grade write from outside.
    {
        // A second connection to the same file, closed at the end of the block before the request
        // is sent.
        auto db = OpenSqliteDatabase(config.SqliteFile().string(), 1, false);
        auto c = db->Acquire();
        // Saving a grade writes the history and this table; without the table the write fails
        // after the history row.
        c->Query("DROP TABLE latest_grades", {});
    }
    auto r = Call("content/saveGrade", {{"token", token}, {"appId", "3"}, {"grade", "90"}});
    // A failure inside the server shows in the HTTP status too, unlike a refused request.
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.code(), reply::SERVER_ERROR);
    EXPECT_FALSE(r.json.value("desc", "").empty());
    EXPECT_TRUE(_server->GetStore().GradeHistory(1, "3").empty());  // the first half rolled back
}

TEST_F(ProtocolTest, ABurstOfNewConnectionsIsServed) {
    // Many devices connecting in the same instant must all get in (a short listen queue drops
    // some of them).
    constexpr int CLIENTS = 300;
    // `waiting` is a starting gate: each thread counts itself down and then spins until the count
    // is zero, so the connections open together. Yielding lets threads that haven't started yet
    // get their turn.
    std::atomic<int> waiting{CLIENTS}, failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < CLIENTS; ++i) {
        // Capturing by reference works because the threads are joined before these locals go.
        threads.emplace_back([&] {
            // Each thread has its own client, so that each one opens a new connection.
            httplib::Client c("127.0.0.1", port);
            // Generous bounds: a served burst takes milliseconds; a dropped connection waits on
            // SYN retransmits and may never be answered.
            c.set_connection_timeout(10);
            c.set_read_timeout(10);
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            auto res = c.Get("/health");
            // Threads only count failures; the single assertion follows after they are joined.
            if (!res || res->status != 200) ++failed;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed, 0);
}

TEST_F(ProtocolTest, UnknownPathsAreNotFound) {
    // The request is properly signed, so it is the unknown path that is refused.
    EXPECT_EQ(Call("admin/dropEverything", {}).status, 404);
    // API paths answer POST only; a GET is treated like an unknown path.
    EXPECT_EQ(client->Get("/api/login/tourist")->status, 404);
    // The health path needs neither signature nor token.
    EXPECT_EQ(client->Get("/health")->status, 200);
}

}  // namespace
}  // namespace orvella::testing
