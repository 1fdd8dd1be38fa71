// The handshake conversations byte for byte: what the relay sends each kind
// of upstream proxy, which replies it accepts, and that it frames every reply
// exactly to its end however the reply is split and whatever follows it.

#include "proxy/relay/tunnel_handshake.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace {

using relay::HandshakeError;
using relay::ReplyFrame;
using relay::TunnelHandshake;
using relay::TunnelTarget;
using relay::UpstreamInfo;
using relay::UpstreamKind;
using Status = TunnelHandshake::Status;

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

UpstreamInfo Upstream(UpstreamKind kind, std::string user = "", std::string password = "") {
    UpstreamInfo upstream;
    upstream.kind = kind;
    upstream.username = std::move(user);
    upstream.password = std::move(password);
    return upstream;
}

TunnelTarget Named(std::string host, std::uint16_t port) {
    TunnelTarget target;
    target.host = std::move(host);
    target.port = port;
    return target;
}

TunnelTarget Ipv4(std::uint16_t port) {
    TunnelTarget target = Named("10.1.2.3", port);
    target.ipv4 = std::array<std::uint8_t, 4>{10, 1, 2, 3};
    return target;
}

// One step: the request the relay must send, and the server's reply to it.
struct Exchange {
    std::string request;
    std::string reply;
};

struct Outcome {
    Status status;
    HandshakeError error;
    std::size_t exchanges;  // how many requests were sent
    std::string rest;       // what followed the last reply framed
};

// Plays the server: checks each request, and frames each reply both as it
// grows a byte at a time and as it arrives all at once together with the
// bytes behind it (which stand for tunnel data): both must end the reply at
// the same byte.
Outcome Converse(TunnelHandshake& handshake, const std::vector<Exchange>& script) {
    std::string request;
    Status status = handshake.Begin(request);
    std::size_t step = 0;
    std::string rest;
    while (status == Status::Continue) {
        if (step == script.size()) {
            ADD_FAILURE() << "unexpected request " << testing::PrintToString(request);
            break;
        }
        EXPECT_EQ(request, script[step].request) << "request " << step;
        const std::string& sent = script[step].reply;
        ReplyFrame grown;
        for (std::size_t n = 1; n <= sent.size(); ++n) {
            grown = handshake.Frame(std::string_view(sent).substr(0, n));
            if (grown.status != ReplyFrame::Status::Partial) break;
        }
        const ReplyFrame atOnce = handshake.Frame(sent);
        EXPECT_EQ(atOnce.status, grown.status) << "reply " << step;
        EXPECT_EQ(atOnce.length, grown.length) << "reply " << step;
        ++step;
        if (grown.status != ReplyFrame::Status::Whole) return {Status::Failed, HandshakeError::MalformedReply, step, ""};
        status = handshake.OnReply(std::string_view(sent).substr(0, grown.length), request);
        rest = sent.substr(grown.length);
    }
    return {status, handshake.Error(), step, rest};
}

TEST(Socks4, ConnectsByAddressWithEmptyUserId) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks4), Ipv4(8080));
    const Outcome outcome =
        Converse(handshake, {{B({4, 1, 0x1F, 0x90, 10, 1, 2, 3, 0}), B({0, 0x5A, 0, 0, 0, 0, 0, 0}) + "tunnel"}});
    EXPECT_EQ(outcome.status, Status::Established);
    EXPECT_EQ(outcome.rest, "tunnel");
}

TEST(Socks4, RejectionAndWrongVersionFail) {
    TunnelHandshake rejected(Upstream(UpstreamKind::Socks4), Ipv4(80));
    EXPECT_EQ(Converse(rejected, {{B({4, 1, 0, 80, 10, 1, 2, 3, 0}), B({0, 0x5B, 0, 0, 0, 0, 0, 0})}}).error,
              HandshakeError::Refused);
    TunnelHandshake wrong(Upstream(UpstreamKind::Socks4), Ipv4(80));
    EXPECT_EQ(Converse(wrong, {{B({4, 1, 0, 80, 10, 1, 2, 3, 0}), B({4, 0x5A, 0, 0, 0, 0, 0, 0})}}).error,
              HandshakeError::MalformedReply);
    TunnelHandshake shortReply(Upstream(UpstreamKind::Socks4), Ipv4(80));
    EXPECT_EQ(Converse(shortReply, {{B({4, 1, 0, 80, 10, 1, 2, 3, 0}), B({0, 0x5A, 0})}}).status, Status::Failed);
}

TEST(Socks4, WithoutAnAddressNothingIsSent) {
    TunnelHandshake unresolved(Upstream(UpstreamKind::Socks4), Named("nowhere.test", 80));
    std::string request;
    EXPECT_EQ(unresolved.Begin(request), Status::Failed);
    EXPECT_EQ(request, "");
    EXPECT_EQ(unresolved.Error(), HandshakeError::UnreachableForm);
}

TEST(Socks4a, SendsTheNameForTheProxyToResolve) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks4a), Named("host.test", 443));
    const Outcome outcome =
        Converse(handshake, {{B({4, 1, 1, 0xBB, 0, 0, 0, 1}) + "anonymous" + B({0}) + "host.test" + B({0}),
                              B({0, 0x5A, 1, 0xBB, 0, 0, 0, 0})}});
    EXPECT_EQ(outcome.status, Status::Established);
}

