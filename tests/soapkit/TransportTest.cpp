// The transport against a scripted loopback server: what goes out on the wire, what comes back,
// and every way a request fails.
#include "SoapKitTest.h"
#include "TestServer.h"

#include <atomic>
#include <memory>

using namespace test;
namespace result = soapkit::result;

namespace {

const std::string kReply = ResponseXml("<r:R xmlns:r=\"urn:r\"><A>\xC3\xA4</A></r:R>");

struct Exchange {
    HRESULT post = E_FAIL;
    HRESULT fetch = E_FAIL;
    std::wstring charset;
    std::string body;
    std::wstring error;
};

Exchange Exchanged(IHttpTransport* transport, const std::wstring& url, std::wstring_view text = L"<request/>")
{
    Exchange e;
    e.post = transport->PostRequest(com::bstr(url).get(), com::bstr(text).get());
    if (FAILED(e.post)) {
        e.error = ThreadErrorDescription();
        return e;
    }
    BSTR in_out = SysAllocString(L"utf-8");
    com::variant body;
    e.fetch = transport->FetchResponse(&in_out, body.put());
    const com::bstr charset = com::bstr::attach(in_out);
    if (FAILED(e.fetch)) {
        e.error = ThreadErrorDescription();
        return e;
    }
    e.charset = charset.str();
    e.body = BytesOf(body);
    return e;
}

// The result of the whole exchange: the first failure, or S_OK.
HRESULT Outcome(const Exchange& e) { return FAILED(e.post) ? e.post : e.fetch; }

short Status(IHttpTransport* transport)
{
    short status = -1;
    EXPECT_EQ(transport->GetHttpStatus(&status), S_OK);
    return status;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

} // namespace

TEST(Transport, PostsUtf8XmlAndFetchesTheRawBody)
{
    TestServer server([](const HttpRequestSeen&) { return HttpReply::xml(kReply); });
    auto transport = NewTransport();
    const Exchange e = Exchanged(transport.get(), server.url(), L"<x>\u00e4\u20ac</x>");
    ASSERT_EQ(Outcome(e), S_OK) << Narrow(e.error);
    EXPECT_EQ(e.body, kReply);
    EXPECT_EQ(e.charset, L"utf-8");
    EXPECT_EQ(Status(transport.get()), 200);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/sap/bc/soap/rfc?sap-client=000");
    EXPECT_EQ(requests[0].header("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(requests[0].body, "<x>\xC3\xA4\xE2\x82\xAC</x>");
    EXPECT_FALSE(requests[0].has_header("authorization"));
    EXPECT_FALSE(requests[0].has_header("cookie"));
}

TEST(Transport, ResponseBodyReadsAsAnEnvelopeInTheReturnedCharacterSet)
{
    TestServer server([](const HttpRequestSeen&) {
        HttpReply reply = HttpReply::xml(ResponseXml("<R><A>\xE4</A></R>"));
        reply.headers = {{"Content-Type", "text/xml; charset=\"ISO-8859-1\""}};
        return reply;
    });
    auto transport = NewTransport();
    const Exchange e = Exchanged(transport.get(), server.url());
    ASSERT_EQ(Outcome(e), S_OK);
    EXPECT_EQ(e.charset, L"ISO-8859-1");
    auto envelope = NewEnvelope();
    ASSERT_EQ(envelope->ReadResponse(Bytes(e.body).get(), com::bstr(e.charset).get()), S_OK);
    EXPECT_EQ(Value(Find(Body(envelope.get()).get(), L"A").get()), L"\u00e4");
}

TEST(Transport, SoapActionIsQuotedAndAppliesToTheNextRequestOnly)
{
    TestServer server([](const HttpRequestSeen&) { return HttpReply::xml(kReply); });
    auto transport = NewTransport();
    ASSERT_EQ(transport->SetActionHeader(com::bstr(L"urn:sap-com:document:sap:rfc:functions/STFC_CONNECTION").get()), S_OK);
    ASSERT_EQ(Outcome(Exchanged(transport.get(), server.url())), S_OK);
    ASSERT_EQ(Outcome(Exchanged(transport.get(), server.url())), S_OK);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("soapaction"), "\"urn:sap-com:document:sap:rfc:functions/STFC_CONNECTION\"");
    EXPECT_EQ(requests[1].header("soapaction"), "\"\"");
}

TEST(Transport, ErrorStatusStillDeliversTheBody)
{
    const std::string fault = ResponseXml("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode></SOAP-ENV:Fault>");
    TestServer server([&](const HttpRequestSeen&) { return HttpReply::xml(fault, 500); });
    auto transport = NewTransport();
    const Exchange e = Exchanged(transport.get(), server.url());
    ASSERT_EQ(Outcome(e), S_OK);
    EXPECT_EQ(Status(transport.get()), 500);
    EXPECT_EQ(e.body, fault);
}

TEST(Transport, CredentialsAreSentAsHttpBasic)
{
    TestServer server([](const HttpRequestSeen&) { return HttpReply::xml(kReply); });
    auto transport = NewTransport();
    ASSERT_EQ(transport->SetCredentials(com::bstr(L"DEVELOPER").get(), com::bstr(L"p\u00e4ss:word").get()), S_OK);
    ASSERT_EQ(Outcome(Exchanged(transport.get(), server.url())), S_OK);
    ASSERT_EQ(transport->SetCredentials(com::bstr(L"").get(), com::bstr(L"").get()), S_OK);
    ASSERT_EQ(Outcome(Exchanged(transport.get(), server.url())), S_OK);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("authorization"), "Basic REVWRUxPUEVSOnDDpHNzOndvcmQ="); // DEVELOPER:päss:word in UTF-8
    EXPECT_FALSE(requests[1].has_header("authorization"));
}

TEST(Transport, RefusedLogonIsAccessDenied)
{
    TestServer server([](const HttpRequestSeen&) {
        HttpReply reply = HttpReply::xml("<html>Logon failed</html>", 401);
        reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"SAP\"");
        return reply;
    });
    auto transport = NewTransport();
    transport->SetCredentials(com::bstr(L"U").get(), com::bstr(L"wrong").get());
    const Exchange e = Exchanged(transport.get(), server.url());
    EXPECT_EQ(Outcome(e), E_ACCESSDENIED);
    EXPECT_NE(e.error.find(L"401"), std::wstring::npos) << Narrow(e.error);
    EXPECT_EQ(Status(transport.get()), 401);
}

