// The framework's typed store: its file byte for byte, damage and the backup, saves.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/log.hpp"
#include "framework/codec/crc32.hpp"
#include "framework/context.hpp"
#include "framework/utils.hpp"
#include "framework/xplayerprefs.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace com::ombrik::corvanes;
namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, which the byte comparisons need. A file that cannot be
// opened gives an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream closes on return, so the bytes are in place before the store
// reads them again.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct StoreTest : ::testing::Test {
    testing_support::TestWorld tw{"xprefs"};
    engine::World& w = tw.world;
    fs::path file() const { return tw.dir / "xplayerprefs.sav"; }
    // The backup lives in the platform's preferences, not beside the file, so the tests can damage
    // either copy without touching the other.
    std::string backup() const { return tw.store->getPrefString("xplayerprefs.sav_bkdata", ""); }
    // As after a restart of the app: the store is read again from the file and the backup.
    void restart() { framework::context(w).classState<XPlayerPrefs::State>() = {}; }
};

TEST_F(StoreTest, FirstSaveWritesTheFileAndItsBackupByteForByte) {
    EXPECT_EQ(XPlayerPrefs::GetInt(w, "APPSTART_TIMES", 0), 0);
    // Reading a missing key gives the default and must not create a file.
    EXPECT_FALSE(fs::exists(file()));
    XPlayerPrefs::SetInt(w, "APPSTART_TIMES", 1);
    XPlayerPrefs::Save(w);
    const std::string bytes = readBytes(file());
    // The 16 header bytes end with the payload length, low byte first: 0x9e is 158, and 16 + 158 =
    // 174.
    ASSERT_EQ(bytes.size(), 174u);
    const unsigned char header[16] = {0x53, 0x41, 0x56, 0x45, 0x44, 0x41, 0x54, 0x41,
                                      0xfc, 0xe6, 0xbe, 0x24, 0x9e, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes.substr(0, 16), std::string(reinterpret_cast<const char*>(header), 16));
    EXPECT_EQ(bytes.substr(16),
              R"({"strPool":{},"floatPool":{},"intPool":{"APPSTART_TIMES":{"Key":"APPSTART_TIMES","Value":1}},)"
              R"("boolPool":{},"vector2Pool":{},"vector3Pool":{},"IsLoaded":false})");
    // The backup is the whole file image, header included, as base64 text, so it can be checked in
    // the same way as the file.
    EXPECT_EQ(backup(), base64Encode(bytes));
    restart();
    EXPECT_EQ(XPlayerPrefs::GetInt(w, "APPSTART_TIMES", 0), 1);
}

TEST_F(StoreTest, KeysIgnoreCaseAndKeepTheFirstSpelling) {
    XPlayerPrefs::SetInt(w, "a", 1);
    // Finds the entry made as "a" and overwrites its value. Neither the pool's key nor the key
    // inside the record takes the new spelling.
    XPlayerPrefs::SetInt(w, "A", 2);
    EXPECT_TRUE(XPlayerPrefs::HasKey(w, "A"));
    const auto& entries = XPlayerPrefs::model(w)->pools().intPool.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].record.Key, "a");
    EXPECT_EQ(entries[0].record.Value, 2);
}

TEST_F(StoreTest, EveryTypeComesBackAfterARestartWithFloatsExact) {
    XPlayerPrefs::SetFloat(w, "f", 0.1f);
    XPlayerPrefs::SetString(w, "s", "héllo \"x\"");
    XPlayerPrefs::SetBool(w, "b", true);
    XPlayerPrefs::SetVector2(w, "v2", {1.5f, -2});
    // 16777216 is 2^24, where floats stop holding every whole number. With 1e-7 it tests large and
    // small values.
    XPlayerPrefs::SetVector3(w, "v3", {3.25f, 1e-7f, 16777216});
    XPlayerPrefs::Save(w);
    // The float is written in short form, not as the digits of its double value such as
    // 0.10000000149, and must still read back as exactly 0.1f.
    EXPECT_NE(readBytes(file()).find(R"("f":{"Key":"f","Value":0.1})"), std::string::npos);
    restart();
    EXPECT_EQ(XPlayerPrefs::GetFloat(w, "F"), 0.1f);
    EXPECT_EQ(XPlayerPrefs::GetString(w, "s"), "héllo \"x\"");
    EXPECT_TRUE(XPlayerPrefs::model(w)->GetBool("b", false));
    EXPECT_EQ(XPlayerPrefs::GetVector2(w, "v2"), (engine::Vec2{1.5f, -2}));
    EXPECT_EQ(XPlayerPrefs::GetVector3(w, "v3"), (engine::Vec3{3.25f, 1e-7f, 16777216}));
    EXPECT_EQ(XPlayerPrefs::GetVector3(w, "missing"), (engine::Vec3{}));
}

