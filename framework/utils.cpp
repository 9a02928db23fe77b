/*
 * Gathers the helpers that the framework services lean on: calls into Java through the bridge,
 * MD5, Base64, JSON, store addresses, user ids and the analytics configuration. Bridge calls come
 * in two kinds: queries that swallow a failure and return a fallback, and actions that throw with
 * the name of the failed call. Most pass the current activity as the first Java argument. The text
 * helpers at the end need no bridge, and Load builds on the JSON helper to turn asset text into a
 * configuration.
 */
#include "framework/utils.hpp"

#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

using framework::JavaResult;
using framework::JavaValue;

namespace {

framework::JavaBridge& bridgeOf(engine::World& w) { return framework::context(w).bridge(); }

// A static call on the utility class with the activity first; nullopt on any failure.
std::optional<JavaValue> utilCall(engine::World& w, const char* method, std::vector<JavaValue> rest = {}) {
    // Without an activity there is nothing to pass as first argument, so the call is given up
    // before it reaches the utility class.
    JavaResult activity = CVCoreUtils::getKestroActivity(w);
    if (!activity.ok) return std::nullopt;
    std::vector<JavaValue> args{activity.value};
    args.insert(args.end(), rest.begin(), rest.end());
    JavaResult r = bridgeOf(w).callStatic(CVCoreUtils::JAVA_CLASS, method, args);
    if (!r.ok) return std::nullopt;
    return r.value;
}

// The fallback also covers a call that succeeded but returned something other than text.
std::string stringOr(const std::optional<JavaValue>& v, const std::string& fallback) {
    if (v)
        if (const auto* s = std::get_if<std::string>(&*v)) return *s;
    return fallback;
}

// Passes a good result through, so it can wrap a call in place. The message puts the call's name
// before the bridge's error.
JavaResult orThrow(JavaResult r, const char* what) {
    if (!r.ok) throw std::runtime_error(std::string(what) + ": " + r.error);
    return r;
}

}  // namespace

JavaResult CVCoreUtils::getKestroActivity(engine::World& world) {
    return bridgeOf(world).getStaticField(KSETRO_JAVA_CLASS, "currentActivity");
}

std::string CVCoreUtils::ReadTextFileFromAssets(engine::World& w, const std::string& fileName) {
    // A missing file and an empty one look the same to the caller: both give "".
    return stringOr(utilCall(w, "readTextFileFromAssets", {fileName}), "");
}
std::string CVCoreUtils::GetDeviceCRC(engine::World& w) { return stringOr(utilCall(w, "getDeviceCRC"), "unknown"); }
std::string CVCoreUtils::GetAppName(engine::World& w) { return stringOr(utilCall(w, "getAppName"), "unknown"); }
std::string CVCoreUtils::GetAppVersion(engine::World& w) { return stringOr(utilCall(w, "getAppVersion"), "unknown"); }

bool CVCoreUtils::IsDebugVersion(engine::World& w) {
    auto v = utilCall(w, "isDebugVersion");
    if (v)
        if (const bool* b = std::get_if<bool>(&*v)) return *b;
    // Reached when the call failed or did not return a boolean, so an unknown build counts as not
    // debug.
    return false;
}

std::string CVCoreUtils::EncodeBase64(engine::World& w, const std::string& value) {
    // Runs the Java method without an activity argument, which is why utilCall is not used here.
    JavaResult r = bridgeOf(w).callStatic(JAVA_CLASS, "encodeBase64", {value});
    return r.ok ? stringOr(r.value, "") : "";
}

std::string CVCoreUtils::DecodeBase64(engine::World& w, const std::string& value) {
    JavaResult r = bridgeOf(w).callStatic(JAVA_CLASS, "decodeBase64", {value});
    return r.ok ? stringOr(r.value, "") : "";
}

void CVCoreUtils::ShowAlertDialog(engine::World& w, const std::string& title, const std::string& desc) {
    // The editor gets a log line in place of the dialog, and the bridge is not touched.
    if (framework::context(w).isEditor()) {
        engine::logWarning("[", title, "]", desc);
        return;
    }
    utilCall(w, "showAlertDialog", {title, desc});  // a failure is ignored
}