TEST(Socks4a, Ipv6LiteralsCannotBeNamed) {
    TunnelTarget target = Named("::1", 443);
    target.ipv6 = std::array<std::uint8_t, 16>{};
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks4a), target);
    std::string request;
    EXPECT_EQ(handshake.Begin(request), Status::Failed);
    EXPECT_EQ(handshake.Error(), HandshakeError::UnreachableForm);
}

const std::string kGranted = B({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});

TEST(Socks5, WithoutCredentials) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks5), Ipv4(80));
    EXPECT_EQ(Converse(handshake, {{B({5, 1, 0}), B({5, 0})},
                                   {B({5, 1, 0, 1, 10, 1, 2, 3, 0, 80}), kGranted + "tunnel"}})
                  .status,
              Status::Established);
}

TEST(Socks5, WithCredentials) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks5, "user", "secret"), Named("site.test", 8443));
    EXPECT_EQ(Converse(handshake, {{B({5, 2, 2, 0}), B({5, 2})},
                                   {B({1, 4}) + "user" + B({6}) + "secret", B({1, 0})},
                                   {B({5, 1, 0, 3, 9}) + "site.test" + B({0x20, 0xFB}), kGranted}})
                  .status,
              Status::Established);
}

TEST(Socks5, ServerMayWaiveCredentials) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks5, "user", "pw"), Ipv4(80));
    const Outcome outcome = Converse(
        handshake, {{B({5, 2, 2, 0}), B({5, 0})}, {B({5, 1, 0, 1, 10, 1, 2, 3, 0, 80}), kGranted}});
    EXPECT_EQ(outcome.status, Status::Established);
    EXPECT_EQ(outcome.exchanges, 2u);
}

TEST(Socks5, SubNegotiationStatusOneIsLetThrough) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks5, "u", "p"), Ipv4(80));
    EXPECT_EQ(Converse(handshake, {{B({5, 2, 2, 0}), B({5, 2})},
                                   {B({1, 1, 'u', 1, 'p'}), B({1, 1})},
                                   {B({5, 1, 0, 1, 10, 1, 2, 3, 0, 80}), kGranted}})
                  .status,
              Status::Established);
}

TEST(Socks5, Refusals) {
    TunnelHandshake noMethod(Upstream(UpstreamKind::Socks5, "u", "p"), Ipv4(80));
    EXPECT_EQ(Converse(noMethod, {{B({5, 2, 2, 0}), B({5, 0xFF})}}).error, HandshakeError::MethodRejected);
    TunnelHandshake unasked(Upstream(UpstreamKind::Socks5), Ipv4(80));
    EXPECT_EQ(Converse(unasked, {{B({5, 1, 0}), B({5, 2})}}).error, HandshakeError::MethodRejected);
    TunnelHandshake badAuth(Upstream(UpstreamKind::Socks5, "u", "p"), Ipv4(80));
    EXPECT_EQ(Converse(badAuth, {{B({5, 2, 2, 0}), B({5, 2})}, {B({1, 1, 'u', 1, 'p'}), B({1, 2})}}).error,
              HandshakeError::AuthRejected);
    TunnelHandshake refused(Upstream(UpstreamKind::Socks5), Ipv4(80));
    EXPECT_EQ(Converse(refused, {{B({5, 1, 0}), B({5, 0})},
                                 {B({5, 1, 0, 1, 10, 1, 2, 3, 0, 80}), B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}})
                  .error,
              HandshakeError::Refused);
    TunnelHandshake version4(Upstream(UpstreamKind::Socks5), Ipv4(80));
    EXPECT_EQ(Converse(version4, {{B({5, 1, 0}), B({4, 0})}}).error, HandshakeError::MalformedReply);
}

TEST(Socks5, ReplyIsReadToTheEndOfItsBoundAddress) {
    const std::string connect = B({5, 1, 0, 1, 10, 1, 2, 3, 0, 80});
    const std::string replies[] = {
        B({5, 0, 0, 1, 1, 2, 3, 4, 0, 80}),
        B({5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}),
        B({5, 0, 0, 3, 7}) + "a.proxy" + B({0, 80}),
        B({5, 0, 0, 3, 0, 0, 80}),
    };
    for (const std::string& reply : replies) {
        TunnelHandshake handshake(Upstream(UpstreamKind::Socks5), Ipv4(80));
        const Outcome outcome = Converse(handshake, {{B({5, 1, 0}), B({5, 0})}, {connect, reply + "TUNNEL"}});
        EXPECT_EQ(outcome.status, Status::Established);
        EXPECT_EQ(outcome.rest, "TUNNEL");
        EXPECT_EQ(handshake.Frame(reply).status, ReplyFrame::Status::Malformed)
            << "established: no reply is expected any more";
    }
    TunnelHandshake unknownType(Upstream(UpstreamKind::Socks5), Ipv4(80));
    EXPECT_EQ(Converse(unknownType, {{B({5, 1, 0}), B({5, 0})}, {connect, B({5, 0, 0, 9, 0, 0})}}).status,
              Status::Failed);
}

