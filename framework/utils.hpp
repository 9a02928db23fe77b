#pragma once
// Thin calls into the publisher's Android helper classes (each with its fallback),
// the framework's JSON reading and writing, the application's constants and the
// analytics configuration.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/codec/text.hpp"
#include "framework/context.hpp"

namespace engine {
class World;
}

class CVCoreUtils {
public:
    static constexpr const char* JAVA_CLASS = "com.ombrik.cvjniutils.cvcoreutils.CVCoreUtils";
    static constexpr const char* KSETRO_JAVA_CLASS = framework::kPlayerClass;
    static constexpr const char* JNIAPKHELPER_PACKAGE_NAME = "com.ombrik.cvjniutils.cvcoreutils.apk";
    static constexpr const char* JNIAPKHELPER_CLASS_NAME = "CVApkUtils";
    static constexpr const char* JNIAPKHELPER_METHOD_getDataFromAssets = "getDataFromAssets";
    static constexpr const char* JNIAPKHELPER_METHOD_getDataFromAPK = "getDataFromAPK";
    static std::string apkHelperClass() {
        return std::string(JNIAPKHELPER_PACKAGE_NAME) + "." + JNIAPKHELPER_CLASS_NAME;
    }

    // The player class's static "currentActivity", read afresh at every call.
    static framework::JavaResult getKestroActivity(engine::World& world);

    static std::string ReadTextFileFromAssets(engine::World& world, const std::string& fileName);
    static std::string GetDeviceCRC(engine::World& world);
    static std::string GetAppName(engine::World& world);
    static std::string GetAppVersion(engine::World& world);
    static bool IsDebugVersion(engine::World& world);
    static std::string EncodeBase64(engine::World& world, const std::string& value);
    static std::string DecodeBase64(engine::World& world, const std::string& value);
    static void ShowAlertDialog(engine::World& world, const std::string& title, const std::string& desc);
    // The share text: "desc url", or "【title】\ndesc url" with a title.
    static std::string ShareText(const std::string& title, const std::string& desc, const std::string& url);
    static void SocialShare(engine::World& world, const std::string& title, const std::string& desc,
                            const std::string& url, const std::string& imagePath);  // throws on failure
    static bool IsAppOnDevice(engine::World& world, const std::string& packageName);  // throws
    static void ExecApplicationQuit(engine::World& world);                              // throws
    static framework::JavaBytes GetDataFromAssets(engine::World& world, const std::string& fileName);  // throws
    static framework::JavaBytes GetDataFromAPK(engine::World& world, const std::string& fileName);     // throws
    static bool JoinQQGroup(engine::World& world);
    static std::string GetMD5Hash(const std::string& msg);

    class Encrypter {
    public:
        static std::string Base64Encode(const std::string& source);
        static std::string Base64Decode(const std::string& text);  // throws on invalid Base64
    };
};

class GameConsts {
public:
    // Our application identifier and the publisher's home page (build constants).
    static constexpr const char* BUNDLE_ID = "org.farm.dog";
    static constexpr const char* HOME_PAGE = "https://farm.example.org/";
    static constexpr const char* IOS_APPSTORE_APP_ID = "1122334455";
    static std::string GAME_INFO_URL(engine::World& world);
    static std::string GAME_REVIEW_URL(engine::World& world);
};

namespace com::ombrik::corvanes {

using ojson = nlohmann::ordered_json;

// Standard Base64, padded, no line breaks; decode throws on invalid text.
std::string base64Encode(const std::string& bytes);
std::string base64Decode(const std::string& text);
bool isValidUtf8(const std::string& text);

class FrameworkUtils {
public:
    static std::string JsonSerialize(const ojson& value, bool isIntend);
    // The document after the byte-order marks are trimmed; throws on a reading error.
    static ojson JsonDeserialize(const std::string& json);
    static std::string GetRandomUserId(engine::World& world);
};

// A missing member keeps its default; any other than true or false throws.
void readBoolMember(const ojson& object, const char* name, bool& out);
// An optional sign and digits within 32 bits, else 0.
int parseIntText(const std::string& text);

class QTXConfig {
public:
    struct QConfigFile {
        std::optional<std::string> AnalyticsAppID;
        std::optional<std::string> AnalyticsChannelID;
    };
    QConfigFile Config;
    // With braces: the record (a reading error is logged and gives the empty record); else empty.
    static QConfigFile Load(const std::string& json);
    void ReadConfig(const std::string& json) { Config = Load(json); }
};

}  // namespace com::ombrik::corvanes
