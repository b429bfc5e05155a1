// Exercises the Windows player's ways to the Internet one by one against a local HTTP server,
// for the end-to-end tests:
//
//   internet_probe.exe HOST PORT PATH
//   internet_probe.exe trust CERTIFICATE.der
//
// Prints one line per way: "cache N", "wininet N", "sockets N" (the bytes each fetched; a raw
// HTTP reply counts with its headers), "service-http N" (the port the services list gives),
// and "autodial A B" (the switch read back after setting it off, then on). The switch is put
// back as it was. The second form adds a certificate the test made to the machine's trusted
// roots of the test prefix, and prints "trusted".
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <wincrypt.h>

using showsaver::Bytes;
using showsaver::ByteView;
using showsaver::win32::Win32Internet;
using showsaver::win32::Win32Sockets;

namespace {

[[nodiscard]] std::size_t FileSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return static_cast<std::size_t>(std::distance(std::istreambuf_iterator<char>(file), {}));
}

// Adds the DER certificate in the file to the local machine's trusted roots.
[[nodiscard]] int Trust(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string der{std::istreambuf_iterator<char>(file), {}};
    const HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
    if (store == nullptr) {
        std::printf("no root store (%lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
        static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (added) {
        std::printf("trusted\n");
    } else {
        std::printf("not added (%lu)\n", GetLastError());
    }
    CertCloseStore(store, 0);
    return added ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "trust") {
        return Trust(argv[2]);
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: internet_probe HOST PORT PATH\n");
        return 2;
    }
    const std::string host = argv[1];
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    const std::string path = argv[3];
    const std::string address = "http://" + host + ":" + argv[2] + "/" + path;

    Win32Internet internet;
    std::size_t cached = 0;
    if (const auto file = internet.DownloadToCacheFile(address)) {
        cached = FileSize(*file);
        std::remove(file->c_str());
    }
    std::printf("cache %zu\n", cached);

    std::size_t read = 0;
    if (auto reader =
            internet.OpenUrl(address, "BrenvikVREL/1.0", showsaver::platform::InternetProxy{})) {
        char piece[1024];
        for (std::size_t n; (n = reader->Read(piece, sizeof piece)) > 0;) {
            read += n;
        }
    }
    std::printf("wininet %zu\n", read);

    Win32Sockets sockets;
    std::size_t received = 0;
    if (auto connection = sockets.Connect(host, port)) {
        const std::string request = "GET /" + path + " HTTP/1.0\r\n\r\n";
        const Bytes bytes(request.begin(), request.end());
        if (connection->SendAll(ByteView(bytes.data(), bytes.size()))) {
            char piece[1024];
            for (std::ptrdiff_t n; (n = connection->Receive(piece, sizeof piece)) > 0;) {
                received += static_cast<std::size_t>(n);
            }
        }
    }
    std::printf("sockets %zu\n", received);
    std::printf("service-http %d\n",
                static_cast<int>(sockets.ServicePort("http", "tcp").value_or(0)));

    const std::int32_t saved = internet.GetAutodial();
    internet.SetAutodial(0);
    const std::int32_t off = internet.GetAutodial();
    internet.SetAutodial(1);
    const std::int32_t on = internet.GetAutodial();
    if (saved != -1) {
        internet.SetAutodial(saved);
    }
    std::printf("autodial %d %d\n", static_cast<int>(off), static_cast<int>(on));
    return 0;
}
