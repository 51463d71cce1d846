/*
 * Checks how WebRequest ends a request for each kind of outcome: a callback, one resend, a dialog,
 * a toast or silence. A test registers a handler with Api, starts the HTTPS server, sends, and
 * runs frames until a condition holds. It then compares calls, which holds what the callback got,
 * with received, which holds what the server got. Handlers run on server threads, so the flags and
 * counters they share with a test are atomic. The SecretMask tests at the end need no server and
 * check which values are hidden when a message is turned into text.
 */
#include <future>
#include <set>

#include "src/net/SecretMask.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

// One run of the callback. It holds copies, because the callback gets references that need not
// live on after it returns.
struct Call {
    std::string code;
    nlohmann::json reply;
};

class WebRequestTest : public NetFixture {
protected:
    // Each run of the returned callback adds one entry, so a callback that runs twice shows as a
    // size of 2 and one that never runs as an empty list. All requests of a test share the list;
    // tests that loop over cases clear it first.
    WebRequest::Callback Record() {
        return [this](const std::string& code, const nlohmann::json& reply) {
            calls.push_back({code, reply});
        };
    }
    std::vector<Call> calls;
};

TEST_F(WebRequestTest, OfflineShowsToastSendsNothingAndNeverCallsBack) {
    // The handler and the server are up although nothing should arrive: a request count of 0 then
    // means that nothing was sent, not that nobody was listening.
    Api("/api/x", [](const FieldMap&) { return Reply{{{"code", "1000"}}}; });
    server.Start();
    online = false;
    web.HttpRequest({{"a", "1"}}, server.Url("/api/x"), Record());
    // There is no event to wait for, so a few frames give a wrongly queued request the chance to
    // go out.
    for (int i = 0; i < 20; ++i) {
        web.Update();
    }
    EXPECT_EQ(prompts.toasts, std::vector<std::string>{"没有网络了！请连接网络！"});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_EQ(web.PendingRequests(), 0u);
}

TEST_F(WebRequestTest, SignedRequestReachesServerAndReplyIsDecoded) {
    Api("/api/x", [](const FieldMap& fields) {
        return Reply{{{"code", 1000}, {"desc", "ok"}, {"data", {{"echo", fields.at("name")}}}}};
    });
    server.Start();
    // The space and the non-ASCII characters have to survive form encoding, encryption and the
    // reply. The handler echoes the field as the server decoded it, so equal text proves both
    // directions.
    web.HttpRequest({{"name", "小 明"}, {"token", "t"}}, server.Url("/api/x"), Record());
    Frames([this] { return !calls.empty(); });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, "1000");  // a number reads through its text form
    EXPECT_EQ(calls[0].reply["data"]["echo"], "小 明");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].status, SignedRequestStatus::Ok);
    // The test did not pass this field, so it was added on the way out.
    EXPECT_EQ(received[0].fields.at("w-appId"), encryption.wAppId());
    EXPECT_EQ(headers[0], "jrzip|application/x-www-form-urlencoded;charset=utf-8");
}

TEST_F(WebRequestTest, TokenOnlyFormReadsTheTokenAtCallTime) {
    Api("/api/x", [](const FieldMap& fields) {
        return Reply{{{"code", "1000"}, {"data", fields.at("token")}}};
    });
    server.Start();
    token = "current";
    web.HttpRequest(server.Url("/api/x"), Record());
    // Changed before the test has run a frame. A token read only once frames run would come back
    // as "later".
    token = "later";
    Frames([this] { return !calls.empty(); });
    EXPECT_EQ(calls[0].reply["data"], "current");
}

