// The framework's utilities: digests, Base64, texts, the random user id, the desktop bridge.
#include <gtest/gtest.h>

#include "framework/codec/feed.hpp"
#include "framework/context.hpp"
#include "framework/utils.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace com::ombrik::corvanes;

TEST(Utils, DigestsBase64AndTheShareText) {
    EXPECT_EQ(CVCoreUtils::GetMD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CVCoreUtils::GetMD5Hash("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(base64Encode("%7B%7D"), "JTdCJTdE");
    // Lengths 0 to 3 cover each padding case. The last text needs its explicit length, since it
    // starts with a NUL that would otherwise end it.
    for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", std::string("\0\xff\x10", 3)}) EXPECT_EQ(base64Decode(base64Encode(s)), s);
    // Three characters are not a whole group of four; below, a letter follows the padding.
    EXPECT_THROW(base64Decode("abc"), std::invalid_argument);
    EXPECT_THROW(base64Decode("ab=c"), std::invalid_argument);
    EXPECT_EQ(CVCoreUtils::Encrypter::Base64Decode(base64Encode("\xff")), base64Encode("\xff"));  // not text: as given
    // An empty title drops its brackets and the line break with them.
    EXPECT_EQ(CVCoreUtils::ShareText("", "d", "u"), "d u");
    EXPECT_EQ(CVCoreUtils::ShareText("t", "d", "u"), "【t】\nd u");
    // Repeated marks go from both ends, not just one from the front.
    EXPECT_EQ(trimByteOrderMarks("\xEF\xBB\xBF\xEF\xBB\xBF{}\xEF\xBB\xBF"), "{}");
    EXPECT_EQ(parseIntText("-2147483648"), INT32_MIN);
    // One past the maximum gives 0 and is not clamped; text with a fraction also gives 0.
    EXPECT_EQ(parseIntText("2147483648"), 0);
    EXPECT_EQ(parseIntText("+12"), 12);
    EXPECT_EQ(parseIntText("1.5"), 0);
}

TEST(Utils, FeedHtmlEntriesNeedALinkAndAPicture) {
    // The first entry has a line break between its tags and is still found; the second has an
    // empty link and is dropped.
    const WebAdInfo info = parseFeedHtml(
        "<a href=\"https://x\">\r\n<img src=\"/p.png\"></a><a href=\"\"><img src=\"/q.png\"></a>", "https://feed.example");
    // Stops the test here on a wrong count, because the lines below index the first item.
    ASSERT_EQ(info.Items.size(), 1u);
    EXPECT_EQ(info.Items[0].Link, "https://x");
    EXPECT_EQ(info.Items[0].Image, "https://feed.example/p.png");
}

TEST(Utils, TheRandomUserIdIsMadeOnceAndKept) {
    testing_support::TestWorld tw{"userid"};
    const std::string id = FrameworkUtils::GetRandomUserId(tw.world);
    EXPECT_EQ(id.rfind("player", 0), 0u);
    EXPECT_EQ(id.size(), 6u + 32u);
    // The second call must read the stored id back, as a fresh random one would differ.
    EXPECT_EQ(FrameworkUtils::GetRandomUserId(tw.world), id);
    EXPECT_EQ(tw.store->getPrefString("player-uuid", ""), id);
}

TEST(Utils, TheDesktopBridgeReadsOnlyPlainAssetNames) {
    testing_support::TestWorld tw{"bridge", {}, FARM_DATA_DIR};
    EXPECT_NE(CVCoreUtils::ReadTextFileFromAssets(tw.world, "danfor_game_ad.json").find("IsShowable"), std::string::npos);
    // A name that climbs out of the asset folder yields empty text, not an error.
    EXPECT_EQ(CVCoreUtils::ReadTextFileFromAssets(tw.world, "../scenes/start.json"), "");
    EXPECT_EQ(CVCoreUtils::GetDeviceCRC(tw.world), "unknown");  // not on the desktop: the fallback
    EXPECT_FALSE(CVCoreUtils::IsDebugVersion(tw.world));
    EXPECT_THROW(CVCoreUtils::ExecApplicationQuit(tw.world), std::runtime_error);
}

}  // namespace
