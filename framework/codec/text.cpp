/*
 * Strips UTF-8 byte-order marks, three bytes each, from both ends of a text; marks further inside
 * stay where they are.
 */
#include "framework/codec/text.hpp"

namespace com::ombrik::corvanes {

std::string trimByteOrderMarks(const std::string& text) {
    static const std::string bom = "\xEF\xBB\xBF";
    size_t begin = 0, end = text.size();
    while (end - begin >= 3 && text.compare(begin, 3, bom) == 0) begin += 3;
    while (end - begin >= 3 && text.compare(end - 3, 3, bom) == 0) end -= 3;
    return text.substr(begin, end - begin);
}

}  // namespace com::ombrik::corvanes