// A transport failure (nothing listens yet) shows one dialog; after the server comes up,
// confirming resends and the callback runs once.
TEST_F(WebRequestTest, TransportFailureShowsOneDialogAndRetrySucceeds) {
    int port = 0;
    {
        // The probe finds a free port and is destroyed at the end of the block, so nothing listens
        // there when the request goes out, yet the number is known for starting the real server
        // later.
        TestHttpsServer probe(identity.cert.get(), identity.key.get());
        probe.Start();
        port = probe.Port();
    }
    std::string url = "https://127.0.0.1:" + std::to_string(port) + "/api/x";
    web.HttpRequest({{"a", "1"}}, url, Record());
    Frames([this] { return prompts.dialogCount > 0; });
    // Further frames must not open a second dialog for the same failure.
    for (int i = 0; i < 20; ++i) {
        web.Update();
    }
    ASSERT_EQ(prompts.dialogCount, 1);
    EXPECT_EQ(prompts.dialogs[0].text, "网络错误,请连接网络后重试！");
    EXPECT_EQ(prompts.dialogs[0].confirmText, "重试");

    Api("/api/x", [](const FieldMap&) { return Reply{{{"code", "1000"}}}; });
    // The waiting request keeps its URL, so the server has to come up on exactly the port that
    // failed before.
    server.Start(port);
    ASSERT_EQ(server.Port(), port);
    prompts.Answer(true);
    Frames([this] { return !calls.empty(); });
    // Frames returns at the first callback; settling before the count leaves room for a wrong
    // second one to show.
    Settle();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(prompts.dialogCount, 1);
}

// A quiet report: offline nothing is sent and nothing shown; a transport failure or an
// undecodable reply is dropped without a dialog or callback; a reply reaches the callback.
TEST_F(WebRequestTest, AQuietRequestShowsNothingWhenItFailsAndAnswersWhenItWorks) {
    std::atomic<bool> garbled{true};
    Api("/api/x", [&](const FieldMap&) {
        return garbled ? Reply::Raw("%%%not-base64%%%") : Reply{{{"code", "1000"}}};
    });
    int closedPort = 0;
    {
        TestHttpsServer probe(identity.cert.get(), identity.key.get());
        probe.Start();
        closedPort = probe.Port();
    }
    server.Start();
    // The flag is switched back right after the call, before any frame, so the request is dropped
    // only if reachability is checked inside the call itself.
    online = false;
    web.HttpRequestQuietly({{"a", "1"}}, server.Url("/api/x"), Record());
    online = true;
    web.HttpRequestQuietly({{"a", "2"}}, "https://127.0.0.1:" + std::to_string(closedPort) + "/x",
                           Record());
    web.HttpRequestQuietly({{"a", "3"}}, server.Url("/api/x"), Record());
    Frames([this] { return web.PendingRequests() == 0; });
    Settle();
    EXPECT_TRUE(prompts.toasts.empty());
    EXPECT_EQ(prompts.dialogCount, 0);
    EXPECT_TRUE(calls.empty());
    // Of the three requests only the one with a=3 counts: a=1 was dropped offline and a=2 went to
    // the closed port.
    EXPECT_EQ(server.Requests(), 1);

    garbled = false;
    web.HttpRequestQuietly({{"a", "4"}}, server.Url("/api/x"), Record());
    Frames([this] { return !calls.empty(); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, "1000");
}

// Replies that do not decode count as empty: a dialog, and cancelling drops the request.
TEST_F(WebRequestTest, UndecodableRepliesOfferRetryAndCancelDrops) {
    // One reply for each stage that can fail: an empty body, text that is not base64, base64
    // around broken JSON, and valid JSON that is an array and not an object.
    const std::vector<Reply> bad = {
        Reply::Raw(""),
        Reply::Raw("%%%not-base64%%%"),
        Reply::Raw(RequestEncryption().customBase64Encode("{not json")),
        Reply::Raw(RequestEncryption().customBase64Encode("[1,2]")),
    };
    std::atomic<size_t> next{0};
    // Each request takes the next bad reply. Cancelling sends nothing again, so next stays in step
    // with i; the remainder keeps the index in range if an extra request did arrive.
    Api("/api/x", [&](const FieldMap&) { return bad[next.fetch_add(1) % bad.size()]; });
    server.Start();
    for (size_t i = 0; i < bad.size(); ++i) {
        web.HttpRequest({{"a", std::to_string(i)}}, server.Url("/api/x"), Record());
        // The list must be empty again after each Answer, or this wait would be met by the dialog
        // of the round before.
        Frames([&] { return prompts.dialogs.size() == 1; });
        EXPECT_EQ(prompts.dialogs[0].text, "网络错误,请连接网络后重试！") << i;
        prompts.Answer(false);
    }
    Settle();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(web.PendingRequests(), 0u);
}

// "1003": one login, one resend with the new token, signed afresh; a second "1003" for the
// resend reaches the callback.
TEST_F(WebRequestTest, Code1003LogsInOnceAndResendsOnceWithTheNewToken) {
    std::atomic<bool> alwaysExpired{false};
    Api("/api/user", [&](const FieldMap& fields) {
        // In the first case the token "old" gives "1003" and the resend with "new" gives "1000".
        // In the second case the flag makes the resend fail too, and that "1003" has to reach the
        // callback without another login.
        bool expired = fields.at("token") == "old" || alwaysExpired.load();
        return Reply{{{"code", expired ? "1003" : "1000"}}};
    });
    server.Start();
    struct Case {
        bool bSecondAlsoExpired;
        std::string expectedCode;
    };
    for (const Case& c : {Case{false, "1000"}, Case{true, "1003"}}) {
        calls.clear();
        received.clear();
        alwaysExpired = c.bSecondAlsoExpired;
        token = "old";
        int logins = 0;
        web.SetRelogin([&](std::function<void()> done) {
            ++logins;
            // The token must change before done runs, since done sets off the resend. Here it runs
            // inside the hook itself, so the resend path must also cope with a login that finishes
            // at once.
            token = "new";
            done();
        });
        // The token is passed as an ordinary field with its old value, so the resend has to
        // replace it in the stored fields.
        web.HttpRequest({{"token", token}, {"x", "1"}}, server.Url("/api/user"), Record());
        Frames([this] { return !calls.empty(); });
        Settle();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].code, c.expectedCode);
        EXPECT_EQ(logins, 1);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].fields["token"], "old");
        EXPECT_EQ(received[1].fields["token"], "new");
        EXPECT_EQ(received[1].status, SignedRequestStatus::Ok);
        // Different signatures, together with the Ok status, show that the resend was signed over
        // the new token and did not reuse the old signature.
        EXPECT_NE(received[0].signature, received[1].signature);
    }
}