TEST_F(StoreTest, SettersRefuseWhatCouldNotBeWrittenAndTheStoreStaysSavable) {
    engine::LogCapture log;
    // JSON has no form for NaN or infinity, so such values are turned away when set rather than
    // when saved.
    EXPECT_FALSE(XPlayerPrefs::TrySetFloat(w, "nan", std::nanf("")));
    EXPECT_FALSE(XPlayerPrefs::TrySetVector2(w, "inf", {INFINITY, 0}));
    EXPECT_FALSE(XPlayerPrefs::TrySetString(w, "bad", "\xff\xfe"));
    // Keys are checked like values: 0xc3 opens a two-byte UTF-8 sequence that never continues.
    EXPECT_FALSE(XPlayerPrefs::TrySetInt(w, "\xc3", 1));
    EXPECT_TRUE(log.contains("not a finite number"));
    EXPECT_TRUE(log.contains("not UTF-8"));
    EXPECT_FALSE(XPlayerPrefs::HasKey(w, "nan"));
    EXPECT_TRUE(XPlayerPrefs::TrySetInt(w, "ok", 3));
    // The save and the reload show that the refused values left nothing behind that would spoil
    // the file.
    XPlayerPrefs::Save(w);
    restart();
    EXPECT_EQ(XPlayerPrefs::GetInt(w, "ok"), 3);
}

TEST_F(StoreTest, AnUnchangedSaveWritesNothing) {
    XPlayerPrefs::SetInt(w, "k", 5);
    XPlayerPrefs::Save(w);
    // With the file gone, any write would show by bringing it back.
    fs::remove(file());
    const std::string held = backup();
    {
        engine::LogCapture log;
        XPlayerPrefs::Save(w);  // nothing changed: not even the line
        EXPECT_FALSE(log.contains("XPlayerPref Data saved."));
    }
    engine::LogCapture log;
    // Setting marks the store as changed even when the value is equal, so this save runs and logs
    // its line. It then finds the same checksum and leaves file and backup alone.
    XPlayerPrefs::SetInt(w, "k", 5);  // the same value: same checksum
    XPlayerPrefs::Save(w);
    EXPECT_TRUE(log.contains("XPlayerPref Data saved."));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(backup(), held);
}

TEST_F(StoreTest, DeleteAllWritesEmptyPools) {
    XPlayerPrefs::SetInt(w, "k", 5);
    XPlayerPrefs::Save(w);
    // Writes the file by itself; no Save follows.
    XPlayerPrefs::DeleteAll(w);
    EXPECT_NE(readBytes(file()).find(R"({"strPool":{},"floatPool":{},"intPool":{},)"), std::string::npos);
}

TEST_F(StoreTest, SavesOnPauseThenFocusLossButNotOnFocusLossAlone) {
    XPlayerPrefs::SetInt(w, "k", 1);
    auto* listener = XPlayerPrefsAppListener::Instance(w);
    listener->onApplicationFocus(false);
    EXPECT_FALSE(fs::exists(file()));
    // Gives the focus back, so that the pause below starts from the normal state and brings its
    // own focus loss.
    listener->onApplicationFocus(true);
    w.setApplicationPaused(true);  // pause, then focus lost
    EXPECT_TRUE(fs::exists(file()));
}

// ---- damage: what a load leaves ------------------------------------------------

enum class Backup { Good, Damaged, Missing };
struct Damage {
    const char* name;
    // Takes the image by value, so a case can change its copy and return it.
    std::function<std::string(std::string)> damage;  // of the good file image
    Backup backup;
    int expected;  // the value read after the restart (0: the empty store)
    const char* logged;  // an error line, or ""
};