// Title "A", text "B" and address "C" give "【A】", a line break, then "B C". With no title the
// brackets and the break are left out.
std::string CVCoreUtils::ShareText(const std::string& title, const std::string& desc, const std::string& url) {
    if (title.empty()) return desc + " " + url;
    return "【" + title + "】\n" + desc + " " + url;
}

void CVCoreUtils::SocialShare(engine::World& w, const std::string& title, const std::string& desc,
                              const std::string& url, const std::string& imagePath) {
    // Throws when there is no activity or the dialog call fails, unlike ShowAlertDialog, so
    // callers must be ready for std::runtime_error.
    JavaResult activity = orThrow(getKestroActivity(w), "currentActivity");
    orThrow(bridgeOf(w).callStatic(JAVA_CLASS, "openShareDialog", {activity.value, ShareText(title, desc, url), imagePath}),
            "openShareDialog");
}

bool CVCoreUtils::IsAppOnDevice(engine::World& w, const std::string& packageName) {
    JavaResult activity = orThrow(getKestroActivity(w), "currentActivity");
    JavaResult r = orThrow(bridgeOf(w).callStatic(JAVA_CLASS, "isAppOnDevice", {activity.value, packageName}),
                           "isAppOnDevice");
    const bool* b = std::get_if<bool>(&r.value);
    // A failed call has already thrown; a result that is not a boolean counts as not installed.
    return b && *b;
}

void CVCoreUtils::ExecApplicationQuit(engine::World& w) {
    orThrow(bridgeOf(w).callStatic(JAVA_CLASS, "execApplicationQuit", {}), "execApplicationQuit");
}

namespace {
// Shared by the two readers below, which differ only in the Java method name. A failed call
// throws, but a result that is not a byte array gives empty bytes.
framework::JavaBytes apkHelperBytes(engine::World& w, const char* method, const std::string& fileName) {
    JavaResult activity = orThrow(CVCoreUtils::getKestroActivity(w), "currentActivity");
    JavaResult r = orThrow(bridgeOf(w).callStatic(CVCoreUtils::apkHelperClass(), method, {activity.value, fileName}), method);
    const auto* bytes = std::get_if<framework::JavaBytes>(&r.value);
    return bytes ? *bytes : framework::JavaBytes{};
}
}  // namespace

framework::JavaBytes CVCoreUtils::GetDataFromAssets(engine::World& w, const std::string& fileName) {
    return apkHelperBytes(w, JNIAPKHELPER_METHOD_getDataFromAssets, fileName);
}

framework::JavaBytes CVCoreUtils::GetDataFromAPK(engine::World& w, const std::string& fileName) {
    return apkHelperBytes(w, JNIAPKHELPER_METHOD_getDataFromAPK, fileName);
}

bool CVCoreUtils::JoinQQGroup(engine::World& w) {
    JavaResult activity = getKestroActivity(w);
    if (!activity.ok) return false;
    // The method belongs to the activity object itself, not to the utility class, so the result
    // must really hold an object before it can be called on.
    const auto* target = std::get_if<framework::JavaObject>(&activity.value);
    if (!target) return false;
    JavaResult r = bridgeOf(w).call(*target, "joinQQGroup", {});
    if (!r.ok) return false;
    const bool* b = std::get_if<bool>(&r.value);
    return b && *b;
}