// StopHttpRequest drops requests in flight and requests waiting at a retry dialog alike.
TEST_F(WebRequestTest, StopHttpRequestDropsEverythingPending) {
    std::promise<void> release;
    // Both slow handlers wait on the same gate, which takes a shared_future: each may hold its own
    // copy.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> arrived{0};
    // The gate is held by value: server threads may still be leaving the handler when the test
    // body has ended.
    Api("/api/slow", [&arrived, gate](const FieldMap&) {
        // Counted before the wait, so that a count of 2 means both requests are inside the handler
        // with no reply sent.
        arrived.fetch_add(1);
        gate.wait();
        return Reply{{{"code", "1000"}}};
    });
    Api("/api/empty", [](const FieldMap&) { return Reply::Raw(""); });
    server.Start();
    // This request gets an empty reply and waits at its dialog, while the next two hang in the
    // slow handler; the stop then meets both kinds at once.
    web.HttpRequest({{"a", "1"}}, server.Url("/api/empty"), Record());
    Frames([this] { return prompts.dialogs.size() == 1; });
    web.HttpRequest({{"a", "2"}}, server.Url("/api/slow"), Record());
    web.HttpRequest({{"a", "3"}}, server.Url("/api/slow"), Record());
    Frames([&] { return arrived.load() == 2; });

    web.StopHttpRequest();
    // Released only after the stop, so the replies come when their requests are already gone. The
    // frames below give them time to turn up wrongly in calls.
    release.set_value();
    prompts.Answer(true);  // the dialog outlived its request
    for (int i = 0; i < 50; ++i) {
        web.Update();
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(web.PendingRequests(), 0u);
    EXPECT_EQ(client.ActiveCount(), 0u);
    // Still the first dialog only: confirming it after the stop neither resent the request nor led
    // to a new failure.
    EXPECT_EQ(prompts.dialogCount, 1);
}

// The server refuses a repeated signature as a replay, so an identical request waits for the next
// second and goes out signed with a new timestamp.
TEST_F(WebRequestTest, IdenticalRequestsInOneSecondAreSignedApart) {
    Api("/api/x", [](const FieldMap&) { return Reply{{{"code", "1000"}}}; });
    server.Start();
    web.HttpRequest({{"deviceId", "d"}}, server.Url("/api/x"), Record());
    web.HttpRequest({{"deviceId", "d"}}, server.Url("/api/x"), Record());
    // Differs in one field, so its signature differs from the others even with an equal timestamp.
    web.HttpRequest({{"deviceId", "e"}}, server.Url("/api/x"), Record());
    Frames([this] { return calls.size() == 3; });
    ASSERT_EQ(received.size(), 3u);
    std::set<std::string> signatures;
    std::set<int64_t> stamps;
    for (const SignedRequest& r : received) {
        EXPECT_EQ(r.status, SignedRequestStatus::Ok);
        signatures.insert(r.signature);
        // Only the identical pair is compared by time. The request for "e" may share its timestamp
        // with one of them, so counting it would make the expected number unclear. The pair must
        // give two stamps, and all three requests three signatures.
        if (r.fields.at("deviceId") == "d") {
            stamps.insert(r.timestampMs);
        }
    }
    EXPECT_EQ(signatures.size(), 3u);
    EXPECT_EQ(stamps.size(), 2u);
}

// "1005": the server saw the same signed text before (the app's previous run sent the same login
// a moment ago); the request is signed again in a later second and sent once more, and a second
// refusal reaches the callback.
TEST_F(WebRequestTest, Code1005IsSignedAgainInALaterSecondAndSentOnceMore) {
    std::atomic<bool> alwaysReplayed{false};
    std::atomic<int> seen{0};
    Api("/api/login", [&](const FieldMap&) {
        // fetch_add returns the value before the increment, so the first request of a case sees 0
        // and is refused. The second sees 1 and passes, unless alwaysReplayed is set. The
        // increment stands on the left of the || so that it happens for every request.
        const bool replayed = seen.fetch_add(1) == 0 || alwaysReplayed.load();
        return Reply{{{"code", replayed ? "1005" : "1000"}, {"desc", "重复的请求"}}};
    });
    server.Start();
    struct Case {
        bool bSecondAlsoReplayed;
        std::string expectedCode;
    };
    for (const Case& c : {Case{false, "1000"}, Case{true, "1005"}}) {
        SCOPED_TRACE(c.expectedCode);
        calls.clear();
        received.clear();
        // Back to 0, so that the first request of the second case is refused as well.
        seen = 0;
        alwaysReplayed = c.bSecondAlsoReplayed;
        web.HttpRequest({{"deviceId", "d"}, {"sig", "tarv"}}, server.Url("/api/login"), Record());
        Frames([this] { return !calls.empty(); });
        Settle();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].code, c.expectedCode);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1].status, SignedRequestStatus::Ok);
        // The resend must carry a later time, or its signed text would be the same again and be
        // refused for the same reason.
        EXPECT_GT(received[1].timestampMs, received[0].timestampMs);
        // This retry is silent: the user sees neither a toast nor a dialog, even when the second
        // answer is a refusal too.
        EXPECT_TRUE(prompts.toasts.empty());
        EXPECT_TRUE(prompts.dialogs.empty());
    }
}

