#pragma once
// Small text helpers shared by the store and the feed.
#include <string>

namespace com::ombrik::corvanes {

// Every U+FEFF at both ends removed.
std::string trimByteOrderMarks(const std::string& text);

}  // namespace com::ombrik::corvanes
