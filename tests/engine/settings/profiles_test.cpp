/*
 * Exercises the profile store against a real JSON file: creating, editing, deleting and choosing
 * the default, with account tokens encrypted on disk and plain in memory. Each test has its own
 * folder and random key, and store() opens a fresh Profiles on the same file. Opening a second
 * store, or reading through on_disk(), shows what was really written rather than what the first
 * store remembers. create_profile fills in fields of the record it is handed, which is why tests
 * pass named variables to it. Later tests cover damaged files, failed writes, two stores on one
 * file and two threads on one store.
 */
#include "engine/settings/profiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "base/text/text.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

// Answers "key" or "key|field=value" so a test sees which text and values were asked for.
class EchoTexts : public TextLookup {
public:
    // Values are appended in the order the container gives them. A lookup of "profile_not_found"
    // with profile_key set to Herobrine yields "profile_not_found|profile_key=Herobrine", so
    // expected texts check the arguments as well as the key.
    std::string trans(const std::string& key, const NamedValues& values) const override {
        std::string text = key;
        for (const auto& [field, value] : values) text += "|" + field + "=" + value;
        return text;
    }
};

class ProfilesTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir_ / "minecraft" / "profiles.json"; }
    Profiles store(const std::string& key) const { return Profiles(texts_, file(), key); }
    // Reads past the store, so tokens appear as they are stored. The parse result is dereferenced
    // unchecked: call it only when the file holds valid JSON.
    json on_disk() const { return *parse_json(test::read_text(file())); }

    test::TempDir dir_;
    EchoTexts texts_;
    std::string key_ = crypto::Fernet::generate_key();
};

// A signed-in account with readable tokens. The auth_api field is there to be dropped: the
// round-trip test expects it gone after saving.
json account(const std::string& name) {
    return {{"name", name},       {"id", "069a79f444e94726a5befca90e38aaf5"},
            {"access_token", "eyJhbGciOiJIUzI1NiJ9.access"},
            {"refresh_token", "M.C5_BAY.refresh"},
            {"auth_api", "legacy"}};
}

// The word "offline" stands in both token fields and is stored as it is, not encrypted.
json offline(const std::string& name) { return {{"name", name}, {"access_token", "offline"}, {"refresh_token", "offline"}}; }

// The digest is cut into groups with no version or variant bits set. The fourth group of "jeb_"
// starts with c, which a standard variant would not allow. Changing this would give existing
// offline players another id. An empty name hashes the bare prefix.
TEST(OfflinePlayerUuid, IsTheRawMd5OfTheNameInGroups) {
    // Expected values from `printf 'OfflinePlayer:<name>' | md5sum`, grouped 8-4-4-4-12.
    const std::pair<std::string, std::string> cases[] = {
        {"Notch", "b50ad385-829d-a141-a216-7e7d7539ba7f"},  // third group is not forced to "3"
        {"jeb_", "a762f560-4fce-c236-c12a-b80efff0b62b"},
        {"\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81", "a0948482-01f3-5bbe-6bb9-0a3debc5f800"},  // "Алекс" as UTF-8
        {"", "fc5bc365-aedf-b0a8-0b89-04e462e29bde"},
    };
    for (const auto& [name, uuid] : cases) EXPECT_EQ(Profiles::generate_offline_player_uuid(name), uuid) << name;
}

TEST_F(ProfilesTest, AccountTokensAreEncryptedOnDiskAndReadBackPlain) {
    {
        // The inner scope ends this store before the file is looked at, so the later checks rest
        // on what reached the disk.
        auto profiles = store(key_);
        json data = account("Steve");
        ASSERT_TRUE(profiles.create_profile("Steve", data).status);
    }
    json stored = on_disk()["Steve"];
    crypto::Fernet fernet(key_);
    for (const char* field : {"access_token", "refresh_token"}) {
        std::string value = stored[field];
        ASSERT_TRUE(value.starts_with("enc::")) << value;
        // The prefix "enc::" is five characters long; what follows is the Fernet token itself.
        EXPECT_EQ(fernet.decrypt(value.substr(5)), account("Steve")[field]);
    }
    auto reopened = store(key_);
    json plain = reopened.get_profile("Steve");
    EXPECT_EQ(plain["access_token"], "eyJhbGciOiJIUzI1NiJ9.access");
    EXPECT_EQ(plain["refresh_token"], "M.C5_BAY.refresh");
    EXPECT_FALSE(plain.contains("auth_api"));
    // The three ways of reading must agree, so none of them may hand out the encrypted form.
    EXPECT_EQ(reopened.load()["Steve"], plain);
    EXPECT_EQ(reopened.get_all_profiles()["Steve"], plain);
}

