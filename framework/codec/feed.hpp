#pragma once
// The publisher's feed: its record, the framing test of a downloaded body and the
// readers. Plain functions without the engine (the fuzz targets build them alone).
#include <optional>
#include <string>
#include <vector>

namespace com::ombrik::corvanes {

struct AdItem {
    std::string Link;
    std::string Image;
};

struct WebAdInfo {
    std::vector<AdItem> Items;
    std::string Layout = "layout_normal";
    std::string cfg_show_rate = "0";
    std::string inst_interval = "180";
};

// The body with trailing "\r", "\n", " ", ";" and "," trimmed, when it then starts with "{"
// and ends with "}"; nullopt otherwise ("not a valid json").
std::optional<std::string> frameJsonBody(const std::string& body);

// The feed record from JSON text (byte-order marks trimmed). A missing member keeps its
// default, a number read as text gives its digits; anything else unreadable throws.
WebAdInfo readWebAdInfo(const std::string& json);

// "{"... : the JSON record; anything else: a default record.
WebAdInfo parseFeedJson(const std::string& msg);
// Links and pictures from <a href="..."><img src="..."></a> entries; pictures get base in front.
WebAdInfo parseFeedHtml(const std::string& msg, const std::string& base);

}  // namespace com::ombrik::corvanes
