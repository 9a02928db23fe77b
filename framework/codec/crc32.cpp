/*
 * Computes CRC-32 through zlib, either in one call over bytes or block by block, with SlurpBlock
 * as the shared step. CrcCalculatorStream feeds the same step with bytes as they pass through.
 * State is not reset between streams, so a second one on the same CRC32 continues the first.
 */
#include "framework/codec/crc32.hpp"

#include <zlib.h>

namespace com::ombrik::corvanes {

int32_t CRC32::GetCrc32(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

void CRC32::SlurpBlock(const char* block, size_t count) {
    // zlib works on the complemented value.
    const uLong crc = crc32(static_cast<uLong>(~running_), reinterpret_cast<const Bytef*>(block), static_cast<uInt>(count));
    running_ = ~static_cast<uint32_t>(crc);
    total_ += static_cast<int64_t>(count);
}

int32_t CRC32::GetCrc32(std::istream& input) {
    // The last short block makes read fail with gcount above zero, so both are tested. 10000 bytes
    // arrive as 8192, then 1808.
    char buffer[BUFFER_SIZE];
    while (input.read(buffer, BUFFER_SIZE) || input.gcount() > 0) SlurpBlock(buffer, static_cast<size_t>(input.gcount()));
    return Crc32Result();
}

int32_t CRC32::GetCrc32AndCopy(std::istream& input, std::ostream& output) {
    char buffer[BUFFER_SIZE];
    while (input.read(buffer, BUFFER_SIZE) || input.gcount() > 0) {
        SlurpBlock(buffer, static_cast<size_t>(input.gcount()));
        output.write(buffer, input.gcount());
    }
    return Crc32Result();
}

// Fetches and counts one byte, then exposes it as a one-byte get area, so peeking does not count
// it twice.
CrcCalculatorStream::int_type CrcCalculatorStream::underflow() {
    const int_type c = inner_.sbumpc();
    if (traits_type::eq_int_type(c, traits_type::eof())) return c;
    current_ = traits_type::to_char_type(c);
    crc_.SlurpBlock(&current_, 1);
    setg(&current_, &current_, &current_ + 1);
    return c;
}

CrcCalculatorStream::int_type CrcCalculatorStream::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    if (traits_type::eq_int_type(inner_.sputc(c), traits_type::eof())) return traits_type::eof();
    crc_.SlurpBlock(&c, 1);
    return ch;
}

std::streamsize CrcCalculatorStream::xsputn(const char* s, std::streamsize n) {
    const std::streamsize written = inner_.sputn(s, n);
    // Only accepted bytes count: if 6 of 10 are written, the CRC covers 6.
    if (written > 0) crc_.SlurpBlock(s, static_cast<size_t>(written));
    return written;
}

}  // namespace com::ombrik::corvanes