TEST_F(ProfilesTest, FileFromAnotherMachineKeepsItsEncryptedTokens) {
    {
        auto profiles = store(key_);
        json data = account("Steve");
        profiles.create_profile("Steve", data);
    }
    std::string written_access = on_disk()["Steve"]["access_token"];
    // A different key cannot decrypt the tokens, so the store returns the stored text with its
    // prefix. Callers see that text in place of a usable token.
    auto foreign = store(crypto::Fernet::generate_key());
    EXPECT_EQ(foreign.get_profile("Steve")["access_token"], written_access);
    // Saving something else must not destroy or double-wrap the unreadable tokens.
    json other = offline("Alex");
    foreign.create_profile("Alex", other);
    EXPECT_EQ(on_disk()["Steve"]["access_token"], written_access);
    // The original key still opens the token after the foreign store has saved the whole file, so
    // that save neither altered it nor wrapped it a second time.
    EXPECT_EQ(store(key_).get_profile("Steve")["access_token"], "eyJhbGciOiJIUzI1NiJ9.access");
}

TEST_F(ProfilesTest, OfflineAndMissingTokensAreNeverEncrypted) {
    auto profiles = store(key_);
    json alex = offline("Alex");
    profiles.create_profile("Alex", alex);
    json no_refresh = account("Steve");
    // A null token must stay null, so that a missing token can still be told from an encrypted
    // one.
    no_refresh["refresh_token"] = nullptr;
    profiles.create_profile("Steve", no_refresh);
    json disk = on_disk();
    EXPECT_EQ(disk["Alex"]["access_token"], "offline");
    EXPECT_EQ(disk["Alex"]["refresh_token"], "offline");
    EXPECT_TRUE(disk["Steve"]["refresh_token"].is_null());
}

