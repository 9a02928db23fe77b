#pragma once
// CRC-32 of zlib and ZIP, over bytes and streams, and a pass-through stream that keeps one.
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace com::ombrik::corvanes {

class CRC32 {
public:
    static constexpr size_t BUFFER_SIZE = 8192;

    static int32_t GetCrc32(std::string_view bytes);
    // Reads the stream to its end in blocks; the result and the count are kept.
    int32_t GetCrc32(std::istream& input);
    int32_t GetCrc32AndCopy(std::istream& input, std::ostream& output);
    void SlurpBlock(const char* block, size_t count);
    int64_t TotalBytesRead() const { return total_; }
    int32_t Crc32Result() const { return static_cast<int32_t>(~running_); }

private:
    uint32_t running_ = 0xFFFFFFFFu;
    int64_t total_ = 0;
};

// Passes bytes read from, or written to, the inner stream buffer and keeps their CRC.
class CrcCalculatorStream : public std::streambuf {
public:
    explicit CrcCalculatorStream(std::streambuf& inner) : inner_(inner) {}
    int32_t Crc() const { return crc_.Crc32Result(); }
    int64_t TotalBytesSlurped() const { return crc_.TotalBytesRead(); }

protected:
    int_type underflow() override;
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override { return inner_.pubsync(); }

private:
    std::streambuf& inner_;
    CRC32 crc_;
    char current_ = 0;
};

}  // namespace com::ombrik::corvanes
