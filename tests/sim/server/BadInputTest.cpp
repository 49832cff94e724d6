// Malformed HTTP and hostile XML get a clean error, and the server goes on serving. The
// fixture's sapsim accepts bodies of at most 1 MiB.
#include "SimClient.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

const std::string demoAuthorization = "Authorization: Basic REVNTzpkZW1vMTIzNA==\r\n"; // DEMO:demo1234

std::string statusLine(const std::string& response)
{
    return response.substr(0, response.find("\r\n"));
}

void expectServing()
{
    SimClient client;
    EXPECT_EQ(200, client.call(RfcCall("RFC_PING")).status()) << "the server still answers";
}

std::string envelopeAround(const std::string& inner)
{
    return "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>" + inner + "</e:Body></e:Envelope>";
}

} // namespace

TEST(BadInput, MalformedHttpIsRefusedWithAStatus)
{
    const std::pair<std::string, std::string> cases[] = {
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
        {"POST /sap/bc/soap/rfc HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n", "HTTP/1.1 400"},
        {"POST /sap/bc/soap/rfc HTTP/1.1\r\nHost: x\r\nNoColonHere\r\n\r\n", "HTTP/1.1 400"},
        {"POST /sap/bc/soap/rfc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nabc\r\n0\r\n\r\n", "HTTP/1.1 400"},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
        {"POST /sap/bc/soap/rfc HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\n", "HTTP/1.1 413"},
        {"POST /sap/bc/soap/rfc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" +
             std::string(0x100000, 'x') + "\r\n100000\r\n" + std::string(0x100000, 'y') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413"},
    };
    for (const auto& [request, expected] : cases) {
        EXPECT_EQ(expected, statusLine(rawExchange(request)).substr(0, expected.size())) << request.substr(0, 120);
        expectServing();
    }
}

TEST(BadInput, ExpectContinueAndWrongRoutes)
{
    const std::string body = RfcCall("RFC_PING").envelope();
    const std::string response = rawExchange("POST /sap/bc/soap/rfc?sap-client=001 HTTP/1.1\r\nHost: x\r\n" + demoAuthorization +
                                             "Expect: 100-continue\r\nConnection: close\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(0u, response.find("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK")) << response.substr(0, 200);

    SimClient client;
    EXPECT_EQ(405, client.request("GET", client.soapTarget(), "").status);
    EXPECT_EQ(404, client.request("POST", "/sap/bc/soap/other", body).status);
    EXPECT_EQ(405, client.request("GET", "/sim/shutdown", "").status) << "shutdown only by POST";
}

TEST(BadInput, HostileXmlGetsAFaultNotACrash)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string manyAttributes = "<m:RFC_PING xmlns:m=\"urn:sap-com:document:sap:rfc:functions\"";
    for (int i = 0; i < 1000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"1\"";
    const std::string ping = "<m:RFC_PING xmlns:m=\"urn:sap-com:document:sap:rfc:functions\"/>";
    const std::string documents[] = {
        envelopeAround(deep),
        "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">]>" + envelopeAround(ping),
        "<!DOCTYPE e [<!ENTITY file SYSTEM \"file:///etc/passwd\">]>" +
            envelopeAround("<m:STFC_CONNECTION xmlns:m=\"urn:sap-com:document:sap:rfc:functions\"><REQUTEXT>&file;</REQUTEXT></m:STFC_CONNECTION>"),
        envelopeAround("<m:STFC_CONNECTION xmlns:m=\"urn:sap-com:document:sap:rfc:functions\"><REQUTEXT>&undefined;</REQUTEXT></m:STFC_CONNECTION>"),
        envelopeAround("<m:STFC_CONNECTION xmlns:m=\"urn:sap-com:document:sap:rfc:functions\"><REQUTEXT>&#0;</REQUTEXT></m:STFC_CONNECTION>"),
        envelopeAround("<m:STFC_CONNECTION xmlns:m=\"urn:sap-com:document:sap:rfc:functions\"><REQUTEXT>\xC3\x28</REQUTEXT></m:STFC_CONNECTION>"),
        envelopeAround(ping + "</e:Body>"),
        envelopeAround(manyAttributes + "/>"),
        envelopeAround("<x:RFC_PING/>"),
        envelopeAround(ping).substr(0, 60),
        "this is not XML",
        "",
    };
    SimClient client;
    for (const std::string& d : documents) {
        const HttpReply reply = client.request("POST", client.soapTarget(), d);
        const SoapReply r(reply.status, reply.body);
        EXPECT_EQ(500, r.status()) << d.substr(0, 200);
        EXPECT_EQ("REQUEST_INVALID", r.errorType()) << d.substr(0, 200);
    }
    expectServing();
}

TEST(BadInput, DeclaredEncodingsAreHonoured)
{
    SimClient client;
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                               envelopeAround("<m:STFC_CONNECTION xmlns:m=\"urn:sap-com:document:sap:rfc:functions\">"
                                              "<REQUTEXT>K\xE4se</REQUTEXT></m:STFC_CONNECTION>");
    const HttpReply a = client.request("POST", client.soapTarget(), latin1);
    EXPECT_EQ("Käse", SoapReply(a.status, a.body).text("ECHOTEXT"));

    const std::string utf8 = RfcCall("STFC_CONNECTION").param("REQUTEXT", "Grüße").envelope();
    std::string utf16 = "\xFF\xFE";
    for (size_t i = 0; i < utf8.size(); ++i) { // the envelope is ASCII apart from "ü" and "ß"
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char16_t unit = c;
        if (c >= 0xC0) {
            unit = static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        }
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    const HttpReply b = client.request("POST", client.soapTarget(), utf16);
    EXPECT_EQ("Grüße", SoapReply(b.status, b.body).text("ECHOTEXT"));
}