// Writes n into header bytes 12 to 15, low byte first. The cast to unsigned makes the shifts plain
// for negative numbers: -5 becomes fb ff ff ff.
std::string withLength(std::string image, int32_t n) {
    for (int i = 0; i < 4; ++i) image[12 + i] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xff);
    return image;
}

class StoreDamage : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoreDamage, LeavesTheStoreItShould) {
    const Damage& d = GetParam();
    XPlayerPrefs::SetInt(w, "k", 7);
    XPlayerPrefs::Save(w);
    const std::string image = readBytes(file());
    // Damages the file only. The backup written by Save stays good unless one of the branches
    // below replaces it.
    writeBytes(file(), d.damage(image));
    if (d.backup == Backup::Damaged) {
        std::string bad = image;
        // Index 20 lies in the payload, past the 16 header bytes, so the checksum in the header no
        // longer fits.
        bad[20] ^= 0x20;
        tw.store->setPrefString("xplayerprefs.sav_bkdata", base64Encode(bad));
    } else if (d.backup == Backup::Missing) {
        tw.store->setPrefString("xplayerprefs.sav_bkdata", "");
    }
    // Without this the read would be answered from memory with 7, and no load would be tested.
    restart();
    // The store loads on the first read, so the log has to be open before it.
    engine::LogCapture log;
    EXPECT_EQ(XPlayerPrefs::GetInt(w, "k", 0), d.expected);
    if (*d.logged) EXPECT_TRUE(log.contains(d.logged)) << log.text();
    else EXPECT_EQ(log.text().find("error: "), std::string::npos) << log.text();
}

std::string flipPayloadByte(std::string s) {
    s[30] ^= 1;
    return s;
}
// Ignores the given image and builds a new one whose header is right, so the load gets past the
// checksum and fails only on the text where a number belongs.
std::string badJsonWithGoodChecksum(std::string) { return buildImage("{\"intPool\":{\"k\":{\"Value\":\"x\"}}}"); }

// Intact has a damaged backup, which shows that a good file is enough on its own. Short stops at
// 15 bytes, one less than the header. With a good backup each kind of damage still yields 7; the
// value is lost only when the backup is damaged or missing too.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreDamage,
    ::testing::Values(
        Damage{"Intact", [](std::string s) { return s; }, Backup::Damaged, 7, ""},
        Damage{"PayloadByte", flipPayloadByte, Backup::Good, 7, ""},
        Damage{"LongLength", [](std::string s) { return withLength(s, 100000); }, Backup::Good, 7, ""},
        Damage{"NegativeLength", [](std::string s) { return withLength(s, -5); }, Backup::Good, 7,
               "negative payload length"},
        Damage{"Short", [](std::string s) { return s.substr(0, 15); }, Backup::Good, 7, ""},
        Damage{"BadMagic", [](std::string s) { s[0] = 'X'; return s; }, Backup::Good, 7, ""},
        Damage{"UnreadableJson", badJsonWithGoodChecksum, Backup::Good, 7, "not a whole number"},
        Damage{"BothDamaged", flipPayloadByte, Backup::Damaged, 0, ""},
        Damage{"NoBackup", flipPayloadByte, Backup::Missing, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Crc32, MatchesZlibOverBytesStreamsAndThePassThroughStream) {
    // The standard check value of CRC-32. It is cast because the function returns a signed number,
    // which is negative here.
    EXPECT_EQ(CRC32::GetCrc32("123456789"), static_cast<int32_t>(0xCBF43926u));
    std::string big(20000, 'x');
    // Multiplying by 7 and keeping the low byte runs through all 256 byte values before repeating,
    // so zero and high bytes are covered.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    std::istringstream in(big);
    std::ostringstream copy;
    CRC32 c;
    // One pass over the input both computes the checksum and copies the bytes.
    EXPECT_EQ(c.GetCrc32AndCopy(in, copy), CRC32::GetCrc32(big));
    EXPECT_EQ(c.TotalBytesRead(), 20000);
    EXPECT_EQ(copy.str(), big);
    std::stringbuf sink;
    CrcCalculatorStream pass(sink);
    std::ostream out(&pass);
    out << big;
    // Pushes out whatever the streams still hold, so that the checksum and the sink cover all the
    // bytes.
    out.flush();
    EXPECT_EQ(pass.Crc(), CRC32::GetCrc32(big));
    EXPECT_EQ(sink.str(), big);
}

}  // namespace
