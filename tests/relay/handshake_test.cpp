// Each upstream kind through the running relay, against scripted proxies
// that reply a byte at a time: the exact bytes each side receives, refusals,
// a proxy that never answers, and one that refuses connections.

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "proxy/relay/socket_proxy.h"
#include "proxy/relay/upstream_connect.h"
#include "tests/support/relay_harness.h"
#include "tests/support/test_sockets.h"

namespace {

std::string Port(std::uint16_t port) { return Octets({port >> 8, port & 0xFF}); }

struct Exchange {
    std::string request;  // what the proxy must receive
    std::string reply;
};

struct Case {
    const char* what;
    const char* scheme;
    const char* user;
    const char* password;
    std::string browser;               // the browser's request
    std::vector<Exchange> exchanges;   // the handshake
    std::string origin;                // what reaches the origin; empty: the browser is closed unanswered
};

const std::string kSocks4Granted = Octets({0, 0x5A, 0, 0, 0, 0, 0, 0});

std::vector<Case> Cases() {
    const std::string get = "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n";
    const std::string connect = "CONNECT host.test:443 HTTP/1.1\r\n\r\n";
    return {
        {"socks4 by address", "socks4", "", "", "GET http://127.0.0.1:8080/x?y HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         {{Octets({4, 1}) + Port(8080) + Octets({127, 0, 0, 1, 0}), kSocks4Granted}},
         "GET /x?y HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"socks4 rejected", "socks4", "", "", get,
         {{Octets({4, 1, 0, 80, 127, 0, 0, 1, 0}), Octets({0, 0x5B, 0, 0, 0, 0, 0, 0})}}, ""},
        {"socks4 cannot reach IPv6", "socks4", "", "", "CONNECT [::1]:443 HTTP/1.1\r\n\r\n", {}, ""},
        {"socks4a cannot name IPv6", "socks4a", "", "", "CONNECT [::1]:443 HTTP/1.1\r\n\r\n", {}, ""},
        {"socks4a names the target", "SOCKS4A", "", "", "GET http://origin.test:81/ HTTP/1.1\r\n\r\n",
         {{Octets({4, 1}) + Port(81) + Octets({0, 0, 0, 1}) + "anonymous" + Octets({0}) + "origin.test" + Octets({0}),
           kSocks4Granted}},
         "GET / HTTP/1.1\r\n\r\n"},
        {"socks5 credentials and IPv6", "socks5", "alice", "s3cret", "GET http://[::1]:8080/v6 HTTP/1.1\r\n\r\n",
         {{Octets({5, 2, 2, 0}), Octets({5, 2})},
          {Octets({1, 5}) + "alice" + Octets({6}) + "s3cret", Octets({1, 0})},
          {Octets({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) + Port(8080),
           Octets({5, 0, 0, 3, 4}) + "bnd." + Octets({0, 1})}},
         "GET /v6 HTTP/1.1\r\n\r\n"},
        {"socks5 refused", "socks5", "", "", get,
         {{Octets({5, 1, 0}), Octets({5, 0})},
          {Octets({5, 1, 0, 1, 127, 0, 0, 1, 0, 80}), Octets({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}},
         ""},
        // socks5h leaves names to the proxy; an IPv4 literal still goes as an address.
        {"socks5h names the target", "socks5h", "", "", "GET http://private.test:8080/a HTTP/1.1\r\n\r\n",
         {{Octets({5, 1, 0}), Octets({5, 0})},
          {Octets({5, 1, 0, 3, 12}) + "private.test" + Port(8080), Octets({5, 0, 0, 1, 0, 0, 0, 0, 0, 0})}},
         "GET /a HTTP/1.1\r\n\r\n"},
        {"socks5h with an address", "socks5h", "", "", "GET http://10.1.2.3/b HTTP/1.1\r\n\r\n",
         {{Octets({5, 1, 0}), Octets({5, 0})},
          {Octets({5, 1, 0, 1, 10, 1, 2, 3}) + Port(80), Octets({5, 0, 0, 1, 0, 0, 0, 0, 0, 0})}},
         "GET /b HTTP/1.1\r\n\r\n"},
        {"https with credentials", "https", "Aladdin", "open sesame", "GET http://host.test:81/p HTTP/1.0\r\n\r\n",
         {{"CONNECT host.test:81 HTTP/1.0\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n",
           "HTTP/1.1 200 Connection established\r\n\r\n"}},
         "GET /p HTTP/1.0\r\n\r\n"},
        {"https refused", "https", "", "", connect,
         {{connect, "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"}}, ""},
        {"http has no handshake", "http", "", "", get, {}, ""},
    };
}

// Plays the case's proxy: records what it receives for each exchange, and
// once the handshake is through, serves as the origin. A relay that refuses
// may close before a reply's last byte.
void PlayProxy(const Case& c, ScriptedPeer& self, TestSocket& connection) {
    for (const Exchange& exchange : c.exchanges) {
        self.Record(connection.Read(exchange.request.size()));
        connection.SendByteByByte(exchange.reply);
    }
    if (c.origin.empty()) {
        self.Record(connection.ReadToClose(5000));
    } else {
        ServeOrigin(self, connection);
    }
}

std::atomic<int> g_lookups{0};

int WSAAPI CountingLookup(const char*, const char*, const addrinfo*, addrinfo**) {
    ++g_lookups;
    return EAI_FAIL;
}

// Every target here is an address or a name the proxy resolves, so the relay
// looks nothing up.
TEST(UpstreamKinds, ExactBytesOnEachSide) {
    relay::SetNameLookupForTesting(CountingLookup);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        ScriptedPeer proxy([&c](ScriptedPeer& self, TestSocket& connection) { PlayProxy(c, self, connection); });
        TestRelay relay(c.scheme, proxy.Port(), c.user, c.password);
        TestSocket browser = relay.Connect();
        ASSERT_TRUE(browser.Send(c.browser));
        if (c.origin.empty()) {
            EXPECT_EQ(browser.ReadToClose(), "");
        } else {
            std::string body;
            browser.ReadResponse(&body);
            EXPECT_EQ(body, "#1");
        }
        if (c.exchanges.empty()) {
            relay.Destroy();
            for (const std::string& received : proxy.Records()) EXPECT_EQ(received, "") << "nothing is sent";
            continue;
        }
        std::vector<std::string> expected;
        for (const Exchange& exchange : c.exchanges) expected.push_back(exchange.request);
        expected.push_back(c.origin);
        EXPECT_EQ(proxy.Records(expected.size()), expected);
    }
    relay::SetNameLookupForTesting(nullptr);
    EXPECT_EQ(g_lookups.load(), 0);
}

// The browser gets exactly the fixed reply and then only tunnel bytes, in
// both directions, including bytes that travelled with the handshake.
TEST(Socks5Upstream, ConnectTunnelCarriesEveryByte) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        std::string request;
        if (!AcceptSocks5(connection, &request)) return;
        self.Record(request);
        connection.Send("server first");  // arrives before the browser is told the tunnel stands
        self.Record(connection.Read(11));
        connection.Send("pong");
        connection.ReadToClose(5000);
    });
    TestRelay relay("socks5", proxy.Port());
    TestSocket browser = relay.Connect();
    ASSERT_TRUE(browser.Send("CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1:443\r\n\r\nclient hello"));
    EXPECT_EQ(browser.Read(kEstablished.size()), kEstablished);
    EXPECT_EQ(browser.Read(12), "server first");
    EXPECT_EQ(browser.Read(4), "pong");
    const auto records = proxy.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], Octets({5, 1, 0, 1, 127, 0, 0, 1}) + Port(443));
    EXPECT_EQ(records[1], "client hell");
}

