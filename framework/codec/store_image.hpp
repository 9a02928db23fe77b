#pragma once
// The typed store's data and its file image: "SAVE", "DATA", the CRC-32 of the
// payload, its length (little-endian int32s), then the pools as compact JSON.
// Plain functions without the engine, so the fuzz targets build them alone.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace com::ombrik::corvanes {

struct UString { std::string Key; std::string Value; };
struct UFloat { std::string Key; float Value = 0; };
struct UInteger { std::string Key; int32_t Value = 0; };
struct UBoolean { std::string Key; bool Value = false; };
struct UVector2 { std::string Key; float ValueX = 0, ValueY = 0; };
struct UVector3 { std::string Key; float ValueX = 0, ValueY = 0, ValueZ = 0; };

bool asciiEqualIgnoreCase(const std::string& a, const std::string& b);

// Keys compared without regard to ASCII case, kept in first-stored order.
template <class R>
class Pool {
public:
    struct Entry {
        std::string key;
        R record;
    };
    R* find(const std::string& key) {
        for (auto& e : entries_)
            if (asciiEqualIgnoreCase(e.key, key)) return &e.record;
        return nullptr;
    }
    const R* find(const std::string& key) const { return const_cast<Pool*>(this)->find(key); }
    bool has(const std::string& key) const { return find(key) != nullptr; }
    // A new key is appended; an existing one keeps its place.
    void put(const std::string& key, R record) {
        for (auto& e : entries_)
            if (asciiEqualIgnoreCase(e.key, key)) {
                e.record = std::move(record);
                return;
            }
        entries_.push_back({key, std::move(record)});
    }
    bool remove(const std::string& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (asciiEqualIgnoreCase(it->key, key)) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

struct StorePools {
    Pool<UString> strPool;
    Pool<UFloat> floatPool;
    Pool<UInteger> intPool;
    Pool<UBoolean> boolPool;
    Pool<UVector2> vector2Pool;
    Pool<UVector3> vector3Pool;
};

// The shortest text that reads back as the same 32-bit float, as a JSON number.
nlohmann::ordered_json floatJson(float v);

// Compact JSON, members in the file's order, "IsLoaded" last.
std::string serializePools(const StorePools& pools, bool isLoaded);
// Reads a payload (byte-order marks at both ends trimmed); throws on anything unreadable.
StorePools parsePools(const std::string& payload);

constexpr size_t kHeaderSize = 16;
std::string buildImage(const std::string& payload);

enum class ImageCheck { Ok, Short, BadMagic, BadChecksum };
struct ImageRead {
    ImageCheck check = ImageCheck::Short;
    std::string payload;
};
// Checks the header and the checksum; throws on a negative length.
ImageRead readImage(const std::string& bytes);

// Everything a load of the file or its backup does with the bytes: the pools, or nullopt
// when the image is unusable (short, bad magic, bad checksum). Throws on a negative
// length or an unreadable payload.
std::optional<StorePools> loadImage(const std::string& bytes);

}  // namespace com::ombrik::corvanes
