/*
 * Turns the typed pools into the bytes of a save file and back. Saving goes through serializePools
 * and then buildImage. Loading goes through loadImage, which has readImage check the header and
 * passes the payload to parsePools only when the checksum matches. A damaged image is reported as
 * a check value, while a negative length or unreadable JSON throws. The functions share no state,
 * so the order of members and the header offsets are all that the two directions must agree on.
 */
#include "framework/codec/store_image.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/codec/crc32.hpp"
#include "framework/codec/text.hpp"

namespace com::ombrik::corvanes {

using ojson = nlohmann::ordered_json;

// Folds only A to Z, independent of the locale: "Gold" equals "gOLD", but bytes outside ASCII must
// match exactly. Pool uses this for its key comparisons, so a change here changes which stored
// keys count as the same.
bool asciiEqualIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Goes through the shortest decimal text because widening the float directly would expose its
// rounding: 0.1f would be written as 0.10000000149011612, while "0.1" read as a double is written
// as 0.1.
ojson floatJson(float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return ojson(d);
}

namespace {

// Each entry becomes a member named by its pool key, holding "Key" first and then whatever the
// record callback adds. ordered_json keeps insertion order, so the pool's order reaches the file.
template <class R, class F>
ojson poolJson(const Pool<R>& pool, F&& record) {
    ojson out = ojson::object();
    for (const auto& e : pool.entries()) {
        ojson r = ojson::object();
        r["Key"] = e.record.Key;
        record(r, e.record);
        out[e.key] = std::move(r);
    }
    return out;
}

// An absent member gives 0, but a null one is present and not a number, so it throws.
float readFloat(const ojson& r, const char* name) {
    auto it = r.find(name);
    if (it == r.end()) return 0;
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + name + "\" is not a number");
    const double d = it->get<double>();
    if (!std::isfinite(d)) throw std::runtime_error(std::string("\"") + name + "\" is not finite");
    return static_cast<float>(d);
}

// A record without its own "Key", or with a null one, takes the name of the member it is stored
// under.
std::string readKey(const ojson& r, const std::string& member) {
    auto it = r.find("Key");
    if (it == r.end() || it->is_null()) return member;
    if (!it->is_string()) throw std::runtime_error("\"Key\" is not text");
    return it->get<std::string>();
}

// Reads into a fresh pool and moves it over at the end, so a bad record throws before the target
// is touched. A missing or null pool leaves the target as it was.
template <class R, class F>
void readPool(const ojson& doc, const char* name, Pool<R>& pool, F&& value) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return;
    if (!it->is_object()) throw std::runtime_error(std::string("\"") + name + "\" is not an object");
    Pool<R> fresh;
    for (const auto& [member, r] : it->items()) {
        if (!r.is_object()) throw std::runtime_error(std::string("a record of \"") + name + "\" is not an object");
        R rec;
        rec.Key = readKey(r, member);
        value(r, rec);
        // put keeps the first spelling and place: "Gold" followed by "gold" leaves one entry under
        // "Gold" with the second record.
        fresh.put(member, std::move(rec));  // members equal but for case merge, the last wins
    }
    pool = std::move(fresh);
}

