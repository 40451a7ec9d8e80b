/*
 * Runs the token code over vector files and then over its own fresh tokens and keys. Encryption
 * with a given time and IV makes the output repeatable, so tokens can be compared as whole
 * strings. Decryption takes no time, which is why tokens refused elsewhere for their age open
 * here.
 */
#include "base/crypto/fernet.h"

#include <gtest/gtest.h>

#include <ctime>

#include "base/crypto/digest.h"
#include "base/text/json_text.h"
#include "support/temp_dir.h"

namespace quelt::crypto {
namespace {

json vectors(const std::string& name) {
    auto parsed = parse_json(test::read_text(std::string(QUELT_TEST_FIXTURES) + "/fernet/" + name));
    // Throwing stops a test whose vectors cannot be parsed; an empty list would let its loop pass
    // without checking anything.
    if (!parsed) throw std::runtime_error("cannot read vector file " + name);
    return *parsed;
}

// "1985-10-26T01:20:00-07:00" as seconds since the epoch.
uint64_t epoch_seconds(const std::string& text) {
    std::tm tm{};
    int offset_h = 0, offset_m = 0;
    char sign = '+';
    sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
           &tm.tm_sec, &sign, &offset_h, &offset_m);
    // std::tm counts years from 1900 and months from 0, so 1985 and 10 become 85 and 9.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // The offset is local time minus UTC: "-07:00" gives -25200, and subtracting it turns 01:20
    // into 08:20 UTC. timegm is used because mktime would apply the machine's own time zone.
    long offset = (offset_h * 3600L + offset_m * 60L) * (sign == '-' ? -1 : 1);
    return static_cast<uint64_t>(timegm(&tm) - offset);
}

TEST(Fernet, GeneratesThePublishedTokens) {
    for (const auto& v : vectors("generate.json")) {
        std::string iv;
        // The file holds the IV as a list of numbers, one for each byte.
        for (const auto& byte : v["iv"]) iv.push_back(static_cast<char>(byte.get<int>()));
        Fernet fernet(v["secret"].get<std::string>());
        EXPECT_EQ(fernet.encrypt_at(v["src"].get<std::string>(), epoch_seconds(v["now"]), iv), v["token"]);
    }
}

TEST(Fernet, VerifiesThePublishedTokensAtAnyAge) {
    for (const auto& v : vectors("verify.json")) {
        EXPECT_EQ(Fernet(v["secret"].get<std::string>()).decrypt(v["token"].get<std::string>()), v["src"]);
    }
}

TEST(Fernet, RefusesThePublishedInvalidTokens) {
    for (const auto& v : vectors("invalid.json")) {
        std::string desc = v["desc"];
        Fernet fernet(v["secret"].get<std::string>());
        // Age is never checked here: these two are well-signed tokens and must open.
        if (desc == "expired TTL" || desc.starts_with("far-future TS")) {
            EXPECT_NO_THROW(fernet.decrypt(v["token"].get<std::string>())) << desc;
        } else {
            EXPECT_THROW(fernet.decrypt(v["token"].get<std::string>()), FernetError) << desc;
        }
    }
}

TEST(Fernet, RoundTripsWithFreshIvAndRefusesAnotherKey) {
    Fernet fernet(Fernet::generate_key());
    // Mixes ASCII with bytes above 0x7f. The 116 bytes are no multiple of the 16-byte cipher
    // block, so padding is exercised too.
    std::string plain = "eyJhbGciOi\xd0\x9f\xd1\x80\xd0\xb8" + std::string(100, 'x');
    std::string first = fernet.encrypt(plain);
    EXPECT_NE(first, fernet.encrypt(plain));  // a new IV every time
    EXPECT_EQ(fernet.decrypt(first), plain);
    EXPECT_EQ(fernet.decrypt(fernet.encrypt("")), "");
    EXPECT_THROW(Fernet(Fernet::generate_key()).decrypt(first), FernetError);
}

TEST(Fernet, RefusesMalformedKeys) {
    // Besides empty and short text: a key in the standard base64 alphabet with "/" and "+" where
    // Fernet uses "_" and "-", and a key with extra text after its padding.
    for (const char* key : {"", "short", "cw/0x689RpI+jtRR7oE8h/eQsKImvJapLeSbXpwF4e4=",
                            "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=AAAA"}) {
        // The braces matter: Fernet(key) as a statement would declare a new variable named key.
        EXPECT_THROW(Fernet{key}, FernetError) << key;
    }
    // Encodes 31 bytes, one fewer than a Fernet key needs, so the decoded length is what gets
    // refused.
    EXPECT_THROW(Fernet(base64_encode(std::string(31, 'k'), true)), FernetError);
}

}  // namespace
}  // namespace quelt::crypto
