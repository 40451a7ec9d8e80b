// Fuzzes Fernet tokens three ways: the input as a token for a fixed key, as a key, and as the
// raw bytes of a token that the harness signs with the key (so the checks past the signature,
// block size and padding, are reached too). Only FernetError may come out, and what decrypts
// must encrypt back to the same plain bytes.
#include "base/crypto/digest.h"
#include "base/crypto/fernet.h"
#include "fuzz_support.h"

using namespace quelt;
using namespace quelt::crypto;

namespace {

// The key of the published Fernet test vectors.
constexpr const char* KEY = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";

void check_round_trip(const Fernet& fernet, const std::string& plain) {
    auto again = fernet.decrypt(fernet.encrypt_at(plain, 499162800, std::string(16, '\x2a')));
    if (again != plain) fuzz::fail("a decrypted token does not encrypt back to the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::as_text(data, size);
    static const Fernet fernet(KEY);

    try {
        check_round_trip(fernet, fernet.decrypt(input));
    } catch (const FernetError&) {
    }

    try {
        Fernet keyed(input);
        check_round_trip(keyed, "fuzz");
    } catch (const FernetError&) {
    }

    // The raw bytes as the signed part of a token: the signature is then right.
    std::string raw(input);
    static const std::string signing_key = base64_decode(KEY).substr(0, 16);
    raw += hmac_sha256(signing_key, raw);
    try {
        check_round_trip(fernet, fernet.decrypt(base64_encode(raw, /*url_safe=*/true)));
    } catch (const FernetError&) {
    }
    return 0;
}
