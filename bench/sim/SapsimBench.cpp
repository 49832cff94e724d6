// sapsim throughput from a client's side (run by hand: bench/sim/run.sh <build dir>):
//   1. STFC_CONNECTION calls per second on one keep-alive connection (goal: at least 2000/s);
//   2. RFC_READ_TABLE of the 100,000 rows of ZSIM_BIG, all columns (goal: under 2 s), from
//      sending the request to the last byte of the response.
// Usage: sapsim_bench <port> [calls] [table reads]
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string envelope(const std::string& module, const std::string& params)
{
    return "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><m:" + module +
           " xmlns:m=\"urn:sap-com:document:sap:rfc:functions\">" + params + "</m:" + module + "></e:Body></e:Envelope>";
}

class Connection {
public:
    explicit Connection(unsigned short port) : m_socket(m_io)
    {
        m_socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        m_socket.set_option(tcp::no_delay(true));
    }

    // Posts the envelope and returns the response body; throws on anything but 200.
    std::string post(const std::string& envelope)
    {
        http::request<http::string_body> request{http::verb::post, "/sap/bc/soap/rfc?sap-client=001&sap-language=EN", 11};
        request.set(http::field::host, "127.0.0.1");
        request.set(http::field::authorization, "Basic REVNTzpkZW1vMTIzNA=="); // DEMO:demo1234
        request.set(http::field::content_type, "text/xml; charset=utf-8");
        request.body() = envelope;
        request.prepare_payload();
        http::write(m_socket, request);
        // The header through the parser, the body with large reads straight into its string:
        // the parser's own reads of at most 64 KiB cost more than the server's answer under Wine.
        http::response_parser<http::buffer_body> parser;
        parser.body_limit(1024 * 1024 * 1024);
        http::read_header(m_socket, m_buffer, parser);
        const auto status = parser.get().result_int();
        std::string body(static_cast<size_t>(parser.content_length().value_or(0)), '\0');
        const size_t buffered = std::min(body.size(), m_buffer.size());
        asio::buffer_copy(asio::buffer(body), m_buffer.data(), buffered);
        m_buffer.consume(buffered);
        asio::read(m_socket, asio::buffer(body.data() + buffered, body.size() - buffered));
        if (status != 200)
            throw std::runtime_error("HTTP " + std::to_string(status) + ": " + body.substr(0, 300));
        return body;
    }

private:
    asio::io_context m_io;
    tcp::socket m_socket;
    beast::flat_buffer m_buffer;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sapsim_bench <port> [calls] [table reads]\n");
        return 2;
    }
    const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
    const int calls = argc > 2 ? std::stoi(argv[2]) : 5000;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 3;
    try {
        Connection connection(port);
        const std::string ping = envelope("STFC_CONNECTION", "<REQUTEXT>benchmark</REQUTEXT>");
        for (int i = 0; i < 200; ++i)
            connection.post(ping);
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            connection.post(ping);
        const double elapsed = seconds(Clock::now() - start);
        std::printf("STFC_CONNECTION: %d calls on one keep-alive connection in %.3f s = %.0f calls/s (goal >= 2000/s)\n",
                    calls, elapsed, calls / elapsed);

        const std::string read = envelope("RFC_READ_TABLE", "<QUERY_TABLE>ZSIM_BIG</QUERY_TABLE><DELIMITER>|</DELIMITER>");
        double best = 1e9, total = 0;
        for (int run = 0; run < runs; ++run) {
            const auto t0 = Clock::now();
            const std::string body = connection.post(read);
            const double t = seconds(Clock::now() - t0);
            const size_t rows = count(body, "<WA>");
            if (rows != 100000)
                throw std::runtime_error("expected 100000 rows, got " + std::to_string(rows));
            best = std::min(best, t);
            total += t;
            std::printf("RFC_READ_TABLE ZSIM_BIG: %zu rows, %.1f MB, %.3f s\n", rows, body.size() / 1e6, t);
        }
        if (runs > 0)
            std::printf("RFC_READ_TABLE ZSIM_BIG: best %.3f s, mean %.3f s (goal < 2 s)\n", best, total / runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sapsim_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
