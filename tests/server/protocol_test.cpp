// The wire shapes shared with the game's client, and the upload information record.

#include "online/protocol.h"

#include <gtest/gtest.h>

#include "levels/level_file_error.h"
#include "online/level_info.h"

namespace vantorra::protocol {
namespace {

// The quotes in the name and the line break in the description must be escaped in JSON, so a round
// trip also tests the escaping. Statistics stay unset here; tests that need them add them.
ContentItem SampleItem() {
    ContentItem item;
    item.id = "2f0c6a52-8c1e-4e0b-9a43-6f1d2b3c4d5e";
    item.name = "Lava \"Tower\"";
    item.description = "hot\nand high";
    item.customId = "Lava Tower";
    item.creatorAccountId = "9b1f5a0e-1111-4222-8333-444455556666";
    item.createdAt = "2024-05-01T12:34:56.789Z";
    item.isPublic = true;
    item.tagIds = {std::string(kDefaultLevelTagId)};
    item.isSubscribed = true;
    return item;
}

// Compares member by member, so a failure names the one that differs. The ASSERT lines guard the
// dereferences after them, and on failure they leave only this helper, not the calling test.
void ExpectSame(const ContentItem& a, const ContentItem& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.customId, b.customId);
    EXPECT_EQ(a.creatorAccountId, b.creatorAccountId);
    EXPECT_EQ(a.createdAt, b.createdAt);
    EXPECT_EQ(a.isPublic, b.isPublic);
    EXPECT_EQ(a.tagIds, b.tagIds);
    EXPECT_EQ(a.isSubscribed, b.isSubscribed);
    ASSERT_EQ(a.statistics.has_value(), b.statistics.has_value());
    if (a.statistics) {
        ASSERT_EQ(a.statistics->subscriptionCount.has_value(), b.statistics->subscriptionCount.has_value());
        if (a.statistics->subscriptionCount) {
            EXPECT_EQ(a.statistics->subscriptionCount->allTime, b.statistics->subscriptionCount->allTime);
        }
    }
}

// Statistics have three states that must stay distinct: absent, present with a count, and present
// without one. ExpectSame tells the first from the last by has_value().
TEST(Protocol, ItemsRoundTripWithAndWithoutStatistics) {
    ContentItem item = SampleItem();
    ExpectSame(ReadItem(WriteItem(item)), item);
    // Absent statistics leave no trace in the text, not even a null.
    EXPECT_EQ(WriteItem(item).find("statistics"), std::string::npos);
    item.statistics = ContentStatistics{SubscriptionCount{7}};
    ExpectSame(ReadItem(WriteItem(item)), item);
    item.statistics = ContentStatistics{};
    ExpectSame(ReadItem(WriteItem(item)), item);

    // By now `item` has statistics without a count, so the page holds two different items. Offset,
    // limit and total differ from one another, so that a mix-up between them would show.
    ContentPage page;
    page.results = {SampleItem(), item};
    page.offset = 15;
    page.limit = 30;
    page.total = 17;
    const ContentPage back = ReadPage(WritePage(page));
    ASSERT_EQ(back.results.size(), 2u);
    ExpectSame(back.results[1], item);
    EXPECT_EQ(back.offset, 15);
    EXPECT_EQ(back.limit, 30);
    EXPECT_EQ(back.total, 17);
}

// The shapes as the service documents them, member order included, so other clients can be
// written against the text.
TEST(Protocol, WritesTheDocumentedShapes) {
    // Plain values replace the ones that need escapes, which keeps the expected text readable.
    ContentItem item = SampleItem();
    item.name = "Lava Tower";
    item.description = "hot";
    item.statistics = ContentStatistics{SubscriptionCount{3}};
    EXPECT_EQ(WriteItem(item),
              R"({"id":"2f0c6a52-8c1e-4e0b-9a43-6f1d2b3c4d5e","name":"Lava Tower","description":"hot",)"
              R"("customId":"Lava Tower","creatorAccountId":"9b1f5a0e-1111-4222-8333-444455556666",)"
              R"("createdAt":"2024-05-01T12:34:56.789Z","isPublic":true,)"
              R"("tagIds":["716fff19-7c91-4aef-af20-4509807a5e4f"],"isSubscribed":true,)"
              R"("statistics":{"subscriptionCount":{"allTime":3}}})");
    // An empty page still writes all its members, with zeros and an empty list.
    EXPECT_EQ(WritePage({}), R"({"results":[],"offset":0,"limit":0,"total":0})");
    EXPECT_EQ(WriteSubscriptions({}), R"({"results":[]})");
    EXPECT_EQ(WriteTags({{"a", "level"}}), R"({"results":[{"id":"a","name":"level"}]})");
    EXPECT_EQ(WriteSignIn({"p", "t"}), R"({"playerId":"p","token":"t"})");
    EXPECT_EQ(WriteError({"not_found", "no such item"}),
              R"({"error":{"code":"not_found","message":"no such item"}})");
    // Without a token the member is left out rather than written as null; ReadSignInRequest reads
    // "{}" back as no token.
    EXPECT_EQ(WriteSignInRequest(std::nullopt), "{}");
    EXPECT_EQ(WriteSignInRequest("abc"), R"({"token":"abc"})");
}

TEST(Protocol, ReadsLeniently) {
    // Absent or null statistics and subscription counts, members in any order, unknown members.
    const ContentItem item = ReadItem(
        R"({"isSubscribed":false,"tagIds":[],"isPublic":false,"createdAt":"t","creatorAccountId":"c",)"
        R"("customId":"","description":"","name":"n","id":"i","statistics":{"subscriptionCount":null},"extra":1})");
    ASSERT_TRUE(item.statistics);
    // A null count leaves the statistics themselves present, so the two levels are checked
    // separately.
    EXPECT_FALSE(item.statistics->subscriptionCount);
    EXPECT_EQ(ReadSignInRequest("{}"), std::nullopt);
    EXPECT_EQ(ReadSignInRequest(R"({"token":"k"})"), std::optional<std::string>("k"));
    EXPECT_EQ(ReadError(R"({"error":{"message":"m","code":"c"}})").code, "c");
}

TEST(Protocol, RefusesMalformedShapes) {
    const std::string valid = WriteItem(SampleItem());
    // In turn: no JSON at all, the wrong top-level type, missing members, a valid item without its
    // closing brace, and an otherwise complete item whose id is a number.
    for (const std::string& text : {std::string("not json"), std::string("[]"), std::string(R"({"id":"x"})"),
                                    valid.substr(0, valid.size() - 1),
                                    std::string(R"({"id":1,"name":"n","description":"","customId":"",)"
                                                R"("creatorAccountId":"","createdAt":"","isPublic":true,)"
                                                R"("tagIds":[],"isSubscribed":false})")}) {
        EXPECT_THROW(ReadItem(text), ProtocolError) << text;
    }
    // Numbers in quotes are refused, not converted.
    EXPECT_THROW(ReadPage(R"({"results":[],"offset":"0","limit":1,"total":0})"), ProtocolError);
    EXPECT_THROW(ReadSignInRequest(R"({"token":5})"), ProtocolError);
    EXPECT_THROW(ReadSignInRequest("[1]"), ProtocolError);
    // The tag has no name; leniency covers unknown members, not missing ones like this.
    EXPECT_THROW(ReadTags(R"({"results":[{"id":"a"}]})"), ProtocolError);
}

TEST(Protocol, TagIdListsSplitOnCommas) {
    using Ids = std::vector<std::string>;
    EXPECT_EQ(SplitTagIds(""), Ids{});
    EXPECT_EQ(SplitTagIds("a"), Ids{"a"});
    // Spaces around an entry are trimmed and empty entries dropped: the pieces "a", " b", "", "c "
    // and "" give a, b, c. The extra parentheses keep the preprocessor from splitting the macro's
    // arguments at the commas in the braces.
    EXPECT_EQ(SplitTagIds("a, b,,c ,"), (Ids{"a", "b", "c"}));
    EXPECT_EQ(JoinTagIds({"a", "b"}), "a,b");
    EXPECT_EQ(SplitTagIds(JoinTagIds({"x", "y", "z"})), (Ids{"x", "y", "z"}));
}

// nameOfUploader is left unset, yet appears as an empty string: members are written even when
// empty.
TEST(LevelInfoRecord, WritesIndentedMembersInDeclarationOrder) {
    LevelInfo info;
    info.name = "Lava Tower";
    info.username = "Mira";
    info.comment = "";
    info.Difficulty = 4;
    info.music = "Pulse";
    info.endPos = 30.5f;
    info.levelContentID = "2f0c6a52-8c1e-4e0b-9a43-6f1d2b3c4d5e";
    EXPECT_EQ(WriteLevelInfoJson(info),
              "{\n"
              "    \"name\": \"Lava Tower\",\n"
              "    \"username\": \"Mira\",\n"
              "    \"comment\": \"\",\n"
              "    \"Difficulty\": 4,\n"
              "    \"music\": \"Pulse\",\n"
              "    \"endPos\": 30.5,\n"
              "    \"nameOfUploader\": \"\",\n"
              "    \"levelContentID\": \"2f0c6a52-8c1e-4e0b-9a43-6f1d2b3c4d5e\"\n"
              "}");
    EXPECT_EQ(ReadLevelInfoJson(WriteLevelInfoJson(info)), info);
    // Unlike 30.5, 0.1 has no exact binary form, so the text needs enough digits to read back as
    // the very same float.
    info.endPos = 0.1f;
    EXPECT_EQ(ReadLevelInfoJson(WriteLevelInfoJson(info)).endPos, 0.1f);
}

TEST(LevelInfoRecord, ReadsWhatTheLevelReaderWouldAndRefusesTheRest) {
    // Members that are missing keep their defaults and unknown ones are skipped, whatever their
    // type.
    const LevelInfo partial =
        ReadLevelInfoJson(R"({"levelContentID": "x", "unknown": [1], "Difficulty": 2})");
    EXPECT_EQ(partial.levelContentID, "x");
    EXPECT_EQ(partial.Difficulty, 2);
    EXPECT_EQ(partial.name, "");
    // Besides broken JSON and wrong types, this covers numbers that don't fit: 4294967296 is 2^32,
    // too big for 32 bits, and 1e39 is above the largest float, about 3.4e38. Both must throw
    // instead of wrapping or becoming infinity.
    for (const char* text : {"", "[]", "{", R"({"Difficulty": "two"})", R"({"Difficulty": 4294967296})",
                             R"({"endPos": 1e39})", R"({"name": 5})", "\"text\""}) {
        EXPECT_THROW(ReadLevelInfoJson(text), LevelFileError) << text;
    }
}

}  // namespace
}  // namespace vantorra::protocol
