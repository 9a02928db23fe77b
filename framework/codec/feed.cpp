/*
 * Turns ad feed replies, as JSON or HTML, into WebAdInfo. The JSON path goes from parseFeedJson to
 * readWebAdInfo, which throws on wrongly typed fields; the HTML path skips incomplete entries.
 */
#include "framework/codec/feed.hpp"

#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>

#include "framework/codec/text.hpp"

namespace com::ombrik::corvanes {

using ojson = nlohmann::ordered_json;

// Cuts trailing separators, so {"a":1}; followed by a line break becomes {"a":1}. Only the first
// and last characters are checked, not the JSON between them.
std::optional<std::string> frameJsonBody(const std::string& body) {
    size_t end = body.size();
    while (end > 0) {
        const char c = body[end - 1];
        if (c != '\r' && c != '\n' && c != ' ' && c != ';' && c != ',') break;
        --end;
    }
    std::string text = body.substr(0, end);
    if (text.empty() || text.front() != '{' || text.back() != '}') return std::nullopt;
    return text;
}

namespace {

// Accepts numbers as text, so 3 and "3" both give "3". A missing or null field leaves out
// unchanged.
void readText(const ojson& o, const char* name, std::string& out) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;
    if (it->is_string()) out = it->get<std::string>();
    else if (it->is_number()) out = it->dump();
    else throw std::runtime_error(std::string("\"") + name + "\": expected text, got " + it->type_name());
}

}  // namespace

WebAdInfo readWebAdInfo(const std::string& json) {
    const ojson doc = ojson::parse(trimByteOrderMarks(json));
    if (!doc.is_object()) throw std::runtime_error("the feed is not a JSON object");
    WebAdInfo info;
    if (auto it = doc.find("Items"); it != doc.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("\"Items\": expected a list");
        for (const auto& item : *it) {
            if (item.is_null()) {
                // A null entry becomes a blank item, keeping later items at their positions.
                info.Items.push_back({});
                continue;
            }
            if (!item.is_object()) throw std::runtime_error("\"Items\": an entry is not an object");
            AdItem a;
            readText(item, "Link", a.Link);
            readText(item, "Image", a.Image);
            info.Items.push_back(std::move(a));
        }
    }
    readText(doc, "Layout", info.Layout);
    readText(doc, "cfg_show_rate", info.cfg_show_rate);
    readText(doc, "inst_interval", info.inst_interval);
    return info;
}

WebAdInfo parseFeedJson(const std::string& msg) {
    // Text that does not start with a brace gives an empty result instead of a parse error.
    if (msg.empty() || msg.front() != '{') return {};
    return readWebAdInfo(msg);
}

WebAdInfo parseFeedHtml(const std::string& msg, const std::string& base) {
    std::string text;
    for (char c : msg)
        if (c != '\r' && c != '\n') text += c;
    static const std::regex entry(R"re(<a (.*?)>(.*?)</a>)re");
    static const std::regex link(R"re(href="(.*?)")re");
    static const std::regex picture(R"re(src="(.*?)">)re");
    WebAdInfo info;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        const std::string linkPart = (*it)[1].str();
        const std::string picturePart = (*it)[2].str();
        std::smatch l, p;
        const std::string href = std::regex_search(linkPart, l, link) ? l[1].str() : "";
        const std::string src = std::regex_search(picturePart, p, picture) ? p[1].str() : "";
        // An entry needs both a link and a picture.
        if (href.empty() || src.empty()) continue;
        // The base is prefixed as it is, with no separator: "b/" and "p.png" give "b/p.png".
        info.Items.push_back({href, base + src});
    }
    return info;
}

}  // namespace com::ombrik::corvanes
