// The user's token key: the secret file, what the key depends on, and the profile store that
// moves older files over to it and tells a foreign file from its own.
#include "engine/settings/token_cipher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "base/crypto/digest.h"
#include "engine/settings/profiles.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

class KeyTexts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues&) const override { return key; }
};

// Each token carries the name, so a value read back also shows which account it belongs to.
json account(const std::string& name) {
    return {{"name", name}, {"access_token", "eyJ.access." + name}, {"refresh_token", "M.C5.refresh." + name}};
}

// Takes the token from the file itself, past any store, and cuts off the five characters of
// "enc::". It returns a value, so it uses EXPECT: the ASSERT macros work only in functions
// returning void.
std::string stored_token(const std::filesystem::path& file, const std::string& key, const char* field) {
    const std::string value = (*parse_json(test::read_text(file)))[key][field];
    EXPECT_TRUE(value.starts_with("enc::")) << value;
    return value.substr(5);
}

TEST(TokenSecret, MadeOnceOwnerOnlyAndADamagedOneIsRefusedNotReplaced) {
    test::TempDir dir;
    const auto file = dir / "data" / "QueltLauncher" / "token-secret";
    EXPECT_FALSE(read_token_secret(file, /*create=*/false)) << "reading alone makes nothing";
    EXPECT_FALSE(std::filesystem::exists(file));

    const auto made = read_token_secret(file, /*create=*/true);
    ASSERT_TRUE(made);
    // The caller gets 32 bytes; a second call must return the same ones, or keys made from them
    // would no longer open older tokens.
    EXPECT_EQ(made->size(), 32u);
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read_token_secret(file, true), made) << "the second use finds the first secret";
    // Counts the folder's entries: the secret file should be the single one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "no temporary is left";

    // Empty, too short, and 44 characters long, which is the length of 32 bytes in base64, but
    // made of a sign outside that alphabet. Making a new secret in these cases would lock the user
    // out of tokens written under the old one.
    for (const std::string& damaged : {std::string(), std::string("short"), std::string(44, '!')}) {
        test::write_text(file, damaged);
        EXPECT_THROW(read_token_secret(file, true), std::runtime_error) << damaged;
        EXPECT_EQ(test::read_text(file), damaged) << "a damaged secret is kept for the user to look at";
    }
}