// A proxy whose reply, first tunnel bytes and close arrive together: the
// browser gets those bytes after the fixed reply, then the close, although no
// further notification comes for the socket.
TEST(Socks5Upstream, TunnelBytesAndCloseRightBehindTheReply) {
    ScriptedPeer proxy([](ScriptedPeer&, TestSocket& connection) {
        if (connection.Read(3) != Octets({5, 1, 0}) || !connection.Send(Octets({5, 0}))) return;
        connection.Read(10);
        connection.Send(Octets({5, 0, 0, 1, 127, 0, 0, 1, 0, 80}) + "bye");
        connection.Close();
    });
    TestRelay relay("socks5", proxy.Port());
    EXPECT_EQ(ReceivedUntilClose(relay, "CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r\n"), kEstablished + "bye");
}

TEST(SilentUpstream, StopEndsTheWaitForAReply) {
    ScriptedPeer proxy([](ScriptedPeer&, TestSocket& connection) { connection.ReadToClose(20000); });
    TestRelay relay("socks5", proxy.Port());
    TestSocket browser = relay.Connect();
    ASSERT_TRUE(browser.Send("GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(browser.ClosedWithin(500)) << "the relay waits for the proxy";
    const DWORD before = GetTickCount();
    relay.Proxy().Stop();
    EXPECT_TRUE(browser.ClosedWithin(5000));
    EXPECT_LT(GetTickCount() - before, 5000u);
}

// Three attempts with a pause between them, then the browser is let go; the
// relay keeps serving others.
TEST(RefusingUpstream, IsTriedThreeTimes) {
    TestRelay relay("socks5", UnusedPort());
    const DWORD before = GetTickCount();
    EXPECT_EQ(ReceivedUntilClose(relay, "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"), "");
    EXPECT_GE(GetTickCount() - before, 1900u);
    auto upstream = Socks5Origin();
    relay.Proxy().SetUpstream("n", "127.0.0.1", "", "", "socks5", upstream->Port(), 1);
    EXPECT_EQ(ResponseBody(relay, "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"), "#1");
}

TEST(SetUpstream, ChangesOnlyConnectionsMadeAfterwards) {
    auto first = Socks5Origin();
    auto second = Socks5Origin();
    TestRelay relay("socks5", first->Port());
    TestSocket browser = relay.Connect();
    ASSERT_TRUE(browser.Send("GET http://127.0.0.1:81/ HTTP/1.1\r\n\r\n"));
    browser.ReadResponse();
    // An unknown scheme keeps the kind; host and port still change.
    relay.Proxy().SetUpstream("n", "127.0.0.1", "", "", "ftp", second->Port(), 2);
    ASSERT_TRUE(browser.Send("GET http://127.0.0.1:81/again HTTP/1.1\r\n\r\n"));
    std::string body;
    browser.ReadResponse(&body);
    EXPECT_EQ(body, "#2") << "the open upstream connection is kept";
    ASSERT_TRUE(browser.Send("GET http://127.0.0.1:82/ HTTP/1.1\r\n\r\n"));
    browser.ReadResponse(&body);
    EXPECT_EQ(body, "#1");
    EXPECT_EQ(first->Accepted(), 1);
    EXPECT_EQ(second->Accepted(), 1);
}

}  // namespace