TEST(Socks5, Ipv6LiteralGoesAsAddressType4) {
    TunnelTarget target = Named("::1", 443);
    target.ipv6 = std::array<std::uint8_t, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    TunnelHandshake handshake(Upstream(UpstreamKind::Socks5), target);
    EXPECT_EQ(Converse(handshake, {{B({5, 1, 0}), B({5, 0})},
                                   {B({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xBB}),
                                    kGranted}})
                  .status,
              Status::Established);
}

TEST(Socks5, FieldsBeyond255BytesFailBeforeAnythingIsSent) {
    const std::string longText(256, 'x');
    const std::string fits(255, 'y');
    struct Case {
        UpstreamInfo upstream;
        TunnelTarget target;
        bool fails;
    } cases[] = {
        {Upstream(UpstreamKind::Socks5, longText, "p"), Ipv4(80), true},
        {Upstream(UpstreamKind::Socks5, "u", longText), Ipv4(80), true},
        {Upstream(UpstreamKind::Socks5), Named(longText, 80), true},
        {Upstream(UpstreamKind::Socks5, fits, fits), Named(fits, 80), false},
    };
    for (Case& c : cases) {
        TunnelHandshake handshake(c.upstream, c.target);
        std::string request;
        EXPECT_EQ(handshake.Begin(request) == Status::Failed, c.fails);
        if (c.fails) {
            EXPECT_EQ(handshake.Error(), HandshakeError::FieldTooLong);
            EXPECT_EQ(request, "");
        }
    }
}

TEST(HttpConnect, AsksWithBasicCredentials) {
    TunnelTarget target = Named("host.test", 443);
    target.version = "HTTP/1.0";
    TunnelHandshake handshake(Upstream(UpstreamKind::Https, "Aladdin", "open sesame"), target);
    const Outcome outcome = Converse(handshake, {{"CONNECT host.test:443 HTTP/1.0\r\n"
                                                  "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n",
                                                  "HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\nTUNNEL"}});
    EXPECT_EQ(outcome.status, Status::Established);
    EXPECT_EQ(outcome.rest, "TUNNEL");
}

TEST(HttpConnect, Ipv6LiteralIsBracketedAndLongCredentialsStayOnOneLine) {
    TunnelTarget target = Named("::1", 8443);
    target.ipv6 = std::array<std::uint8_t, 16>{};
    TunnelHandshake handshake(Upstream(UpstreamKind::Https, std::string(3000, 'u'), "p"), target);
    std::string request;
    ASSERT_EQ(handshake.Begin(request), Status::Continue);
    EXPECT_EQ(request.rfind("CONNECT [::1]:8443 HTTP/1.1\r\nProxy-Authorization: Basic ", 0), 0u);
    EXPECT_EQ(std::count(request.begin(), request.end(), '\n'), 3);
}

TEST(HttpConnect, OnlyA2xxStatusOpensTheTunnel) {
    const std::pair<std::string, Status> replies[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", Status::Established},
        {"HTTP/1.0 204 No Content\r\n\r\n", Status::Established},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nX: 200\r\n\r\n", Status::Failed},
        {"HTTP/1.1 502 Bad Gateway 200\r\n\r\n", Status::Failed},
        {"SSH-2.0-OpenSSH 200\r\n\r\n", Status::Failed},
    };
    for (const auto& [reply, expected] : replies) {
        TunnelHandshake handshake(Upstream(UpstreamKind::Https), Named("h", 443));
        EXPECT_EQ(Converse(handshake, {{"CONNECT h:443 HTTP/1.1\r\n\r\n", reply + "TUNNEL"}}).status, expected)
            << reply;
    }
}

TEST(HttpConnect, HeadWithoutEndIsBounded) {
    TunnelHandshake handshake(Upstream(UpstreamKind::Https), Named("h", 443));
    std::string request;
    ASSERT_EQ(handshake.Begin(request), Status::Continue);
    constexpr std::size_t kMax = relay::kMaxHttpReplyHead;
    EXPECT_EQ(handshake.Frame(std::string(kMax, 'x')).status, ReplyFrame::Status::Partial);
    EXPECT_EQ(handshake.Frame(std::string(kMax + 1, 'x')).status, ReplyFrame::Status::Malformed);
    EXPECT_EQ(handshake.Frame(std::string(kMax - 4, 'x') + "\r\n\r\n").length, kMax);
    EXPECT_EQ(handshake.Frame(std::string(kMax - 3, 'x') + "\r\n\r\n").status, ReplyFrame::Status::Malformed);
}

TEST(Handshake, KindsWithoutAHandshakeFail) {
    for (UpstreamKind kind : {UpstreamKind::None, UpstreamKind::Http}) {
        TunnelHandshake handshake(Upstream(kind), Ipv4(80));
        std::string request;
        EXPECT_EQ(handshake.Begin(request), Status::Failed);
        EXPECT_EQ(handshake.Error(), HandshakeError::UnsupportedKind);
    }
}

}  // namespace
