/*
 * Splits the store into a model, which holds the pools and their save state in memory, and a
 * static front that takes the world on each call, so callers need no model of their own. The front
 * offers setters in two forms, one that reports the outcome and one that drops it. The listener
 * ties the front to the engine's life cycle: its quit event saves, while its pause event only
 * records a flag. State keeps the model together with the front's own loaded flag.
 */
#pragma once
// The framework's own typed store: six pools in "xplayerprefs.sav" (a checksummed
// header and the pools as JSON) with the whole image in Base64 as a backup in the
// engine's preference table. Main thread only; every file operation is synchronous.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/mathutil.hpp"
#include "framework/codec/store_image.hpp"
#include "framework/singleton.hpp"

namespace engine {
// A forward declaration is enough here, since the model only stores a pointer to it.
class SaveStore;
}

namespace com::ombrik::corvanes {

class XPlayerPrefsSaveModel {
public:
    static constexpr const char* BK_SUFFIX = "_bkdata";
    // lastWrittenCrc() answers with this value until another checksum is stored in lastCrc.
    static constexpr int32_t kInitialCrc = -255;

    // The pointer is borrowed: the model never deletes it, so the store must outlive the model.
    explicit XPlayerPrefsSaveModel(engine::SaveStore* prefs) : prefs_(prefs) {}

    // Setters refuse text that is not UTF-8 and floats that are not finite (they throw).
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    void SetVector2(const std::string& key, engine::Vec2 value);
    void SetVector3(const std::string& key, engine::Vec3 value);
    // The getters are const, so asking for a missing key can neither add it to pools_ nor raise
    // isChanged. They have no default argument: each caller names the value to fall back on.
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    engine::Vec2 GetVector2(const std::string& key, engine::Vec2 defaultValue) const;
    engine::Vec3 GetVector3(const std::string& key, engine::Vec3 defaultValue) const;
    bool HasKey(const std::string& key) const;
    void RemoveKey(const std::string& key);
    void DeleteAll();

    void Save(const std::string& path, const std::string& fileName, const std::function<void()>& onComplete);
    void LoadFromData(const std::string& path, const std::string& fileName);
    void LoadFromBackup(const std::string& path, const std::string& fileName);

    // Static, so neither direction needs a model. The strings are byte containers and may hold
    // zeros. Base64 makes 4 characters of 3 bytes, so an image of 300 bytes takes 400.
    static std::string EncodeBase64(const std::string& bytes);
    static std::string DecodeBase64(const std::string& text);

    bool IsLoaded() const { return isLoaded; }
    bool changed() const { return isChanged; }
    int32_t lastWrittenCrc() const { return lastCrc; }
    // This and pools() return references into the model, not copies: they follow later changes and
    // end with the model.
    const std::string& lastImage() const { return chunkdata; }
    const StorePools& pools() const { return pools_; }

private:
    void checkKey(const std::string& key) const;

    engine::SaveStore* prefs_;
    StorePools pools_;
    bool isLoaded = false;
    bool isChanged = false;
    std::string savePath, saveName;
    int32_t lastCrc = kInitialCrc;
    bool inFSWrite = false;
    std::string chunkdata;
};

class XPlayerPrefs {
public:
    static constexpr const char* SaveFileName = "xplayerprefs.sav";
    // Starts unloaded and without a model. It owns the model, so it can be moved but not copied,
    // and references taken from the model end with it.
    struct State {
        bool isLoaded = false;
        std::unique_ptr<XPlayerPrefsSaveModel> saveModel;
    };

    // Only another name for PreCheckSaveData; a change to the start-up belongs there.
    static void Init(engine::World& w) { PreCheckSaveData(w); }
    static void PreCheckSaveData(engine::World& w);
    // The activity's private files directory, canonical (throws when the bridge cannot tell).
    static std::string GetSaveDirectory(engine::World& w);
    static std::string GetSavePath(engine::World& w);

    static bool TrySetInt(engine::World& w, const std::string& key, int32_t value);
    static bool TrySetFloat(engine::World& w, const std::string& key, float value);
    static bool TrySetBool(engine::World& w, const std::string& key, bool value);
    static bool TrySetString(engine::World& w, const std::string& key, const std::string& value);
    static bool TrySetVector2(engine::World& w, const std::string& key, engine::Vec2 value);
    static bool TrySetVector3(engine::World& w, const std::string& key, engine::Vec3 value);
    // The Set forms throw away the bool of their TrySet twin, so a caller that must know whether
    // the value was taken uses TrySet.
    static void SetInt(engine::World& w, const std::string& key, int32_t v) { TrySetInt(w, key, v); }
    static void SetFloat(engine::World& w, const std::string& key, float v) { TrySetFloat(w, key, v); }
    static void SetBool(engine::World& w, const std::string& key, bool v) { TrySetBool(w, key, v); }
    static void SetString(engine::World& w, const std::string& key, const std::string& v) { TrySetString(w, key, v); }
    static void SetVector2(engine::World& w, const std::string& key, engine::Vec2 v) { TrySetVector2(w, key, v); }
    static void SetVector3(engine::World& w, const std::string& key, engine::Vec3 v) { TrySetVector3(w, key, v); }

    // With the default left out, a missing key reads like a stored 0; HasKey or a default such as
    // -1 tells them apart.
    static int32_t GetInt(engine::World& w, const std::string& key, int32_t defaultValue = 0);
    static float GetFloat(engine::World& w, const std::string& key, float defaultValue = 0);
    static std::string GetString(engine::World& w, const std::string& key, const std::string& defaultValue = "");
    static engine::Vec2 GetVector2(engine::World& w, const std::string& key, engine::Vec2 defaultValue = {});
    static engine::Vec3 GetVector3(engine::World& w, const std::string& key, engine::Vec3 defaultValue = {});
    static bool HasKey(engine::World& w, const std::string& key);
    static void DeleteKey(engine::World& w, const std::string& key);
    static void DeleteAll(engine::World& w);
    static void Save(engine::World& w);

    // The model once prepared, else null (tests).
    static XPlayerPrefsSaveModel* model(engine::World& w);

private:
    // Returns a reference where model() returns a pointer that may be null, so its callers have
    // nothing to test.
    static XPlayerPrefsSaveModel& prepared(engine::World& w);
    template <class F>
    static bool trySet(engine::World& w, F&& set);
};

class XPlayerPrefsAppListener : public SingletonMono<XPlayerPrefsAppListener> {
public:
    static constexpr const char* kClassName = "XPlayerPrefsAppListener";
    bool isPause = false;
    bool isFocus = false;

    void Init() { XPlayerPrefs::Init(world()); }
    void HookListener() {}
    void NormalSave() { XPlayerPrefs::Save(world()); }

    void start() override;
    // Pausing sets the flag and writes nothing; NormalSave and the quit event do the writing.
    void onApplicationPause(bool paused) override { isPause = paused; }
    void onApplicationFocus(bool focused) override;
    void onApplicationQuit() override { XPlayerPrefs::Save(world()); }
};

}  // namespace com::ombrik::corvanes