TEST(Transport, RefusedConnectionIsReported)
{
    auto transport = NewTransport();
    const unsigned short port = unused_port();
    const Exchange e = Exchanged(transport.get(), L"http://127.0.0.1:" + std::to_wstring(port) + L"/sap/bc/soap/rfc");
    EXPECT_EQ(Outcome(e), result::Refused);
    EXPECT_NE(e.error.find(L"127.0.0.1:" + std::to_wstring(port)), std::wstring::npos) << Narrow(e.error);
}

TEST(Transport, PortZeroCannotBeConnectedTo)
{
    auto transport = NewTransport();
    EXPECT_EQ(Outcome(Exchanged(transport.get(), L"http://127.0.0.1:0/sap/bc/soap/rfc")), result::Refused);
}

TEST(Transport, UnresolvableHostIsReported)
{
    // A label longer than DNS allows fails inside the resolver: no query leaves the machine.
    const std::wstring host = std::wstring(70, L'x') + L".invalid";
    auto transport = NewTransport();
    const Exchange e = Exchanged(transport.get(), L"http://" + host + L":8000/sap/bc/soap/rfc");
    const HRESULT hr = Outcome(e);
    EXPECT_TRUE(hr == result::HostNotFound || hr == result::NoAddressData) << std::hex << hr;
    EXPECT_NE(e.error.find(host), std::wstring::npos) << Narrow(e.error);
}

TEST(Transport, UnusableUrlsAreRefusedBeforeAnythingIsSent)
{
    auto transport = NewTransport();
    for (const wchar_t* url : {L"", L"not a url", L"ftp://127.0.0.1/x", L"http:///nohost", L"mailto:someone@example.org"}) {
        EXPECT_EQ(transport->PostRequest(com::bstr(url).get(), com::bstr(L"<x/>").get()), result::BadUrl)
            << Narrow(url);
        EXPECT_FALSE(ThreadErrorDescription().empty());
    }
}