// MD5 (RFC 1321).
std::string CVCoreUtils::GetMD5Hash(const std::string& msg) {
    // One constant for each of the 64 steps, built at compile time.
    static constexpr std::array<uint32_t, 64> K = [] {
        std::array<uint32_t, 64> k{};
        const uint32_t t[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        for (int i = 0; i < 64; ++i) k[i] = t[i];
        return k;
    }();
    // The left rotation of each step. Every value lies between 4 and 23, so the 32 - c shift in
    // rotl stays within range.
    static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::string data = msg;
    const uint64_t bits = static_cast<uint64_t>(msg.size()) * 8;
    // Padding is one 0x80 byte, zeros up to 56 modulo 64, then the 8-byte length. A 3-byte message
    // fills one block of 64; a 56-byte one no longer leaves room for the length and takes two, 128
    // bytes.
    data += static_cast<char>(0x80);
    while (data.size() % 64 != 56) data += '\0';
    // The length in bits, lowest byte first. It was taken from msg before padding, so the added
    // bytes do not count.
    for (int i = 0; i < 8; ++i) data += static_cast<char>((bits >> (8 * i)) & 0xff);
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    auto rotl = [](uint32_t x, int c) { return (x << c) | (x >> (32 - c)); };
    for (size_t off = 0; off < data.size(); off += 64) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(data.data() + off + 4 * i);
            // Words are read lowest byte first whatever the machine's own order. The top byte is
            // cast to unsigned because shifting it as an int could reach the sign bit.
            m[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            // Each run of 16 steps has its own mixing function f and its own order g for reading
            // the 16 message words.
            if (i < 16) f = (b & c) | (~b & d), g = i;
            else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
            else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
            else f = c ^ (b | ~d), g = (7 * i) % 16;
            // The old d must be saved before the registers shift along, because it becomes the new
            // a once the sum has used the old a.
            const uint32_t t = d;
            d = c;
            c = b;
            b = b + rotl(a + f + K[i] + m[g], S[i]);
            a = t;
        }
        // The block's result is added to the state it started from, so each block depends on all
        // those before it.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    }
    std::string out;
    char buf[3];
    for (uint32_t v : h)
        for (int i = 0; i < 4; ++i) {
            // Each word is printed lowest byte first: 0x67452301 would come out as "01234567". The
            // buffer holds two digits and the terminating zero.
            std::snprintf(buf, sizeof buf, "%02x", (v >> (8 * i)) & 0xff);
            out += buf;
        }
    return out;
}

std::string CVCoreUtils::Encrypter::Base64Encode(const std::string& source) {
    return com::ombrik::corvanes::base64Encode(source);
}

std::string CVCoreUtils::Encrypter::Base64Decode(const std::string& text) {
    std::string bytes = com::ombrik::corvanes::base64Decode(text);
    // Bytes that are not UTF-8 are taken as a sign that the text was not encoded, and the input is
    // returned: "abcd" decodes to 69 b7 1d, which is not UTF-8, so "abcd" comes back. Malformed
    // Base64 still throws from base64Decode.
    return com::ombrik::corvanes::isValidUtf8(bytes) ? bytes : text;
}

std::string GameConsts::GAME_INFO_URL(engine::World& w) {
    auto& ctx = framework::context(w);
    // Both stores get an address that opens the store app; every other platform falls back to the
    // home page.
    if (ctx.isAndroid()) return std::string("market://details?id=") + BUNDLE_ID;
    if (ctx.isIPhone()) return std::string("itms-apps://itunes.apple.com/app/id") + IOS_APPSTORE_APP_ID;
    return HOME_PAGE;
}

std::string GameConsts::GAME_REVIEW_URL(engine::World& w) {
    auto& ctx = framework::context(w);
    // Android uses the same address as GAME_INFO_URL; only the iPhone has a separate one for
    // reviews.
    if (ctx.isAndroid()) return std::string("market://details?id=") + BUNDLE_ID;
    if (ctx.isIPhone())
        return std::string("https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=") +
               IOS_APPSTORE_APP_ID + "&pageNumber=0&sortOrdering=2&mt=8";
    return HOME_PAGE;
}

namespace com::ombrik::corvanes {

namespace {
constexpr const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(const std::string& bytes) {
    std::string out;
    // Every started group of three bytes becomes four characters, so 1 byte needs 4 and 4 bytes
    // need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One or two bytes are left over, and the missing ones count as zero bits. "Ma" (4d 61) gives
    // the indices 19, 22 and 4 and one pad: "TWE=".
    if (i < bytes.size()) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Decode(const std::string& text) {
    // Padding is required and line breaks are not skipped. Empty text passes and gives an empty
    // result.
    if (text.size() % 4 != 0) throw std::invalid_argument("invalid Base64 length");
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // A pad is accepted only as the third or fourth character of the last group; anywhere
            // else '=' falls through and is rejected.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Once a pad has been seen, only another pad may follow, so "TW=E" throws.
            if (pad) throw std::invalid_argument("invalid Base64 padding");
            v[k] = value(c);
            if (v[k] < 0) throw std::invalid_argument("invalid Base64 character");
        }
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>(n >> 16);
        // Each pad drops one output byte: "TWE=" gives 4d 61, and "TW==" would give 4d alone.
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
        if (pad < 1) out += static_cast<char>(n & 0xff);
    }
    return out;
}

// Relies on the JSON library's strict dump, which throws type_error on a string with invalid
// UTF-8; the dumped text itself is thrown away.
bool isValidUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

std::string FrameworkUtils::JsonSerialize(const ojson& value, bool isIntend) {
    return isIntend ? value.dump(2) : value.dump();
}

// Leading byte order marks are removed before parsing. Malformed JSON throws, and the caller has
// to handle it.
ojson FrameworkUtils::JsonDeserialize(const std::string& json) { return ojson::parse(trimByteOrderMarks(json)); }

std::string FrameworkUtils::GetRandomUserId(engine::World& world) {
    auto& ctx = framework::context(world);
    const char* prefix = ctx.isIPhone() ? "ios" : ctx.isAndroid() ? "android" : "player";
    engine::SaveStore* prefs = world.services().saveStore;
    if (prefs) {
        std::string held = prefs->getPrefString("player-uuid", "");
        // A stored id wins as it is, so its prefix is the one from when it was made.
        if (!held.empty()) {
            engine::logInfo(held);
            return held;
        }
    }
    static const char* hex = "0123456789abcdef";
    std::string id = prefix;
    std::random_device device;  // a GUID, not the game's random sequence
    // Appends 32 hex digits, so an Android id is "android" followed by 32 characters.
    for (int i = 0; i < 32; ++i) id += hex[device() % 16];
    // Saved at once so that later calls return the same id. Without a save store each call makes a
    // new one.
    if (prefs) {
        prefs->setPrefString("player-uuid", id);
        prefs->savePrefs();
    }
    return id;
}

// A missing or null member leaves out untouched, so the caller's value acts as the default. Any
// other type that is not a boolean throws.
void readBoolMember(const ojson& object, const char* name, bool& out) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return;
    if (!it->is_boolean()) throw std::runtime_error(std::string("\"") + name + "\": expected true or false");
    out = it->get<bool>();
}

// Accepts an optional sign and digits only: "+7" gives 7, while "", "-", " 7" and "12a" give 0.
// Callers cannot tell bad text from a real zero.
int parseIntText(const std::string& text) {
    if (text.empty()) return 0;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size()) return 0;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return 0;
    int64_t v = 0;
    for (size_t k = i; k < text.size(); ++k) {
        v = v * 10 + (text[k] - '0');
        // Stops long input before the 64-bit value can overflow. The limit is one above the
        // largest int so that "-2147483648" gets through; the range check below then refuses
        // "2147483648" without a sign.
        if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    if (text[0] == '-') v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int>(v);
}

QTXConfig::QConfigFile QTXConfig::Load(const std::string& json) {
    // Text without both braces, such as the empty result of a failed asset read, is turned away
    // here without being logged as an error.
    if (json.find('{') == std::string::npos || json.find('}') == std::string::npos) {
        engine::logInfo("Load QConfigFile... failed");
        return {};
    }
    engine::logInfo("Load QConfigFile... ok");
    QConfigFile out;
    try {
        const ojson j = FrameworkUtils::JsonDeserialize(json);
        if (!j.is_object()) throw std::runtime_error("expected an object");
        for (const char* name : {"AnalyticsAppID", "AnalyticsChannelID"}) {
            auto it = j.find(name);
            // Either name may be missing or null; its field then keeps its default.
            if (it == j.end() || it->is_null()) continue;
            if (!it->is_string()) throw std::runtime_error(std::string("\"") + name + "\": expected text");
            (std::string(name) == "AnalyticsAppID" ? out.AnalyticsAppID : out.AnalyticsChannelID) =
                it->get<std::string>();
        }
    } catch (const std::exception& e) {
        // An unreadable file must not end the start-up: the empty configuration.
        engine::logError("[QTXConfig] TXConf.json cannot be read: ", e.what());
        // Returns a fresh configuration instead of out, so a bad second member also discards a
        // first one already read.
        return {};
    }
    return out;
}

}  // namespace com::ombrik::corvanes
