#include "base/text/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quelt {
namespace {

TEST(JsonText, NulByteEndsNoDocument) {
    // Found by fuzzing: nlohmann takes a NUL byte for the end of the input, so a document followed
    // by NUL and stray text parsed as if the text were not there.
    using namespace std::string_literals;
    EXPECT_FALSE(parse_json("1\0 0 stray"s).has_value());
    EXPECT_FALSE(parse_json_object("{\"a\": 1}\0{\"b\": 2}"s).has_value());
    EXPECT_FALSE(parse_json("\0"s).has_value());
    EXPECT_TRUE(parse_json_object("{\"a\": \"\\u0000\"}").has_value());
}

TEST(JsonText, DocumentsNestedTooDeeplyAreRefused) {
    // Found by fuzzing: copying or printing a document of 30000 nested lists overflowed the stack.
    auto nested = [](size_t depth) {
        return "{\"a\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    EXPECT_TRUE(parse_json(nested(MAX_JSON_DEPTH)).has_value());
    EXPECT_FALSE(parse_json(nested(MAX_JSON_DEPTH + 1)).has_value());
    EXPECT_FALSE(parse_json(nested(200000)).has_value());
    // Brackets inside strings, escaped quotes included, do not count.
    const std::string in_text = "{\"a\": \"\\\"" + std::string(5000, '[') + "\"}";
    EXPECT_FALSE(json_nesting_too_deep(in_text));
    EXPECT_TRUE(parse_json(in_text).has_value());
}

TEST(JsonText, MemberReadersTreatOtherTypesAsAbsent) {
    const json document = json::parse(R"({"text": "a", "number": 5, "big": 18446744073709551615,
        "negative": -3, "float": 1e300, "flag": true, "list": [1], "object": {"text": "b"}})");
    EXPECT_EQ(text_member(document, "text"), "a");
    EXPECT_EQ(text_member(document, "number", "none"), "none");
    EXPECT_EQ(text_member(document, "missing", "none"), "none");
    EXPECT_EQ(text_member(member_or_null(document, "object"), "text"), "b");
    EXPECT_EQ(integer_member(document, "number"), 5);
    EXPECT_EQ(integer_member(document, "negative"), -3);
    EXPECT_EQ(integer_member(document, "big"), std::nullopt);
    EXPECT_EQ(integer_member(document, "float"), std::nullopt);
    EXPECT_EQ(integer_member(document, "text"), std::nullopt);
    EXPECT_TRUE(flag_member(document, "flag"));
    EXPECT_FALSE(flag_member(document, "number"));
    EXPECT_TRUE(flag_member(document, "text", true));
    EXPECT_TRUE(member_or_null(document, "missing").is_null());
    // Anything may stand where an object was expected.
    for (const json& other : {json(), json(5), json("text"), json::array({1, 2})}) {
        EXPECT_TRUE(member_or_null(other, "text").is_null());
        EXPECT_EQ(text_member(other, "text"), "");
        EXPECT_EQ(integer_member(other, "number"), std::nullopt);
        EXPECT_FALSE(flag_member(other, "flag"));
    }
}

}  // namespace
}  // namespace quelt
