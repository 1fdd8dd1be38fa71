// The handshake conversations byte for byte: what the relay sends each kind
// of upstream proxy and which replies it accepts, each conversation read a
// byte at a time and all at once.

#include "proxy/relay/tunnel_handshake.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/handshake_conversation.h"

namespace {

using relay::HandshakeError;
using relay::ReplyFrame;
using relay::TunnelHandshake;
using relay::TunnelTarget;
using relay::UpstreamKind;
using Status = TunnelHandshake::Status;

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

TunnelTarget Named(std::string host, std::uint16_t port = 80, const char* version = "HTTP/1.1") {
    TunnelTarget target;
    target.host = std::move(host);
    target.port = port;
    target.version = version;
    return target;
}

TunnelTarget Ipv4() {
    TunnelTarget target = Named("10.1.2.3");
    target.ipv4 = std::array<std::uint8_t, 4>{10, 1, 2, 3};
    return target;
}

TunnelTarget Ipv6(std::uint16_t port) {
    TunnelTarget target = Named("::1", port);
    target.ipv6 = std::array<std::uint8_t, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return target;
}

struct Case {
    const char* what;
    UpstreamKind kind;
    std::string user, password;
    TunnelTarget target;
    std::vector<std::string> requests;  // what the relay must send, in order
    std::string replies;                // everything the proxy sends
    Status status;
    HandshakeError error;
    std::string rest;  // the tunnel's first bytes, once it stands
};

const std::string kToIpv4 = B({5, 1, 0, 1, 10, 1, 2, 3, 0, 80});
const std::string kGranted = B({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
const std::string kFits(255, 'y');
const std::string kTooLong(256, 'x');
constexpr auto kEstablished = Status::Established;
constexpr auto kFailed = Status::Failed;
constexpr auto kNone = HandshakeError::None;

std::vector<Case> Cases() {
    const auto S4 = UpstreamKind::Socks4, S4a = UpstreamKind::Socks4a, S5 = UpstreamKind::Socks5,
               Http = UpstreamKind::Https;
    const std::string s4 = B({4, 1, 0, 80, 10, 1, 2, 3, 0});
    const std::string connect = "CONNECT h:443 HTTP/1.1\r\n\r\n";
    return {
        {"socks4 by address", S4, "", "", Ipv4(), {s4}, B({0, 0x5A, 0, 0, 0, 0, 0, 0}) + "T", kEstablished, kNone, "T"},
        {"socks4 rejected", S4, "", "", Ipv4(), {s4}, B({0, 0x5B, 0, 0, 0, 0, 0, 0}), kFailed, HandshakeError::Refused, ""},
        {"socks4 wrong version", S4, "", "", Ipv4(), {s4}, B({4, 0x5A, 0, 0, 0, 0, 0, 0}), kFailed,
         HandshakeError::MalformedReply, ""},
        {"socks4 needs an address", S4, "", "", Named("nowhere.test"), {}, "", kFailed,
         HandshakeError::UnreachableForm, ""},
        {"socks4a sends the name", S4a, "", "", Named("host.test", 443),
         {B({4, 1, 1, 0xBB, 0, 0, 0, 1}) + "anonymous" + B({0}) + "host.test" + B({0})},
         B({0, 0x5A, 1, 0xBB, 0, 0, 0, 0}), kEstablished, kNone, ""},
        {"socks4a cannot name IPv6", S4a, "", "", Ipv6(443), {}, "", kFailed, HandshakeError::UnreachableForm, ""},
        {"socks5", S5, "", "", Ipv4(), {B({5, 1, 0}), kToIpv4}, B({5, 0}) + kGranted + "T", kEstablished, kNone, "T"},
        {"socks5 with credentials", S5, "user", "secret", Named("site.test", 8443),
         {B({5, 2, 2, 0}), B({1, 4}) + "user" + B({6}) + "secret", B({5, 1, 0, 3, 9}) + "site.test" + B({0x20, 0xFB})},
         B({5, 2, 1, 0}) + kGranted, kEstablished, kNone, ""},
        {"socks5 credentials waived", S5, "u", "p", Ipv4(), {B({5, 2, 2, 0}), kToIpv4}, B({5, 0}) + kGranted,
         kEstablished, kNone, ""},
        {"socks5 sub-negotiation status 1 passes", S5, "u", "p", Ipv4(),
         {B({5, 2, 2, 0}), B({1, 1, 'u', 1, 'p'}), kToIpv4}, B({5, 2, 1, 1}) + kGranted, kEstablished, kNone, ""},
        {"socks5 longest fields", S5, kFits, kFits, Named(kFits),
         {B({5, 2, 2, 0}), B({1, 255}) + kFits + B({255}) + kFits, B({5, 1, 0, 3, 255}) + kFits + B({0, 80})},
         B({5, 2, 1, 0}) + kGranted, kEstablished, kNone, ""},
        {"socks5 IPv6", S5, "", "", Ipv6(443),
         {B({5, 1, 0}), B({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xBB})},
         B({5, 0}) + kGranted, kEstablished, kNone, ""},
        {"socks5 bound IPv6", S5, "", "", Ipv4(), {B({5, 1, 0}), kToIpv4},
         B({5, 0, 5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}) + "T", kEstablished, kNone, "T"},
        {"socks5 bound name", S5, "", "", Ipv4(), {B({5, 1, 0}), kToIpv4},
         B({5, 0, 5, 0, 0, 3, 7}) + "a.proxy" + B({0, 80}) + "T", kEstablished, kNone, "T"},
        {"socks5 bound empty name", S5, "", "", Ipv4(), {B({5, 1, 0}), kToIpv4}, B({5, 0, 5, 0, 0, 3, 0, 0, 80}) + "T",
         kEstablished, kNone, "T"},
        {"socks5 bound unknown type", S5, "", "", Ipv4(), {B({5, 1, 0}), kToIpv4}, B({5, 0, 5, 0, 0, 9, 0, 0}),
         kFailed, HandshakeError::MalformedReply, ""},
        {"socks5 no method", S5, "u", "p", Ipv4(), {B({5, 2, 2, 0})}, B({5, 0xFF}), kFailed,
         HandshakeError::MethodRejected, ""},
        {"socks5 unasked method", S5, "", "", Ipv4(), {B({5, 1, 0})}, B({5, 2}), kFailed,
         HandshakeError::MethodRejected, ""},
        {"socks5 credentials refused", S5, "u", "p", Ipv4(), {B({5, 2, 2, 0}), B({1, 1, 'u', 1, 'p'})},
         B({5, 2, 1, 2}), kFailed, HandshakeError::AuthRejected, ""},
        {"socks5 connect refused", S5, "", "", Ipv4(), {B({5, 1, 0}), kToIpv4}, B({5, 0, 5, 5, 0, 1, 0, 0, 0, 0, 0, 0}),
         kFailed, HandshakeError::Refused, ""},
        {"socks5 answered by version 4", S5, "", "", Ipv4(), {B({5, 1, 0})}, B({4, 0}), kFailed,
         HandshakeError::MalformedReply, ""},
        {"socks5 user too long", S5, kTooLong, "p", Ipv4(), {}, "", kFailed, HandshakeError::FieldTooLong, ""},
        {"socks5 password too long", S5, "u", kTooLong, Ipv4(), {}, "", kFailed, HandshakeError::FieldTooLong, ""},
        {"socks5 name too long", S5, "", "", Named(kTooLong), {}, "", kFailed, HandshakeError::FieldTooLong, ""},
        {"http connect", Http, "Aladdin", "open sesame", Named("host.test", 443, "HTTP/1.0"),
         {"CONNECT host.test:443 HTTP/1.0\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"},
         "HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\nT", kEstablished, kNone, "T"},
        {"http connect IPv6", Http, "", "", Ipv6(8443), {"CONNECT [::1]:8443 HTTP/1.1\r\n\r\n"},
         "HTTP/1.0 204 No Content\r\n\r\n", kEstablished, kNone, ""},
        {"http 407", Http, "", "", Named("h", 443), {connect},
         "HTTP/1.1 407 Proxy Authentication Required\r\nX: 200\r\n\r\n", kFailed, HandshakeError::Refused, ""},
        {"http 502", Http, "", "", Named("h", 443), {connect}, "HTTP/1.1 502 Bad Gateway 200\r\n\r\n", kFailed,
         HandshakeError::Refused, ""},
        {"not http", Http, "", "", Named("h", 443), {connect}, "SSH-2.0-OpenSSH 200\r\n\r\n", kFailed, HandshakeError::MalformedReply, ""},
        {"no handshake without a kind", UpstreamKind::None, "", "", Ipv4(), {}, "", kFailed,
         HandshakeError::UnsupportedKind, ""},
        {"no handshake for http", UpstreamKind::Http, "", "", Ipv4(), {}, "", kFailed,
         HandshakeError::UnsupportedKind, ""},
    };
}

TEST(TunnelHandshake, Conversations) {
    for (const Case& c : Cases()) {
        for (const std::size_t readSize : {std::size_t{1}, c.replies.size() + 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", reads of " << readSize);
            relay::UpstreamInfo upstream;
            upstream.kind = c.kind;
            upstream.username = c.user;
            upstream.password = c.password;
            TunnelHandshake handshake(upstream, c.target);
            const relay_oracle::Conversation result = relay_oracle::Converse(handshake, c.replies, readSize);
            EXPECT_EQ(result.fault, "");
            EXPECT_EQ(result.requests, c.requests);
            EXPECT_EQ(result.status, c.status);
            EXPECT_EQ(result.error, c.error);
            if (c.status == kEstablished) {
                EXPECT_EQ(result.rest, c.rest);
            }
        }
    }
}

// However long the credentials, the request stays three lines; the reply's
// head is bounded.
TEST(TunnelHandshake, HttpConnectBounds) {
    relay::UpstreamInfo upstream;
    upstream.kind = UpstreamKind::Https;
    upstream.username = std::string(3000, 'u');
    TunnelHandshake handshake(upstream, Named("h", 443));
    std::string request;
    ASSERT_EQ(handshake.Begin(request), Status::Continue);
    EXPECT_EQ(std::count(request.begin(), request.end(), '\n'), 3);
    constexpr std::size_t kMax = relay::kMaxHttpReplyHead;
    EXPECT_EQ(handshake.Frame(std::string(kMax, 'x')).status, ReplyFrame::Status::Partial);
    EXPECT_EQ(handshake.Frame(std::string(kMax + 1, 'x')).status, ReplyFrame::Status::Malformed);
    EXPECT_EQ(handshake.Frame(std::string(kMax - 4, 'x') + "\r\n\r\n").length, kMax);
    EXPECT_EQ(handshake.Frame(std::string(kMax - 3, 'x') + "\r\n\r\n").status, ReplyFrame::Status::Malformed);
}

}  // namespace