TEST(Transport, FetchWithoutARequestIsRefused)
{
    auto transport = NewTransport();
    com::variant body;
    BSTR cs = SysAllocString(L"utf-8");
    EXPECT_EQ(transport->FetchResponse(&cs, body.put()), result::WrongOrder);
    SysFreeString(cs);
}

TEST(Transport, ServerThatNeverAnswersEndsWithTheTimeOut)
{
    TestServer server([](const HttpRequestSeen&) {
        HttpReply reply;
        reply.ending = HttpReply::Ending::never;
        return reply;
    });
    auto transport = NewTransport();
    ASSERT_EQ(transport->SetTimeout(300), S_OK);
    Exchange e;
    ASSERT_TRUE(RunOnWorker([&] { e = Exchanged(transport.get(), server.url()); })) << "the fetch did not end";
    EXPECT_EQ(e.post, S_OK);
    EXPECT_EQ(e.fetch, result::TimedOut);
    EXPECT_NE(e.error.find(L"300 ms"), std::wstring::npos) << Narrow(e.error);
}

TEST(Transport, ConnectionClosedWithoutAnswerEndsWithTheTimeOutResult)
{
    TestServer server([](const HttpRequestSeen&) {
        HttpReply reply;
        reply.ending = HttpReply::Ending::close_silently;
        return reply;
    });
    auto transport = NewTransport();
    Exchange e;
    ASSERT_TRUE(RunOnWorker([&] { e = Exchanged(transport.get(), server.url()); }));
    EXPECT_EQ(Outcome(e), result::TimedOut) << Narrow(e.error);
}

TEST(Transport, ConnectionClosedMidResponseEndsWithTheTimeOutResult)
{
    TestServer server([](const HttpRequestSeen&) {
        HttpReply reply = HttpReply::xml(std::string(5000, 'x'));
        reply.ending = HttpReply::Ending::close_mid_body;
        reply.partial_bytes = 100;
        return reply;
    });
    auto transport = NewTransport();
    Exchange e;
    ASSERT_TRUE(RunOnWorker([&] { e = Exchanged(transport.get(), server.url()); }));
    EXPECT_EQ(Outcome(e), result::TimedOut) << Narrow(e.error);
}

TEST(Transport, BodyLargerThanTheLimitIsAParseErrorWhetherAnnouncedOrNot)
{
    for (const auto ending : {HttpReply::Ending::complete, HttpReply::Ending::no_length_close}) {
        TestServer server([&](const HttpRequestSeen&) {
            HttpReply reply = HttpReply::xml(std::string(300000, 'x'));
            reply.ending = ending;
            return reply;
        });
        auto transport = NewTransport();
        ASSERT_EQ(transport->put_MaxResponseSize(200000), S_OK);
        const Exchange e = Exchanged(transport.get(), server.url());
        EXPECT_EQ(Outcome(e), result::ParseError) << static_cast<int>(ending);
        EXPECT_NE(e.error.find(L"200000"), std::wstring::npos) << Narrow(e.error);
    }
}

TEST(Transport, BodyWithoutLengthIsReadToTheEnd)
{
    const std::string big(300000, 'y');
    TestServer server([&](const HttpRequestSeen&) {
        HttpReply reply = HttpReply::xml(big);
        reply.ending = HttpReply::Ending::no_length_close;
        return reply;
    });
    auto transport = NewTransport();
    const Exchange e = Exchanged(transport.get(), server.url());
    ASSERT_EQ(Outcome(e), S_OK);
    EXPECT_EQ(e.body, big);
}

// A varied pattern, so that a piece read twice, dropped or misplaced shows.
std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return text;
}

TEST(Transport, LargeAnnouncedBodyArrivesWholeAndTheNextRequestFollows)
{
    const std::string big = Pattern(3 * 1024 * 1024 + 17);
    TestServer server([&](const HttpRequestSeen& seen) { return HttpReply::xml(seen.body == "<small/>" ? "ok" : big); });
    auto transport = NewTransport();
    for (int round = 0; round < 2; ++round) {
        const Exchange e = Exchanged(transport.get(), server.url());
        ASSERT_EQ(Outcome(e), S_OK) << Narrow(e.error);
        EXPECT_EQ(e.body.size(), big.size());
        EXPECT_TRUE(e.body == big);
        const Exchange small = Exchanged(transport.get(), server.url(), L"<small/>");
        ASSERT_EQ(Outcome(small), S_OK) << Narrow(small.error);
        EXPECT_EQ(small.body, "ok");
    }
}