TEST_F(ProfilesTest, FileIsOwnerOnlyIndentedAndEscapesNonAscii) {
    auto profiles = store(key_);
    json data = offline("\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81");
    profiles.create_profile("\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81", data);
    std::string text = test::read_text(file());
    EXPECT_NE(text.find("\\u0410\\u043b\\u0435\\u043a\\u0441"), std::string::npos) << text;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and pass
    // the comparison.
    for (unsigned char c : text) ASSERT_LT(c, 0x80) << text;
    // A line break and four blanks before the key show the indent of the first level.
    EXPECT_NE(text.find("\n    \"\\u0410"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfilesTest, CreateRulesNameIdDefaultAndReplacement) {
    auto profiles = store(key_);
    json blank = offline("   ");
    // A name of blanks and tabs counts as empty. The refusal comes before anything is written, so
    // not even the file exists afterwards.
    Result empty = profiles.create_profile(" \t ", blank);
    EXPECT_FALSE(empty.status);
    EXPECT_EQ(empty.text, "profile_name_empty");
    EXPECT_FALSE(std::filesystem::exists(file()));

    json first = offline("Notch");
    Result created = profiles.create_profile("Notch", first);
    EXPECT_TRUE(created.status);
    EXPECT_EQ(created.text, "profile_created");
    // The caller's record gets the same id and flag as the stored one; the first profile of all
    // is the default, the next one is not.
    EXPECT_EQ(first["id"], "b50ad385-829d-a141-a216-7e7d7539ba7f");
    EXPECT_EQ(first["default"], true);
    json steve = account("Steve");
    ASSERT_TRUE(profiles.create_profile("Steve", steve).status);
    EXPECT_EQ(steve["default"], false);

    // The same key again (an account signed in anew) is replaced in place and keeps its flag.
    json second = offline("Notch");
    // An id that is already present is kept; the name-based one fills in when it is missing, as
    // for the first Notch above.
    second["id"] = "given-id";
    profiles.create_profile("Notch", second);
    json stored = profiles.get_profile("Notch");
    EXPECT_EQ(stored["id"], "given-id");
    EXPECT_EQ(stored["default"], true);
    EXPECT_EQ(second["default"], true);
    EXPECT_EQ((*profiles.get_default_profile())["id"], "given-id");
    // Notch and Steve: the replacement did not add a third record.
    EXPECT_EQ(on_disk().size(), 2u);
}

// One rule for the window and the command line: the game's player-name rule, and no name that
// any profile (an account above all, whose tokens would go) has already, letter case aside.
TEST_F(ProfilesTest, OfflineNamesFollowTheGameRuleAndAreNeverTaken) {
    auto profiles = store(key_);
    json steve = account("QueltSteve");
    ASSERT_TRUE(profiles.create_profile("QueltSteve", steve).status);
    // The order of the cases matters, since accepted names stay in the store: "ALEX_01" is refused
    // because "Alex_01" was added first. The long names sit on both sides of the limit, with
    // sixteen letters accepted and seventeen refused.
    struct Case {
        std::string name;
        std::string text;  // empty: accepted
    } cases[] = {
        {"  Alex_01  ", ""},
        {"   ", "profile_name_empty"},
        {"Al", "profile_name_invalid"},
        {"ABCDEFGHIJKLMNOPQ", "profile_name_invalid"},
        {"ABCDEFGHIJKLMNOP", ""},
        {"Alex Two", "profile_name_invalid"},
        {"\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81", "profile_name_invalid"},
        {"Alex-3", "profile_name_invalid"},
        {"QueltSteve", "profile_name_taken|profile=QueltSteve"},
        {"queltsteve", "profile_name_taken|profile=queltsteve"},
        {"ALEX_01", "profile_name_taken|profile=ALEX_01"},
    };
    for (const auto& c : cases) {
        const Result result = profiles.add_offline_profile(c.name);
        EXPECT_EQ(result.status, c.text.empty()) << c.name;
        EXPECT_EQ(result.text, c.text.empty() ? "profile_created" : c.text) << c.name;
        // offline_name_problem judges the form alone and knows nothing of the store, so a taken
        // name has no problem here. It is given the trimmed name, while add_offline_profile gets
        // the raw one.
        EXPECT_EQ(offline_name_problem(trim_whitespace(c.name)).empty(), c.text.empty() || c.text.starts_with("profile_name_taken")) << c.name;
    }
    const json all = store(key_).get_all_profiles();
    // QueltSteve, Alex_01 and the sixteen-letter name; refused names left nothing behind.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all["QueltSteve"]["access_token"], "eyJhbGciOiJIUzI1NiJ9.access") << "the account kept its tokens";
    EXPECT_EQ(all["Alex_01"]["id"], Profiles::generate_offline_player_uuid("Alex_01"));
    // The account was created first and holds the default flag.
    EXPECT_EQ(all["Alex_01"]["default"], false);
}

TEST_F(ProfilesTest, EditRules) {
    auto profiles = store(key_);
    json data = account("Steve");
    profiles.create_profile("Steve", data);
    profiles.set_default_profile("Steve");

    Result unknown = profiles.edit_profile("Herobrine", {{"name", "x"}});
    EXPECT_FALSE(unknown.status);
    EXPECT_EQ(unknown.text, "profile_not_found|profile_key=Herobrine");
    Result nothing = profiles.edit_profile("Steve", json::object());
    EXPECT_FALSE(nothing.status);
    EXPECT_EQ(nothing.text, "no_update_data");

    // An edit merges the given fields into the record. The refresh token and the default flag are
    // not mentioned, so they must survive, and the new access token must be encrypted like the one
    // it replaces.
    Result edited = profiles.edit_profile("Steve", {{"access_token", "new-access"}, {"expires_at", 1700000000}});
    EXPECT_TRUE(edited.status);
    EXPECT_EQ(edited.text, "profile_updated|profile_key=Steve");
    json stored = store(key_).get_profile("Steve");
    EXPECT_EQ(stored["access_token"], "new-access");
    EXPECT_EQ(stored["refresh_token"], "M.C5_BAY.refresh");
    EXPECT_EQ(stored["expires_at"], 1700000000);
    EXPECT_EQ(stored["default"], true);
    EXPECT_TRUE(on_disk()["Steve"]["access_token"].get<std::string>().starts_with("enc::"));
}

TEST_F(ProfilesTest, DefaultProfileSelection) {
    // The file is written by hand because it has to start with two defaults, B and C. The first
    // flagged record wins, which is B, as A is not flagged.
    test::write_text(file(), R"({
        "A": {"name": "A", "default": false, "access_token": "offline"},
        "B": {"name": "B", "default": true, "access_token": "offline"},
        "C": {"name": "C", "default": true, "access_token": "offline"}
    })");
    auto profiles = store(key_);
    auto first = profiles.get_default_profile_with_key();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, "B");
    EXPECT_EQ(first->second["name"], "B");

    profiles.set_default_profile("A");
    EXPECT_EQ((*profiles.get_default_profile())["name"], "A");
    json disk = on_disk();
    // Choosing A clears the flag on both others, which also repairs the doubled default.
    EXPECT_EQ(disk["B"]["default"], false);
    EXPECT_EQ(disk["C"]["default"], false);

    // An unknown key still clears the flag everywhere, so afterwards there is no default at all.
    profiles.set_default_profile("nobody");
    EXPECT_FALSE(profiles.get_default_profile());
    EXPECT_TRUE(profiles.get_profile("nobody").empty());

    profiles.delete_profile("B");
    // Deleting an unknown key leaves the other records alone.
    profiles.delete_profile("nobody");
    std::vector<std::string> keys;
    // The parsed file needs a name of its own: items() refers to it, and a temporary would be gone
    // before the loop ran.
    json remaining = on_disk();
    for (const auto& [key, value] : remaining.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "C"}));
}