TEST(TokenSecret, KeyNeedsBothTheSecretAndTheMachineAndStaysOutOfTheGameFolder) {
    const std::string secret(32, 's');
    const std::string key = token_key(secret, "machine-a\nuid 1000");
    // 32 bytes fill eleven groups of three, the last one padded, and so give 44 base64 characters.
    EXPECT_EQ(key.size(), 44u);
    EXPECT_EQ(crypto::base64_decode(key).size(), 32u);
    // The same inputs must give the same key on each start. The next three checks change one part
    // at a time: machine, user number, secret.
    EXPECT_EQ(key, token_key(secret, "machine-a\nuid 1000"));
    EXPECT_NE(key, token_key(secret, "machine-b\nuid 1000"));
    EXPECT_NE(key, token_key(secret, "machine-a\nuid 1001"));
    EXPECT_NE(key, token_key(std::string(32, 't'), "machine-a\nuid 1000"));
    EXPECT_NE(machine_value().find("uid "), std::string::npos);

    test::TempDir dir;
    const char* old_data = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may not outlive the setenv calls below.
    // Those calls affect the whole process, so both variables are put back at the end; the checks
    // in between use EXPECT, which does not leave the test early.
    const std::optional<std::string> saved = old_data ? std::optional<std::string>(old_data) : std::nullopt;
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> saved_config = old_config ? std::optional<std::string>(old_config) : std::nullopt;
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    EXPECT_EQ(token_secret_file(dir / "game"), dir / "data" / "QueltLauncher" / "token-secret");
    // A game folder chosen around the data folder would carry the secret with it.
    EXPECT_EQ(token_secret_file(dir / "data"), dir / "config" / "QueltLauncher" / "token-secret");
    EXPECT_EQ(token_secret_file(dir.path()), dir / "config" / "QueltLauncher" / "token-secret");
    if (saved) ::setenv("XDG_DATA_HOME", saved->c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    if (saved_config) ::setenv("XDG_CONFIG_HOME", saved_config->c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

// Each named user has a secret file in a home of their own, beside the shared game folder and not
// inside it. The legacy key is the same for all of them unless a case replaces it.
class UserKeys : public ::testing::Test {
protected:
    TokenKeySource user(const std::string& name, const std::string& machine = "machine-a") const {
        return {dir_ / ("home-" + name) / "token-secret", machine, legacy_};
    }
    // Reads without creating, so a store must have made the secret for this source first;
    // otherwise an empty optional would be dereferenced.
    std::string key_of(const TokenKeySource& source) const {
        return token_key(*read_token_secret(source.secret_file, false), source.machine);
    }
    std::filesystem::path file() const { return dir_ / "game" / "profiles.json"; }

    test::TempDir dir_;
    KeyTexts texts_;
    std::string legacy_ = crypto::Fernet::generate_key();
};

TEST_F(UserKeys, TokensAreWrittenUnderTheUsersKeyAndReadBack) {
    {
        Profiles store(texts_, file(), user("steve"));
        json data = account("Steve");
        ASSERT_TRUE(store.create_profile("Steve", data).status);
    }
    const std::string token = stored_token(file(), "Steve", "access_token");
    EXPECT_EQ(crypto::Fernet(key_of(user("steve"))).decrypt(token), "eyJ.access.Steve");
    // Fernet checks a signature before it decrypts, so a wrong key throws instead of returning
    // garbage.
    EXPECT_THROW(crypto::Fernet(legacy_).decrypt(token), crypto::FernetError) << "not under the machine key";

    Profiles again(texts_, file(), user("steve"));
    EXPECT_EQ(again.get_profile("Steve")["refresh_token"], "M.C5.refresh.Steve");
    EXPECT_FALSE(account_tokens_unreadable(again.get_profile("Steve")));
}

TEST_F(UserKeys, AnOlderFileIsReadAndWrittenAgainUnderTheUsersKey) {
    {
        // Given a plain key, this store writes as older files were written, under the legacy key
        // alone.
        Profiles old(texts_, file(), legacy_);
        json data = account("Steve");
        old.create_profile("Steve", data);
        json alex = {{"name", "Alex"}, {"access_token", "offline"}, {"refresh_token", "offline"}};
        old.create_profile("Alex", alex);
    }
    Profiles store(texts_, file(), user("steve"));
    // Reading falls back to the legacy key. The file is checked straight after this call, with no
    // edit in between, so opening and reading must be enough to write the tokens again under the
    // user's key.
    EXPECT_EQ(store.get_profile("Steve")["access_token"], "eyJ.access.Steve");
    for (const char* field : {"access_token", "refresh_token"}) {
        const std::string token = stored_token(file(), "Steve", field);
        EXPECT_EQ(crypto::Fernet(key_of(user("steve"))).decrypt(token), account("Steve")[field]) << field;
        EXPECT_THROW(crypto::Fernet(legacy_).decrypt(token), crypto::FernetError) << field;
    }
    const json disk = *parse_json(test::read_text(file()));
    EXPECT_EQ(disk["Alex"]["access_token"], "offline");
    // Steve was created first and so was the default before the move.
    EXPECT_EQ(disk["Steve"]["default"], true) << "nothing but the tokens changes";
}

TEST_F(UserKeys, AFileCarriedToAnotherUserOrMachineRevealsNoTokenButANewCardDoesNot) {
    {
        Profiles store(texts_, file(), user("steve"));
        json data = account("Steve");
        store.create_profile("Steve", data);
    }
    const std::string written = (*parse_json(test::read_text(file())))["Steve"]["access_token"];
    // The user's key comes from the secret and the machine value. The first two cases change one
    // of these each and lose access; the third changes just the legacy key, which tokens already
    // moved over do not need.
    struct Case {
        const char* name;
        TokenKeySource keys;
        bool readable;
    } cases[] = {
        {"another user", user("alex"), false},
        {"another machine", user("steve", "machine-b"), false},
        {"a new network card", {user("steve").secret_file, "machine-a", crypto::Fernet::generate_key()}, true},
    };
    for (const auto& c : cases) {
        Profiles store(texts_, file(), c.keys);
        const json steve = store.get_profile("Steve");
        EXPECT_EQ(account_tokens_unreadable(steve), !c.readable) << c.name;
        // An unreadable token comes back exactly as stored, prefix included.
        EXPECT_EQ(steve["access_token"], c.readable ? json("eyJ.access.Steve") : json(written)) << c.name;
    }
    // Checked after all three stores have read the file, so that failed decryption cannot have led
    // to a rewrite.
    EXPECT_EQ((*parse_json(test::read_text(file())))["Steve"]["access_token"], written) << "the foreign file stays as it was";
}

}  // namespace
}  // namespace quelt
