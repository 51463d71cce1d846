// No downgrades: the client speaks https only, to every address and through every redirect.
// Plain http is for loopback test set-ups that say so (bAllowLoopbackHttp), and then only to a
// loopback peer. A refused transfer fails like a dead network: nothing reaches the plain server.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <thread>

#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

// A plain HTTP server on every interface, counting the requests it sees.
class PlainHttpServer {
public:
    PlainHttpServer() {
        _server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        _server.Get("/x", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain", "text/plain");
        });
        _server.set_keep_alive_max_count(1);  // closed after each reply: a quick stop
        port = _server.bind_to_any_port("0.0.0.0");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~PlainHttpServer() {
        _server.stop();
        _thread.join();
    }
    std::string Url(const std::string& host) const {
        return "http://" + host + ":" + std::to_string(port) + "/x";
    }

    std::atomic<int> requests{0};
    int port = 0;

private:
    httplib::Server _server;
    std::thread _thread;
};

// An IPv4 address of this machine outside loopback, or empty.
std::string NonLoopbackAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::string found;
    for (ifaddrs* a = list; a != nullptr && found.empty(); a = a->ifa_next) {
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            if (!HttpClient::IsLoopbackHost(text)) {
                found = text;
            }
        }
    }
    freeifaddrs(list);
    return found;
}

class DowngradeTest : public NetFixture {
protected:
    // Fetches url as text; answers whether the text arrived (false: the transfer failed).
    bool Fetch(const std::string& url) {
        bool done = false;
        bool ok = false;
        web.DownloadText(url, [&](const std::string& text) {
            done = true;
            ok = text == "plain";
        });
        Frames([&] { return done; });
        return ok;
    }
};

TEST_F(DowngradeTest, PlainHttpOnlyToLoopbackAndOnlyWhenTheSetUpAllowsIt) {
    PlainHttpServer plain;
    server.Http().Get("/to-plain", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.Url("127.0.0.1"));
    });
    const std::string outside = NonLoopbackAddress();
    server.Http().Get("/to-outside", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.Url(outside));
    });
    server.Start();

    struct Case {
        const char* name;
        std::string url;
        bool bAllowLoopbackHttp;
        bool bFetched;
    };
    std::vector<Case> cases = {
        {"http address", plain.Url("127.0.0.1"), false, false},
        {"https redirected to http", server.Url("/to-plain"), false, false},
        {"http to loopback, allowed", plain.Url("127.0.0.1"), true, true},
        {"http to localhost, allowed", plain.Url("localhost"), true, true},
        {"https redirected to loopback http, allowed", server.Url("/to-plain"), true, true},
        {"http to a name outside, allowed set-up", "http://example.invalid/x", true, false},
    };
    if (!outside.empty()) {
        // The name check passes (the first URL is loopback); the connected peer is not.
        cases.push_back(
            {"redirected to http outside, allowed set-up", server.Url("/to-outside"), true, false});
        cases.push_back(
            {"http to an address outside, allowed set-up", plain.Url(outside), true, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTlsSettings tls = client.Tls();
        tls.bAllowLoopbackHttp = c.bAllowLoopbackHttp;
        client.SetTls(tls);
        const int before = plain.requests.load();
        prompts.toasts.clear();
        EXPECT_EQ(Fetch(c.url), c.bFetched);
        EXPECT_EQ(plain.requests.load() - before, c.bFetched ? 1 : 0);
        if (!c.bFetched) {
            EXPECT_EQ(prompts.toasts.size(), 1u);  // the download's failure toast
        }
    }
}

}  // namespace
}  // namespace orvella::testing
