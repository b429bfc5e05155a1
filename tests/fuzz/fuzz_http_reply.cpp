// Arbitrary bytes as what a server sends back to the raw HTTP request, delivered by a fake
// socket in pieces of varying size and ended by a close or an error. The text HttpGet returns
// is the whole reply, zero bytes included, up to 8 MiB of it; the request it sent ends its
// request line only at its own line ends, whatever the path holds.
#include "core/news/http.h"
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace showsaver;

struct Script {
    std::string_view reply;
    std::size_t pieceLimit = 1;
    bool endsWithError = false;
    std::string sent;
};

class FakeConnection final : public platform::ISocketConnection {
public:
    explicit FakeConnection(Script& script) : m_script(script) {}
    [[nodiscard]] bool SendAll(ByteView bytes) override {
        m_script.sent.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }
    [[nodiscard]] std::ptrdiff_t Receive(void* dst, std::size_t count) override {
        if (m_at == m_script.reply.size()) {
            return m_script.endsWithError ? -1 : 0;
        }
        const std::size_t n = std::min({count, m_script.pieceLimit, m_script.reply.size() - m_at});
        std::memcpy(dst, m_script.reply.data() + m_at, n);
        m_at += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    Script& m_script;
    std::size_t m_at = 0;
};

class FakeSockets final : public platform::ISockets {
public:
    explicit FakeSockets(Script& script) : m_script(script) {}
    [[nodiscard]] std::optional<std::uint16_t> ServicePort(std::string_view,
                                                           std::string_view) override {
        return std::nullopt;
    }
    [[nodiscard]] std::unique_ptr<platform::ISocketConnection> Connect(const std::string&,
                                                                       std::uint16_t) override {
        return std::make_unique<FakeConnection>(m_script);
    }

private:
    Script& m_script;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static headless::HeadlessHost host;
    if (size < 2) {
        return 0;
    }
    // Byte 0: the piece size limit (1 to 128, times 9 for pieces that fill the 1024-byte
    // buffer) and whether the stream ends with an error; byte 1: the length of the path taken
    // from the rest; then the path and the reply.
    Script script;
    script.pieceLimit = static_cast<std::size_t>((data[0] & 0x7F) + 1) * 9;
    script.endsWithError = (data[0] & 0x80) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t pathLength = std::min<std::size_t>(data[1], rest.size());
    const std::string_view path = rest.substr(0, pathLength);
    script.reply = rest.substr(pathLength);

    FakeSockets sockets(script);
    platform::InternetProxy proxy;
    proxy.use = (data[1] & 1) != 0;
    proxy.address = "proxy";
    proxy.port = 8080;
    const std::string text = HttpGet(&sockets, proxy, "example.com", path);

    constexpr std::size_t kLimit = std::size_t{8} << 20;
    const std::string_view expected =
        script.sent.empty() ? std::string_view()
                            : script.reply.substr(0, std::min(script.reply.size(), kLimit));
    if (text != expected) {
        std::abort();
    }
    if (!script.sent.empty()) {
        const std::size_t lineEnd = script.sent.find_first_of("\r\n");
        if (lineEnd + 4 != script.sent.size() || !script.sent.ends_with("\r\n\r\n")) {
            std::abort();
        }
    }
    return 0;
}
