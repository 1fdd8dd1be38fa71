// Each upstream kind through the running relay, against scripted proxies
// that reply a byte at a time: the exact bytes each side receives, refusals,
// a proxy that never answers, and one that refuses connections.

#include <windows.h>

#include <atomic>
#include <string>

#include "gtest/gtest.h"
#include "proxy/relay/socket_proxy.h"
#include "proxy/relay/upstream_connect.h"
#include "tests/support/relay_harness.h"
#include "tests/support/test_sockets.h"

namespace {


std::string Port(std::uint16_t port) { return Octets({port >> 8, port & 0xFF}); }

// The proxy side of one SOCKS4 or SOCKS4a exchange: records the request (the
// fixed part plus, for SOCKS4a, the user id and name), replies with reply.
bool Socks4Exchange(ScriptedPeer& self, TestSocket& connection, const std::string& reply, bool named) {
    std::string request = connection.Read(9);
    if (named) request += connection.ReadUntil(std::string(1, '\0'));
    self.Record(request);
    return connection.SendByteByByte(reply);
}

TEST(Socks4Upstream, ConnectsByAddressAndForwardsTheRequest) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        if (Socks4Exchange(self, connection, Octets({0, 0x5A, 0, 0, 0, 0, 0, 0}), false))
            ServeOrigin(self, connection);
    });
    TestRelay relay("socks4", proxy.Port());
    EXPECT_EQ(ResponseBody(relay, "GET http://127.0.0.1:8080/x?y HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), "#1");
    const auto records = proxy.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], Octets({4, 1}) + Port(8080) + Octets({127, 0, 0, 1, 0}));
    EXPECT_EQ(records[1], "GET /x?y HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST(Socks4Upstream, RejectionClosesTheBrowserConnectionSilently) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        Socks4Exchange(self, connection, Octets({0, 0x5B, 0, 0, 0, 0, 0, 0}), false);
        connection.ReadToClose(5000);
    });
    TestRelay relay("socks4", proxy.Port());
    EXPECT_EQ(ReceivedUntilClose(relay, "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"), "");
}

TEST(Socks4Upstream, Ipv6TargetFailsWithoutSendingAnything) {
    for (const char* scheme : {"socks4", "socks4a"}) {
        ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) { self.Record(connection.ReadToClose()); });
        TestRelay relay(scheme, proxy.Port());
        TestSocket browser = relay.Connect();
        ASSERT_TRUE(browser.Send("CONNECT [::1]:443 HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(browser.ReadToClose(), "") << scheme;
        relay.Destroy();
        const auto records = proxy.Records();
        EXPECT_TRUE(records.empty() || records[0].empty()) << scheme;
    }
}

TEST(Socks4aUpstream, SendsTheTargetNameUnresolved) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        if (Socks4Exchange(self, connection, Octets({0, 0x5A, 0, 0, 0, 0, 0, 0}), true)) {
            std::string name = connection.ReadUntil(std::string(1, '\0'));
            self.Record(name);
            ServeOrigin(self, connection);
        }
    });
    TestRelay relay("SOCKS4A", proxy.Port());
    EXPECT_EQ(ResponseBody(relay, "GET http://origin.test:81/ HTTP/1.1\r\n\r\n"), "#1");
    const auto records = proxy.Records();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0], Octets({4, 1}) + Port(81) + Octets({0, 0, 0, 1}) + "anonymous" + Octets({0}));
    EXPECT_EQ(records[1], "origin.test" + Octets({0}));
}

std::atomic<int> g_lookups{0};

int WSAAPI CountingLookup(const char*, const char*, const addrinfo*, addrinfo**) {
    ++g_lookups;
    return EAI_FAIL;
}

// socks5h leaves every name to the proxy: the name goes as address type 3
// and nothing is looked up here; an IPv4 literal still goes as an address.
TEST(Socks5hUpstream, TargetNamesGoToTheProxyUnresolved) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        std::string request;
        if (!AcceptSocks5(connection, &request)) return;
        self.Record(request);
        ServeOrigin(self, connection);
    });
    relay::SetNameLookupForTesting(CountingLookup);
    g_lookups = 0;
    TestRelay relay("socks5h", proxy.Port());
    EXPECT_EQ(ResponseBody(relay, "GET http://private.test:8080/a HTTP/1.1\r\n\r\n"), "#1");
    EXPECT_EQ(ResponseBody(relay, "GET http://10.1.2.3/b HTTP/1.1\r\n\r\n"), "#1");
    relay::SetNameLookupForTesting(nullptr);
    EXPECT_EQ(g_lookups.load(), 0);
    const auto records = proxy.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], Octets({5, 1, 0, 3, 12}) + "private.test" + Port(8080));
    EXPECT_EQ(records[2], Octets({5, 1, 0, 1, 10, 1, 2, 3}) + Port(80));
}

