#pragma once
// Every word the game shows, per language: each table is indexed by the core's
// languageNumber (0 Japanese, 2 Korean, 3 English, 4 traditional Chinese; 1 is
// never chosen). The tables can come from a file of the data directory, so
// the scene only names the file.
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.hpp"

namespace core {

class textStorage : public engine::Component {
public:
    using Table = std::vector<std::string>;
    static constexpr size_t languageCount = 5;

    Table firstAlert;      // the first-play notice, pages split by "@"
    Table deadInfomation;  // the death notice; "$DAYS$" is the days lost
    Table notificationWeaker, notificationDying, notificationDead;
    Table bloodPower;      // the shop's menu caption
    Table firstBuyEnable;  // the first blood-power level can be bought
    Table adSelect;        // the ad-block question
    Table endroll, trueEndroll;  // lines split by "@"
    // A JSON file under the data directory ("text/texts.json") whose tables
    // replace the ones above at set-up; empty: the scene's own tables.
    std::string source;

    static void fields(engine::Fields& f);
    void awake() override { ready(); }
    // Takes the file's tables once. The core's own set-up runs before this
    // child's, so its readers call this first.
    void ready();

    // Reads source's tables; false (with one logged error) leaves every table as it was.
    bool load(const std::string& path);
    // The same from a file's text; `name` names it in the error.
    bool loadText(std::string_view text, const std::string& name);
    // The death notice with every "$DAYS$" replaced by days.
    Table deadInfomationFor(int days);

private:
    struct Named {
        const char* name;
        Table textStorage::*table;
    };
    static const std::vector<Named>& tables();
    void padTables();
    bool ready_ = false;
};

}  // namespace core