// Which keys are masked on each side: credentials and personal values everywhere; "code" only
// where it is the SMS code (a request), not where it is the reply's status.
TEST(SecretMask, KeysMaskedOnEachSide) {
    struct Case {
        const char* key;
        bool request;
        bool reply;
    };
    // Device ids appear in two spellings, and both must be masked. "code" is the one row whose two
    // sides differ; a change that treats requests and replies alike fails there.
    const Case cases[] = {
        {"token", true, true},       {"smsToken", true, true},      {"secret", true, true},
        {"loginSecret", true, true}, {"phoneNumber", true, true},   {"phoneNum", true, true},
        {"mobile", true, true},      {"deviceId", true, true},      {"DeviceID", true, true},
        {"link", true, true},        {"code", true, false},         {"sig", false, false},
        {"version", false, false},   {"deviceModel", false, false}, {"desc", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IsSecretKey(c.key, MessageSide::Request), c.request);
        EXPECT_EQ(IsSecretKey(c.key, MessageSide::Reply), c.reply);
    }
}

TEST(SecretMask, RequestLineMasksSecretsButKeepsOtherFields) {
    std::string line = MaskedRequestLine({{"token", "T0K"},
                                          {"secret", "S3C"},
                                          {"code", "123456"},
                                          {"smsToken", "SMS"},
                                          {"phoneNumber", "13800000000"},
                                          {"deviceId", "dev-1"},
                                          {"sig", "tarv"},
                                          {"type", ""}});
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // without scanning the line.
    EXPECT_EQ(line.rfind("SendData:", 0), 0u);
    // Looks for the values and not the keys: a key may stay readable as long as its value is gone.
    for (const char* secret : {"T0K", "S3C", "123456", "SMS", "13800000000", "dev-1"}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(line.find("deviceId=***"), std::string::npos);
    EXPECT_NE(line.find("sig=tarv"), std::string::npos);
    EXPECT_NE(line.find("type="), std::string::npos);  // an empty value is shown as empty
}

TEST(SecretMask, ReplyLineMasksSecretsAtAnyDepth) {
    // None of the texts in hidden may appear in the masked line, and each text in shown must.
    // Either list may be empty, which skips that check.
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> hidden;
        std::vector<std::string> shown;
    };
    // Covers secrets nested in objects and lists, and a plain string directly under "data", which
    // is masked whole, while an object there is searched key by key. An empty token stays visible
    // as empty. Text that is not JSON cannot be searched by key, so only its length is given:
    // "token=T0K secret" is 6 + 3 + 1 + 6 = 16 bytes.
    const Case cases[] = {
        {"phone login",
         R"({"code":"1000","desc":"ok","data":{"token":"T0K","secret":"S3C",)"
         R"("userData":{"phoneNum":"13800000000","userName":"小明","appList":["1"]}}})",
         {"T0K", "S3C", "13800000000"},
         {R"("code":"1000")", R"("userName":"小明")", R"("token":"***")"}},
        {"sms token as bare data",
         R"({"code":"1000","data":"SMSTOKEN"})",
         {"SMSTOKEN"},
         {R"("data":"***")"}},
        {"scan link",
         R"({"code":"1000","data":{"link":"https://h/scan?s=SESSION"}})",
         {"SESSION"},
         {R"("link":"***")"}},
        {"secrets in a list", R"({"data":[{"token":"A1"},{"token":"B2"}]})", {"A1", "B2"}, {}},
        {"empty token stays empty",
         R"({"code":"1003","data":{"token":""}})",
         {},
         {R"("token":"")"}},
        {"not JSON", "token=T0K secret", {"T0K"}, {"16 bytes, not JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = MaskedReplyLine(c.reply);
        // The whole line is printed on failure, which is acceptable because the secrets in the
        // table are made up.
        EXPECT_EQ(line.rfind("Reply: ", 0), 0u) << line;
        for (const std::string& hidden : c.hidden) {
            EXPECT_EQ(line.find(hidden), std::string::npos) << line;
        }
        for (const std::string& shown : c.shown) {
            EXPECT_NE(line.find(shown), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace orvella::testing