TEST(Socks5Upstream, CredentialsAndAnIpv6Target) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        self.Record(connection.Read(4));
        connection.SendByteByByte(Octets({5, 2}));
        self.Record(connection.Read(3 + 5 + 6));
        connection.SendByteByByte(Octets({1, 0}));
        self.Record(connection.Read(4 + 16 + 2));
        connection.SendByteByByte(Octets({5, 0, 0, 3, 4}) + "bnd." + Octets({0, 1}));
        ServeOrigin(self, connection);
    });
    TestRelay relay("socks5", proxy.Port(), "alice", "s3cret");
    EXPECT_EQ(ResponseBody(relay, "GET http://[::1]:8080/v6 HTTP/1.1\r\n\r\n"), "#1");
    const auto records = proxy.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], Octets({5, 2, 2, 0}));
    EXPECT_EQ(records[1], Octets({1, 5}) + "alice" + Octets({6}) + "s3cret");
    EXPECT_EQ(records[2], Octets({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) + Port(8080));
    EXPECT_EQ(records[3], "GET /v6 HTTP/1.1\r\n\r\n");
}

TEST(Socks5Upstream, RefusedConnectClosesTheBrowserConnectionSilently) {
    ScriptedPeer proxy([](ScriptedPeer&, TestSocket& connection) {
        connection.Read(3);
        connection.SendByteByByte(Octets({5, 0}));
        connection.Read(10);
        connection.SendByteByByte(Octets({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}));
        connection.ReadToClose(5000);
    });
    TestRelay relay("socks5", proxy.Port());
    EXPECT_EQ(ReceivedUntilClose(relay, "CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r\n"), "");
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
    TestSocket browser = relay.Connect();
    ASSERT_TRUE(browser.Send("CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(browser.ReadToClose(5000), kEstablished + "bye");
}

TEST(HttpsUpstream, ConnectWithBasicCredentials) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) {
        self.Record(connection.ReadUntil("\r\n\r\n"));
        connection.SendByteByByte("HTTP/1.1 200 Connection established\r\n\r\n");
        ServeOrigin(self, connection);
    });
    TestRelay relay("https", proxy.Port(), "Aladdin", "open sesame");
    EXPECT_EQ(ResponseBody(relay, "GET http://host.test:81/p HTTP/1.0\r\n\r\n"), "#1");
    const auto records = proxy.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0],
              "CONNECT host.test:81 HTTP/1.0\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
    EXPECT_EQ(records[1], "GET /p HTTP/1.0\r\n\r\n");
}

TEST(HttpsUpstream, RefusalClosesTheBrowserConnection) {
    ScriptedPeer proxy([](ScriptedPeer&, TestSocket& connection) {
        connection.ReadUntil("\r\n\r\n");
        connection.SendByteByByte("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n");
        connection.ReadToClose(5000);
    });
    TestRelay relay("https", proxy.Port());
    EXPECT_EQ(ReceivedUntilClose(relay, "CONNECT host.test:443 HTTP/1.1\r\n\r\n"), "");
}

TEST(HttpUpstream, HasNoHandshakeAndClosesTheConnection) {
    ScriptedPeer proxy([](ScriptedPeer& self, TestSocket& connection) { self.Record(connection.ReadToClose()); });
    TestRelay relay("http", proxy.Port());
    EXPECT_EQ(ReceivedUntilClose(relay, "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"), "");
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

// Three attempts with a pause between them, then the browser is let go.
TEST(RefusingUpstream, IsTriedThreeTimes) {
    TestRelay relay("socks5", UnusedPort());
    TestSocket browser = relay.Connect();
    const DWORD before = GetTickCount();
    ASSERT_TRUE(browser.Send("GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(browser.ClosedWithin(15000));
    EXPECT_GE(GetTickCount() - before, 1900u);
    // The relay keeps serving others.
    auto upstream = Socks5Origin();
    relay.Proxy().SetUpstream("n", "127.0.0.1", "", "", "socks5", upstream->Port(), 1);
    TestSocket next = relay.Connect();
    ASSERT_TRUE(next.Send("GET http://127.0.0.1/ HTTP/1.1\r\n\r\n"));
    std::string body;
    next.ReadResponse(&body);
    EXPECT_EQ(body, "#1");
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