TEST_F(ProfilesTest, DamagedFileGivesNoProfilesAndIsReplacedOnlyAtTheNextSave) {
    // In turn: JSON cut short, an array, a bare string, and bytes that are not UTF-8. The middle
    // two parse well but are not an object of profiles.
    for (std::string damaged : {std::string("{\"A\": {"), std::string("[1, 2]"), std::string("\"text\""),
                                std::string("{\"A\": {\"name\": \"\xff\xfe\"}}")}) {
        test::write_text(file(), damaged);
        auto profiles = store(key_);
        EXPECT_TRUE(profiles.get_all_profiles().empty()) << damaged;
        // Opening and reading must not touch the file, so that the user can still rescue it by
        // hand.
        EXPECT_EQ(test::read_text(file()), damaged);
        json data = offline("Alex");
        ASSERT_TRUE(profiles.create_profile("Alex", data).status);
        EXPECT_EQ(on_disk().size(), 1u);
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
            // Copies from earlier rounds may lie in the same folder, so finding the name is not
            // enough; the content has to match this round's text.
            if (entry.path().filename().string().starts_with("profiles.json.damaged-"))
                kept = kept || test::read_text(entry.path()) == damaged;
        }
        EXPECT_TRUE(kept) << "the damaged file is kept before it is replaced: " << damaged;
    }
}

// Two stores on one file stand for the window and the command line: each sees the other's
// records at its next change, and neither write drops the other's.
TEST_F(ProfilesTest, StoresOfTwoProcessesKeepEachOthersRecords) {
    auto window = store(key_);
    auto command_line = store(key_);
    json alex = offline("Alex"), steve = account("Steve");
    ASSERT_TRUE(window.create_profile("Alex", alex).status);
    ASSERT_TRUE(command_line.create_profile("Steve", steve).status);
    // Steve was written by the other store after this one was opened, so the call can succeed only
    // if the file is read again before the change.
    ASSERT_TRUE(window.set_default_profile("Steve"));
    auto all = store(key_).get_all_profiles();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all["Steve"]["access_token"], "eyJhbGciOiJIUzI1NiJ9.access");
    EXPECT_EQ(all["Steve"]["default"], true);
    EXPECT_EQ(all["Alex"]["default"], false);
    EXPECT_TRUE(command_line.delete_profile("Alex"));
    // The deletion is seen as well: the edit fails instead of bringing Alex back from an old copy.
    EXPECT_FALSE(window.edit_profile("Alex", {{"name", "Alex2"}}).status);
    EXPECT_EQ(store(key_).get_all_profiles().size(), 1u);
}

TEST_F(ProfilesTest, FailedWriteReportsFailureAndKeepsTheStore) {
    auto profiles = store(key_);
    json alex = offline("Alex");
    profiles.create_profile("Alex", alex);
    // A folder where the temporary file would go makes every write fail, even for root.
    std::filesystem::remove(file());
    // The profile file's own path becomes a folder with something in it, which a rename cannot
    // replace.
    std::filesystem::create_directories(file() / "blocked");

    json steve = offline("Steve");
    Result result = profiles.create_profile("Steve", steve);
    EXPECT_FALSE(result.status);
    EXPECT_FALSE(profiles.delete_profile("Alex"));
    EXPECT_FALSE(profiles.set_default_profile("Alex"));
    // A record that could not be saved must not stay in memory either, or the store would show a
    // profile that is lost at the next start. Alex is no longer on disk, so this record comes from
    // what the store holds.
    EXPECT_TRUE(profiles.get_profile("Steve").empty());
    EXPECT_EQ(profiles.get_profile("Alex")["name"], "Alex");
    // With no default, value_or gives a null value whose name compares unequal, so the check fails
    // cleanly instead of reading an empty optional.
    EXPECT_EQ(profiles.get_default_profile().value_or(json())["name"], "Alex") << "the first profile, as it was";
}

TEST_F(ProfilesTest, ConcurrentSavesAllReachTheFile) {
    auto profiles = store(key_);
    // Both threads share one store, and each adds 15 records and edits each one right after
    // creating it. A save built on an outdated copy would drop the other thread's work; 2 times 15
    // records must remain, with their edits.
    auto writer = [&](const std::string& prefix) {
        for (int i = 0; i < 15; ++i) {
            json data = account(prefix + std::to_string(i));
            profiles.create_profile(prefix + std::to_string(i), data);
            profiles.edit_profile(prefix + std::to_string(i), {{"expires_at", i}});
        }
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    auto reopened = store(key_).get_all_profiles();
    EXPECT_EQ(reopened.size(), 30u);
    EXPECT_EQ(reopened["b14"]["expires_at"], 14);
    EXPECT_EQ(reopened["a7"]["access_token"], "eyJhbGciOiJIUzI1NiJ9.access");
}

}  // namespace
}  // namespace quelt