TEST(Transport, EmptyBodyIsAnEmptyByteArrayWhetherAnnouncedOrNot)
{
    for (const auto ending : {HttpReply::Ending::complete, HttpReply::Ending::no_length_close}) {
        TestServer server([&](const HttpRequestSeen&) {
            HttpReply reply = HttpReply::xml("");
            reply.ending = ending;
            return reply;
        });
        auto transport = NewTransport();
        ASSERT_EQ(transport->PostRequest(com::bstr(server.url()).get(), com::bstr(L"<request/>").get()), S_OK);
        BSTR charset = SysAllocString(L"utf-8");
        com::variant body;
        EXPECT_EQ(transport->FetchResponse(&charset, body.put()), S_OK) << static_cast<int>(ending);
        SysFreeString(charset);
        EXPECT_EQ(body.vt(), VT_ARRAY | VT_UI1);
        EXPECT_EQ(BytesOf(body), "");
    }
}

TEST(Transport, ProxyGetsTheAbsoluteUrlAndItsOwnCredentials)
{
    TestServer proxy([](const HttpRequestSeen&) { return HttpReply::xml(kReply); });
    auto transport = NewTransport();
    ASSERT_EQ(transport->UseProxy(com::bstr(L"127.0.0.1").get(), proxy.port()), S_OK);
    ASSERT_EQ(transport->SetProxyCredentials(com::bstr(L"proxyuser").get(), com::bstr(L"secret").get()), S_OK);
    ASSERT_EQ(transport->SetCredentials(com::bstr(L"U").get(), com::bstr(L"P").get()), S_OK);
    // Nothing listens on the target: only the proxy is contacted.
    const std::wstring target = L"http://127.0.0.1:" + std::to_wstring(unused_port()) + L"/sap/bc/soap/rfc?sap-client=001";
    ASSERT_EQ(Outcome(Exchanged(transport.get(), target)), S_OK);

    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    // WinHTTP on Windows puts the absolute URL in the request line; Wine's sends the path and
    // names the target in the Host header. Either way the proxy learns where the request goes.
    const std::string authority = Narrow(target.substr(7, target.find(L'/', 7) - 7));
    const std::string path = Narrow(target.substr(target.find(L'/', 7)));
    EXPECT_TRUE(requests[0].target == Narrow(target) || (requests[0].target == path && requests[0].header("host") == authority))
        << requests[0].target << " with Host " << requests[0].header("host");
    EXPECT_EQ(requests[0].header("proxy-authorization"), "Basic cHJveHl1c2VyOnNlY3JldA==");
    EXPECT_EQ(requests[0].header("authorization"), "Basic VTpQ");

    ASSERT_EQ(transport->UseProxy(com::bstr(L"").get(), 0), S_OK);
    TestServer direct([](const HttpRequestSeen&) { return HttpReply::xml(kReply); });
    ASSERT_EQ(Outcome(Exchanged(transport.get(), direct.url())), S_OK);
    EXPECT_FALSE(direct.requests().at(0).has_header("proxy-authorization"));
}

TEST(Transport, RefusingProxyIsReportedWithTheProxy)
{
    auto transport = NewTransport();
    const unsigned short port = unused_port();
    transport->UseProxy(com::bstr(L"127.0.0.1").get(), port);
    const Exchange e = Exchanged(transport.get(), L"http://127.0.0.1:" + std::to_wstring(unused_port()) + L"/x");
    EXPECT_EQ(Outcome(e), result::Refused);
    EXPECT_NE(e.error.find(L"proxy 127.0.0.1:" + std::to_wstring(port)), std::wstring::npos) << Narrow(e.error);
    EXPECT_EQ(transport->UseProxy(com::bstr(L"127.0.0.1").get(), 70000), E_INVALIDARG);
}