// Shifts fix the byte order whatever the host's own is: 258 (0x102) is written as 02 01 00 00.
void putLE(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The caller must make sure that four bytes exist from at onwards; readImage does so with its
// header size test. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the
// higher bits.
uint32_t getLE(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

std::string serializePools(const StorePools& p, bool isLoaded) {
    ojson doc = ojson::object();
    doc["strPool"] = poolJson(p.strPool, [](ojson& r, const UString& v) { r["Value"] = v.Value; });
    doc["floatPool"] = poolJson(p.floatPool, [](ojson& r, const UFloat& v) { r["Value"] = floatJson(v.Value); });
    doc["intPool"] = poolJson(p.intPool, [](ojson& r, const UInteger& v) { r["Value"] = v.Value; });
    doc["boolPool"] = poolJson(p.boolPool, [](ojson& r, const UBoolean& v) { r["Value"] = v.Value; });
    doc["vector2Pool"] = poolJson(p.vector2Pool, [](ojson& r, const UVector2& v) {
        r["ValueX"] = floatJson(v.ValueX);
        r["ValueY"] = floatJson(v.ValueY);
    });
    doc["vector3Pool"] = poolJson(p.vector3Pool, [](ojson& r, const UVector3& v) {
        r["ValueX"] = floatJson(v.ValueX);
        r["ValueY"] = floatJson(v.ValueY);
        r["ValueZ"] = floatJson(v.ValueZ);
    });
    doc["IsLoaded"] = isLoaded;
    // dump throws on a string that is not valid UTF-8, so such a value stops the save here.
    return doc.dump();
}

// Builds a new set of pools, so a throw never leaves the caller with half of them. "IsLoaded" is
// written by serializePools but not read back.
StorePools parsePools(const std::string& payload) {
    const ojson doc = ojson::parse(trimByteOrderMarks(payload));
    if (!doc.is_object()) throw std::runtime_error("the store is not a JSON object");
    StorePools p;
    readPool(doc, "strPool", p.strPool, [](const ojson& r, UString& v) {
        auto it = r.find("Value");
        if (it == r.end() || it->is_null()) return;
        if (!it->is_string()) throw std::runtime_error("a string value is not text");
        v.Value = it->get<std::string>();
    });
    readPool(doc, "floatPool", p.floatPool, [](const ojson& r, UFloat& v) { v.Value = readFloat(r, "Value"); });
    readPool(doc, "intPool", p.intPool, [](const ojson& r, UInteger& v) {
        auto it = r.find("Value");
        if (it == r.end()) return;
        // A number written as 5.0 is parsed as floating point and refused, and so is null; an
        // absent member keeps 0.
        if (!it->is_number_integer()) throw std::runtime_error("an int value is not a whole number");
        // Converting a large unsigned value directly would wrap: 18446744073709551615 would become
        // -1 and pass the range test below. Clamping it to INT64_MAX makes that test refuse it.
        const int64_t n = it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                              ? INT64_MAX
                              : it->get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            throw std::runtime_error("an int value is out of range");
        v.Value = static_cast<int32_t>(n);
    });
    readPool(doc, "boolPool", p.boolPool, [](const ojson& r, UBoolean& v) {
        auto it = r.find("Value");
        if (it == r.end()) return;
        if (!it->is_boolean()) throw std::runtime_error("a bool value is not true or false");
        v.Value = it->get<bool>();
    });
    readPool(doc, "vector2Pool", p.vector2Pool, [](const ojson& r, UVector2& v) {
        v.ValueX = readFloat(r, "ValueX");
        v.ValueY = readFloat(r, "ValueY");
    });
    readPool(doc, "vector3Pool", p.vector3Pool, [](const ojson& r, UVector3& v) {
        v.ValueX = readFloat(r, "ValueX");
        v.ValueY = readFloat(r, "ValueY");
        v.ValueZ = readFloat(r, "ValueZ");
    });
    return p;
}

// The tag fills bytes 0 to 7, the checksum 8 to 11, the length 12 to 15, and the payload starts at
// 16. A payload of "{}" therefore gives 18 bytes.
std::string buildImage(const std::string& payload) {
    std::string out = "SAVEDATA";
    putLE(out, static_cast<uint32_t>(CRC32::GetCrc32(payload)));
    putLE(out, static_cast<uint32_t>(payload.size()));
    out += payload;
    return out;
}

// Fewer than 16 bytes return the default result, Short with an empty payload. The payload is
// filled in even when the magic or checksum is wrong, so callers must look at check before using
// it.
ImageRead readImage(const std::string& bytes) {
    ImageRead r;
    if (bytes.size() < kHeaderSize) return r;
    const int32_t length = static_cast<int32_t>(getLE(bytes, 12));
    // This comes before the magic test, so a foreign file whose length field has its top bit set
    // throws instead of giving BadMagic.
    if (length < 0) throw std::runtime_error("negative payload length " + std::to_string(length));
    // A length beyond the end is cut to the bytes present: 20 bytes claiming 100 give a payload of
    // 4, which the checksum then judges. Bytes after the stated length are ignored.
    const size_t n = std::min(static_cast<size_t>(length), bytes.size() - kHeaderSize);
    r.payload = bytes.substr(kHeaderSize, n);
    if (bytes.compare(0, 4, "SAVE") != 0 || bytes.compare(4, 4, "DATA") != 0) {
        r.check = ImageCheck::BadMagic;
        return r;
    }
    const int32_t stored = static_cast<int32_t>(getLE(bytes, 8));
    r.check = CRC32::GetCrc32(r.payload) == stored ? ImageCheck::Ok : ImageCheck::BadChecksum;
    return r;
}

std::optional<StorePools> loadImage(const std::string& bytes) {
    ImageRead r = readImage(bytes);
    if (r.check != ImageCheck::Ok) return std::nullopt;
    return parsePools(r.payload);
}

}  // namespace com::ombrik::corvanes
