// The per-machine key that protected stored tokens before each user had a token key of their own
// (token_cipher.h): derived from the network hardware address, built at run time and never
// stored. Kept so that older profile files can still be read and sealed again.
#include <cstdio>
#include <fstream>
#include <set>

#include "base/crypto/digest.h"
#include "engine/settings/util_service.h"

namespace quelt {
namespace {

// The first interface (by name) with a real, globally assigned address; a locally assigned one
// (virtual bridges, containers) only when nothing better exists.
std::optional<uint64_t> hardware_address() {
    std::error_code ec;
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec))
        names.insert(entry.path().filename().string());
    std::optional<uint64_t> local;
    for (const auto& name : names) {
        if (name == "lo") continue;
        std::ifstream in("/sys/class/net/" + name + "/address");
        std::string text;
        if (!(in >> text)) continue;
        unsigned b[6];
        if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
            continue;
        uint64_t value = 0;
        for (unsigned byte : b) value = (value << 8) | (byte & 0xFF);
        if (value == 0) continue;
        if ((b[0] & 0x02) == 0) return value;
        if (!local) local = value;
    }
    return local;
}

uint64_t machine_node() {
    static const uint64_t node = [] {
        if (auto a = hardware_address()) return *a;
        // No address to be had: a random one for this process, marked as not a real address.
        auto bytes = crypto::random_bytes(6);
        uint64_t v = 0;
        for (unsigned char c : bytes) v = (v << 8) | c;
        return v | (uint64_t{1} << 40);
    }();
    return node;
}

}  // namespace

std::string UtilService::get_user_secret() const {
    char text[13];
    std::snprintf(text, sizeof text, "%012llX", static_cast<unsigned long long>(machine_node()));
    return crypto::base64_encode(crypto::sha256(std::string_view(text, 12)), /*url_safe=*/true);
}

}  // namespace quelt