TEST(Transport, RequestsFollowOneAnotherOnTheSameTransport)
{
    std::atomic<int> n{0};
    TestServer server([&](const HttpRequestSeen& request) {
        return HttpReply::xml("<n>" + std::to_string(++n) + request.body + "</n>");
    });
    auto transport = NewTransport();
    for (int i = 1; i <= 3; ++i) {
        const Exchange e = Exchanged(transport.get(), server.url(), L"<r" + std::to_wstring(i) + L"/>");
        ASSERT_EQ(Outcome(e), S_OK);
        EXPECT_EQ(e.body, "<n>" + std::to_string(i) + "<r" + std::to_string(i) + "/></n>");
    }
    // A request whose response is never fetched is abandoned by the next.
    ASSERT_EQ(transport->PostRequest(com::bstr(server.url()).get(), com::bstr(L"<lost/>").get()), S_OK);
    const Exchange e = Exchanged(transport.get(), server.url(), L"<kept/>");
    ASSERT_EQ(Outcome(e), S_OK);
    EXPECT_NE(e.body.find("<kept/>"), std::string::npos);
}

TEST(Transport, NamedPropertiesAndLimits)
{
    auto transport = NewTransport();
    com::variant value;
    ASSERT_EQ(transport->GetNamedProperty(com::bstr(L"timeout").get(), value.put()), S_OK);
    EXPECT_EQ(V_I4(value.addr()), 60000) << "the default time-out";
    transport->SetTimeout(1234);
    ASSERT_EQ(transport->GetNamedProperty(com::bstr(L"Timeout").get(), value.put()), S_OK);
    EXPECT_EQ(V_I4(value.addr()), 1234);
    ASSERT_EQ(transport->GetNamedProperty(com::bstr(L"waiting").get(), value.put()), S_OK);
    EXPECT_EQ(V_BOOL(value.addr()), VARIANT_FALSE);
    EXPECT_EQ(transport->GetNamedProperty(com::bstr(L"nonsense").get(), value.put()), E_INVALIDARG);
    EXPECT_EQ(transport->SetTimeout(-1), E_INVALIDARG);
    EXPECT_EQ(transport->put_MaxResponseSize(0), E_INVALIDARG);
    EXPECT_EQ(Status(transport.get()), 0) << "no response yet";
}

TEST(Transport, RequestAbandonedAtTheTimeOutMayFinishAfterItsTransportIsGone)
{
    TestServer server([](const HttpRequestSeen& request) {
        HttpReply reply = HttpReply::xml(kReply);
        if (request.body == "<late/>")
            reply.ending = HttpReply::Ending::never;
        return reply;
    });
    {
        auto transport = NewTransport();
        transport->SetTimeout(200);
        ASSERT_TRUE(RunOnWorker([&] { EXPECT_EQ(Outcome(Exchanged(transport.get(), server.url(), L"<late/>")), result::TimedOut); }));
    }
    // The server lets go of the abandoned request only now; WinHTTP finishes it in the background.
    server.stop();
    TestServer next([](const HttpRequestSeen&) { return HttpReply::xml(kReply); });
    auto transport = NewTransport();
    EXPECT_EQ(Outcome(Exchanged(transport.get(), next.url())), S_OK);
}

TEST(Transport, ProxyRefusingItsLogonIsAccessDenied)
{
    TestServer proxy([](const HttpRequestSeen&) {
        HttpReply reply = HttpReply::xml("<html/>", 407);
        reply.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"proxy\"");
        return reply;
    });
    auto transport = NewTransport();
    transport->UseProxy(com::bstr(L"127.0.0.1").get(), proxy.port());
    transport->SetProxyCredentials(com::bstr(L"proxyuser").get(), com::bstr(L"wrong").get());
    const Exchange e = Exchanged(transport.get(), L"http://127.0.0.1:" + std::to_wstring(unused_port()) + L"/x");
    EXPECT_EQ(Outcome(e), E_ACCESSDENIED);
    EXPECT_NE(e.error.find(L"proxy"), std::wstring::npos) << Narrow(e.error);
    EXPECT_EQ(Status(transport.get()), 407);
}
