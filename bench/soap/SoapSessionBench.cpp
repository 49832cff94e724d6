// Tolvane.SoapSession against the same work done by hand, both against sapsim on loopback:
//   1. STFC_CONNECTION calls per second: the session (CallFunction with a prepared call) against
//      posting the same envelope with synchronous WinHTTP and reading the answer;
//   2. one call returning a table of N rows (Z_SIM_GENERATE_ROWS): the session, values read
//      into the call's rows, against the raw post plus a parse of the answer with rapidxml.
//   With `repeats` above 1 the table call is repeated, and the median ratio printed last.
// Usage: soap_session_bench <port> [calls] [rows] [repeats]
#include "soap/SoapSession.h"

#include <rapidxml/rapidxml.hpp>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Envelope(const std::string& module, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\"><soap:Body><m:" + module + " xmlns:m=\"urn:sap-com:document:sap:rfc:functions\">" + body +
           "</m:" + module + "></soap:Body></soap:Envelope>";
}

class RawClient {
public:
    explicit RawClient(int port)
        : session_(WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0)),
          connection_(WinHttpConnect(session_, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0))
    {
    }
    ~RawClient()
    {
        WinHttpCloseHandle(connection_);
        WinHttpCloseHandle(session_);
    }
    std::string Post(const std::string& body)
    {
        HINTERNET request = WinHttpOpenRequest(connection_, L"POST", L"/sap/bc/soap/rfc?sap-client=001&sap-language=EN",
                                               nullptr, nullptr, nullptr, 0);
        const wchar_t* headers = L"Content-Type: text/xml; charset=utf-8\r\nAuthorization: Basic REVNTzpkZW1vMTIzNA==\r\n";
        WinHttpSendRequest(request, headers, static_cast<DWORD>(-1), const_cast<char*>(body.data()),
                           static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0);
        WinHttpReceiveResponse(request, nullptr);
        std::string answer;
        char buffer[65536];
        DWORD read = 0;
        while (WinHttpReadData(request, buffer, sizeof buffer, &read) && read)
            answer.append(buffer, read);
        WinHttpCloseHandle(request);
        return answer;
    }

private:
    HINTERNET session_, connection_;
};

com::ptr<ISoapSession> Connect(int port)
{
    auto session = com::make<tolvane::CSoapSession>();
    com::ptr<IHttpSystemData> system;
    session->get_HttpSystemData(system.put());
    system->put_Host(com::bstr(L"127.0.0.1").get());
    system->put_Port(port);
    com::ptr<ILogonData> logon;
    session->get_LogonData(logon.put());
    logon->put_Client(com::bstr(L"001").get());
    logon->put_User(com::bstr(L"DEMO").get());
    logon->put_Password(com::bstr(L"demo1234").get());
    logon->put_Language(com::bstr(L"EN").get());
    session->Connect();
    return session;
}

void SetImport(IFunctionCall* call, const wchar_t* name, const com::variant& value)
{
    com::ptr<IRfcParameters> importing;
    call->get_Importing(importing.put());
    com::ptr<IRfcParameter> parameter;
    importing->get_Item(com::variant(name).get(), parameter.put());
    parameter->put_value(value.get());
}

// Empties a table of the call: a table is sent as well as received, and the rows of the last
// round would otherwise go out with the next request.
void ClearTable(IFunctionCall* call, const wchar_t* name)
{
    com::ptr<IRfcParameters> tables;
    call->get_Tables(tables.put());
    com::ptr<IRfcParameter> parameter;
    tables->get_Item(com::variant(name).get(), parameter.put());
    com::ptr<IRfcField> field;
    parameter->get_InternalField(field.put());
    com::ptr<IRfcRows> rows;
    field->get_Rows(rows.put());
    rows->RemoveAll();
}

} // namespace

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    tolvane::InstallErrorPolicy();
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 200;
    const int rows = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;

    auto session = Connect(port);
    VARIANT_BOOL connected = VARIANT_FALSE;
    session->get_IsConnected(&connected);
    if (!connected) {
        std::printf("could not connect to sapsim on port %d\n", port);
        return 1;
    }
    RawClient raw(port);

    // 1. Small calls.
    com::ptr<IFunctionCall> call;
    session->ImportCall(com::bstr(L"STFC_CONNECTION").get(), VARIANT_FALSE, call.put());
    SetImport(call.get(), L"REQUTEXT", com::variant(L"Hello"));
    const std::string ping = Envelope("STFC_CONNECTION", "<REQUTEXT>Hello</REQUTEXT><ECHOTEXT/><RESPTEXT/>");
    session->CallFunction(call.get(), VARIANT_TRUE);
    raw.Post(ping);
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        session->CallFunction(call.get(), VARIANT_TRUE);
    const double sessionCalls = calls / Seconds(start);
    start = Clock::now();
    for (int i = 0; i < calls; ++i)
        raw.Post(ping);
    const double rawCalls = calls / Seconds(start);
    std::printf("STFC_CONNECTION: session %.1f calls/s, raw WinHTTP %.1f calls/s: %.0f %% (goal >= 80 %%)\n",
                sessionCalls, rawCalls, 100.0 * sessionCalls / rawCalls);

    // 2. One large table, `repeats` times, the session and the raw path taking turns.
    com::ptr<IFunctionCall> generate;
    session->ImportCall(com::bstr(L"Z_SIM_GENERATE_ROWS").get(), VARIANT_FALSE, generate.put());
    SetImport(generate.get(), L"ROWCOUNT", com::variant(static_cast<long>(rows)));
    const std::string request = Envelope("Z_SIM_GENERATE_ROWS", "<ROWCOUNT>" + std::to_string(rows) + "</ROWCOUNT><ROWS/>");
    std::vector<double> ratios;
    for (int round = 0; round < repeats; ++round) {
        ClearTable(generate.get(), L"ROWS");
        start = Clock::now();
        session->CallFunction(generate.get(), VARIANT_TRUE);
        const double sessionTable = Seconds(start);
        VARIANT_BOOL failed = VARIANT_FALSE;
        session->get_Error(&failed);

        start = Clock::now();
        std::string answer = raw.Post(request);
        std::vector<char> text(answer.begin(), answer.end());
        text.push_back('\0');
        rapidxml::xml_document<> document;
        document.parse<0>(text.data());
        const double rawTable = Seconds(start);
        ratios.push_back(sessionTable / rawTable);
        std::printf("Z_SIM_GENERATE_ROWS, %d rows (%zu bytes)%s: session %.3f s, raw post and parse %.3f s: %.2f x "
                    "(goal <= 2 x)\n",
                    rows, answer.size(), failed ? " FAILED" : "", sessionTable, rawTable, sessionTable / rawTable);
    }
    if (repeats > 1) {
        std::sort(ratios.begin(), ratios.end());
        std::printf("over %d rounds: median %.2f x, best %.2f x, worst %.2f x\n", repeats, ratios[ratios.size() / 2],
                    ratios.front(), ratios.back());
    }
    session->Disconnect();
    CoUninitialize();
    return 0;
}
