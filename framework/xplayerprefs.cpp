#include "framework/xplayerprefs.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/save_store.hpp"
#include "framework/codec/crc32.hpp"
#include "framework/utils.hpp"

namespace com::ombrik::corvanes {

namespace fs = std::filesystem;

// ---- the model ------------------------------------------------------------------

void XPlayerPrefsSaveModel::checkKey(const std::string& key) const {
    if (!isValidUtf8(key)) throw std::invalid_argument("the key is not UTF-8 text");
}

namespace {
void checkFinite(float v) {
    if (!std::isfinite(v)) throw std::invalid_argument("the value is not a finite number");
}
}  // namespace

void XPlayerPrefsSaveModel::SetInt(const std::string& key, int32_t value) {
    checkKey(key);
    isChanged = true;
    if (UInteger* r = pools_.intPool.find(key)) r->Value = value;
    else pools_.intPool.put(key, {key, value});
}

void XPlayerPrefsSaveModel::SetFloat(const std::string& key, float value) {
    checkKey(key);
    checkFinite(value);
    isChanged = true;
    if (UFloat* r = pools_.floatPool.find(key)) r->Value = value;
    else pools_.floatPool.put(key, {key, value});
}

void XPlayerPrefsSaveModel::SetBool(const std::string& key, bool value) {
    checkKey(key);
    isChanged = true;
    if (UBoolean* r = pools_.boolPool.find(key)) r->Value = value;
    else pools_.boolPool.put(key, {key, value});
}

void XPlayerPrefsSaveModel::SetString(const std::string& key, const std::string& value) {
    checkKey(key);
    if (!isValidUtf8(value)) throw std::invalid_argument("the value is not UTF-8 text");
    isChanged = true;
    if (UString* r = pools_.strPool.find(key)) r->Value = value;
    else pools_.strPool.put(key, {key, value});
}

void XPlayerPrefsSaveModel::SetVector2(const std::string& key, engine::Vec2 v) {
    checkKey(key);
    checkFinite(v.x), checkFinite(v.y);
    isChanged = true;
    if (UVector2* r = pools_.vector2Pool.find(key)) r->ValueX = v.x, r->ValueY = v.y;
    else pools_.vector2Pool.put(key, {key, v.x, v.y});
}

void XPlayerPrefsSaveModel::SetVector3(const std::string& key, engine::Vec3 v) {
    checkKey(key);
    checkFinite(v.x), checkFinite(v.y), checkFinite(v.z);
    isChanged = true;
    if (UVector3* r = pools_.vector3Pool.find(key)) r->ValueX = v.x, r->ValueY = v.y, r->ValueZ = v.z;
    else pools_.vector3Pool.put(key, {key, v.x, v.y, v.z});
}

int32_t XPlayerPrefsSaveModel::GetInt(const std::string& key, int32_t d) const {
    const UInteger* r = pools_.intPool.find(key);
    return r ? r->Value : d;
}
float XPlayerPrefsSaveModel::GetFloat(const std::string& key, float d) const {
    const UFloat* r = pools_.floatPool.find(key);
    return r ? r->Value : d;
}
bool XPlayerPrefsSaveModel::GetBool(const std::string& key, bool d) const {
    const UBoolean* r = pools_.boolPool.find(key);
    return r ? r->Value : d;
}
std::string XPlayerPrefsSaveModel::GetString(const std::string& key, const std::string& d) const {
    const UString* r = pools_.strPool.find(key);
    return r ? r->Value : d;
}
engine::Vec2 XPlayerPrefsSaveModel::GetVector2(const std::string& key, engine::Vec2 d) const {
    const UVector2* r = pools_.vector2Pool.find(key);
    return r ? engine::Vec2{r->ValueX, r->ValueY} : d;
}
engine::Vec3 XPlayerPrefsSaveModel::GetVector3(const std::string& key, engine::Vec3 d) const {
    const UVector3* r = pools_.vector3Pool.find(key);
    return r ? engine::Vec3{r->ValueX, r->ValueY, r->ValueZ} : d;
}

bool XPlayerPrefsSaveModel::HasKey(const std::string& key) const {
    return pools_.boolPool.has(key) || pools_.strPool.has(key) || pools_.intPool.has(key) ||
           pools_.floatPool.has(key) || pools_.vector2Pool.has(key) || pools_.vector3Pool.has(key);
}

void XPlayerPrefsSaveModel::RemoveKey(const std::string& key) {
    pools_.strPool.remove(key);
    pools_.floatPool.remove(key);
    pools_.intPool.remove(key);
    pools_.boolPool.remove(key);
    pools_.vector2Pool.remove(key);
    pools_.vector3Pool.remove(key);
    isChanged = true;
}

void XPlayerPrefsSaveModel::DeleteAll() {
    pools_ = {};
    isChanged = true;
}

std::string XPlayerPrefsSaveModel::EncodeBase64(const std::string& bytes) { return base64Encode(bytes); }
std::string XPlayerPrefsSaveModel::DecodeBase64(const std::string& text) { return base64Decode(text); }

void XPlayerPrefsSaveModel::Save(const std::string& path, const std::string& fileName,
                                 const std::function<void()>& onComplete) {
    if (!isChanged || inFSWrite) return;
    isChanged = false;
    savePath = path;
    saveName = fileName;
    inFSWrite = true;
    try {
        const std::string payload = serializePools(pools_, isLoaded);
        const int32_t crc = CRC32::GetCrc32(payload);
        if (crc == lastCrc) {
            inFSWrite = false;
            if (onComplete) onComplete();
            return;
        }
        chunkdata = buildImage(payload);
        fs::create_directories(savePath);
        // The backup first: an interrupted file write leaves a whole backup of the new data.
        if (!prefs_) throw std::runtime_error("no preference store for the backup");
        prefs_->setPrefString(saveName + BK_SUFFIX, EncodeBase64(chunkdata));
        prefs_->savePrefs();
        {
            std::ofstream out(fs::path(savePath) / saveName, std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error("cannot open " + (fs::path(savePath) / saveName).string());
            out.write(chunkdata.data(), static_cast<std::streamsize>(chunkdata.size()));
            out.flush();
            if (!out) throw std::runtime_error("cannot write " + (fs::path(savePath) / saveName).string());
        }
        lastCrc = crc;
        inFSWrite = false;
    } catch (const std::exception& e) {
        engine::logError(e.what());
        inFSWrite = false;
        isChanged = true;
        return;
    }
    if (onComplete) onComplete();
}

void XPlayerPrefsSaveModel::LoadFromData(const std::string& path, const std::string& fileName) {
    isChanged = true;
    try {
        const fs::path file = fs::path(path) / fileName;
        if (!fs::exists(file)) return;
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file.string());
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("cannot read " + file.string());
        ImageRead image = readImage(bytes);
        if (image.check != ImageCheck::Ok) {
            isLoaded = true;
            LoadFromBackup(path, fileName);
            return;
        }
        pools_ = parsePools(image.payload);
    } catch (const std::exception& e) {
        isLoaded = true;
        engine::logError(e.what());
        // The backup may hold good data that the next save would otherwise overwrite.
        LoadFromBackup(path, fileName);
    }
}

void XPlayerPrefsSaveModel::LoadFromBackup(const std::string&, const std::string& fileName) {
    isChanged = true;
    try {
        if (!prefs_) return;
        const std::string text = prefs_->getPrefString(fileName + BK_SUFFIX, "JTdCJTdE");
        if (text.empty()) return;
        const std::string bytes = DecodeBase64(text);
        if (bytes.size() < kHeaderSize) {
            isLoaded = true;
            return;
        }
        ImageRead image = readImage(bytes);
        if (image.check != ImageCheck::Ok) {
            isLoaded = true;
            return;
        }
        pools_ = parsePools(image.payload);
    } catch (const std::exception&) {
        // A damaged backup leaves the pools as they were.
    }
}

// ---- the facade -----------------------------------------------------------------

XPlayerPrefsSaveModel* XPlayerPrefs::model(engine::World& w) {
    return framework::context(w).classState<State>().saveModel.get();
}

std::string XPlayerPrefs::GetSaveDirectory(engine::World& w) {
    auto& bridge = framework::context(w).bridge();
    framework::JavaResult activity = CVCoreUtils::getKestroActivity(w);
    if (!activity.ok) throw std::runtime_error("no current activity: " + activity.error);
    const auto* a = std::get_if<framework::JavaObject>(&activity.value);
    if (!a) throw std::runtime_error("no current activity");
    framework::JavaResult dir = bridge.call(*a, "getFilesDir", {});
    const auto* d = dir.ok ? std::get_if<framework::JavaObject>(&dir.value) : nullptr;
    if (!d) throw std::runtime_error("no files directory: " + dir.error);
    framework::JavaResult path = bridge.call(*d, "getCanonicalPath", {});
    const auto* p = path.ok ? std::get_if<std::string>(&path.value) : nullptr;
    if (!p) throw std::runtime_error("no canonical path: " + path.error);
    return *p;
}

std::string XPlayerPrefs::GetSavePath(engine::World& w) {
    return (fs::path(GetSaveDirectory(w)) / SaveFileName).string();
}

void XPlayerPrefs::PreCheckSaveData(engine::World& w) {
    State& s = framework::context(w).classState<State>();
    if (s.isLoaded) return;
    XPlayerPrefsAppListener::Instance(w)->HookListener();
    auto model = std::make_unique<XPlayerPrefsSaveModel>(w.services().saveStore);
    model->LoadFromData(GetSaveDirectory(w), SaveFileName);
    s.saveModel = std::move(model);
    s.isLoaded = true;
}

XPlayerPrefsSaveModel& XPlayerPrefs::prepared(engine::World& w) {
    PreCheckSaveData(w);
    return *framework::context(w).classState<State>().saveModel;
}

template <class F>
bool XPlayerPrefs::trySet(engine::World& w, F&& set) {
    try {
        set(prepared(w));
        return true;
    } catch (const std::exception& e) {
        engine::logError(e.what());
        return false;
    }
}

bool XPlayerPrefs::TrySetInt(engine::World& w, const std::string& k, int32_t v) {
    return trySet(w, [&](XPlayerPrefsSaveModel& m) { m.SetInt(k, v); });
}
bool XPlayerPrefs::TrySetFloat(engine::World& w, const std::string& k, float v) {
    return trySet(w, [&](XPlayerPrefsSaveModel& m) { m.SetFloat(k, v); });
}
bool XPlayerPrefs::TrySetBool(engine::World& w, const std::string& k, bool v) {
    return trySet(w, [&](XPlayerPrefsSaveModel& m) { m.SetBool(k, v); });
}
bool XPlayerPrefs::TrySetString(engine::World& w, const std::string& k, const std::string& v) {
    return trySet(w, [&](XPlayerPrefsSaveModel& m) { m.SetString(k, v); });
}
bool XPlayerPrefs::TrySetVector2(engine::World& w, const std::string& k, engine::Vec2 v) {
    return trySet(w, [&](XPlayerPrefsSaveModel& m) { m.SetVector2(k, v); });
}
bool XPlayerPrefs::TrySetVector3(engine::World& w, const std::string& k, engine::Vec3 v) {
    return trySet(w, [&](XPlayerPrefsSaveModel& m) { m.SetVector3(k, v); });
}

int32_t XPlayerPrefs::GetInt(engine::World& w, const std::string& k, int32_t d) { return prepared(w).GetInt(k, d); }
float XPlayerPrefs::GetFloat(engine::World& w, const std::string& k, float d) { return prepared(w).GetFloat(k, d); }
std::string XPlayerPrefs::GetString(engine::World& w, const std::string& k, const std::string& d) {
    return prepared(w).GetString(k, d);
}
engine::Vec2 XPlayerPrefs::GetVector2(engine::World& w, const std::string& k, engine::Vec2 d) {
    return prepared(w).GetVector2(k, d);
}
engine::Vec3 XPlayerPrefs::GetVector3(engine::World& w, const std::string& k, engine::Vec3 d) {
    return prepared(w).GetVector3(k, d);
}
bool XPlayerPrefs::HasKey(engine::World& w, const std::string& k) { return prepared(w).HasKey(k); }
void XPlayerPrefs::DeleteKey(engine::World& w, const std::string& k) { prepared(w).RemoveKey(k); }

void XPlayerPrefs::DeleteAll(engine::World& w) {
    prepared(w).DeleteAll();
    Save(w);
}

void XPlayerPrefs::Save(engine::World& w) {
    XPlayerPrefsSaveModel& m = prepared(w);
    m.Save(GetSaveDirectory(w), SaveFileName, [] { engine::logInfo("XPlayerPref Data saved."); });
}

// ---- the listener ---------------------------------------------------------------

void XPlayerPrefsAppListener::start() {
    gameObject().root()->dontDestroyOnLoad = true;
    XPlayerPrefs::Init(world());
}

void XPlayerPrefsAppListener::onApplicationFocus(bool focused) {
    isFocus = focused;
    if (isPause && !focused) NormalSave();
}

}  // namespace com::ombrik::corvanes
