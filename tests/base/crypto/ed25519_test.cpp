/*
 * Checks key derivation, signing and verifying first against a fixed vector, then with a fresh
 * pair. The vector pins the exact bytes, which a round trip alone could not do, because two
 * matching mistakes would cancel out. Wrong input to verifying gives false, while a seed of the
 * wrong length makes signing throw.
 */
#include "base/crypto/ed25519.h"

#include <gtest/gtest.h>

namespace quelt::crypto {
namespace {

std::string from_hex(const std::string& hex) {
    std::string out;
    // Takes two digits at a time, so a lone last digit is dropped: "9d6" gives one byte, 0x9d.
    // std::stoi throws when a pair does not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The first test vector of RFC 8032: what `openssl pkeyutl -sign -rawin` gives for that key.
TEST(Ed25519, MatchesThePublishedVectorAndRefusesAnyChange) {
    const std::string seed = from_hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const std::string public_key = from_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const std::string expected = from_hex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
        "24655141438e7a100b");
    EXPECT_EQ(ed25519_public_key(seed), public_key);
    // Ed25519 signatures are deterministic, so the whole signature can be compared.
    EXPECT_EQ(ed25519_sign(seed, ""), expected);
    EXPECT_TRUE(ed25519_verify(public_key, "", expected));

    EXPECT_FALSE(ed25519_verify(public_key, " ", expected));
    std::string flipped = expected;
    // One changed bit is enough to make the signature invalid.
    flipped[10] ^= 1;
    EXPECT_FALSE(ed25519_verify(public_key, "", flipped));
    // One byte short of the 64 a signature has; the next line does the same to the 32-byte key.
    EXPECT_FALSE(ed25519_verify(public_key, "", expected.substr(0, 63)));
    EXPECT_FALSE(ed25519_verify(public_key.substr(1), "", expected));
    EXPECT_FALSE(ed25519_verify(ed25519_generate().public_key, "", expected));
    EXPECT_THROW(ed25519_sign("short", ""), std::invalid_argument);
}

TEST(Ed25519, AFreshPairSignsWhatItsPublicKeyChecks) {
    const auto pair = ed25519_generate();
    const std::string body = R"({"version": "3.2.0"})";
    const auto signature = ed25519_sign(pair.private_key, body);
    EXPECT_EQ(signature.size(), ED25519_SIGNATURE_SIZE);
    // The private key of a pair is accepted where the vector test passes its seed, so the public
    // half can be derived again from it.
    EXPECT_EQ(ed25519_public_key(pair.private_key), pair.public_key);
    EXPECT_TRUE(ed25519_verify(pair.public_key, body, signature));
    EXPECT_FALSE(ed25519_verify(pair.public_key, body + "\n", signature));
}

}  // namespace
}  // namespace quelt::crypto
