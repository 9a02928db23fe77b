#pragma once
// The noon house with the tedder parked in the yard (its rake a child ahead of
// it), the hay field and clump templates, the horse's post and hour 14. Clump
// flights last 0.5 to 0.8 s by state, so the pool's size follows the draws.
#include <nlohmann/json.hpp>
#include <string>

#include "tests/hours/noon_fixture.hpp"

namespace hours::testing {

inline core::HarnessOptions hour14Options() {
    core::HarnessOptions o = noonOptions();
    auto& man = o.animations["father"];
    for (const char* s : {"uma_setting", "get_one_middle"}) man[s] = 1;
    auto& dog = o.animations["dog"];
    for (const char* s : {"run", "bed_wake"}) dog[s] = 0.5;
    o.sprites = {"tedder 1", "tedder 2"};
    o.animations["kusa_fry"] = {{"0", 0.5}, {"1", 0.6}, {"2", 0.7}, {"3", 0.8}};
    return o;
}

// The tedder's player: its walks bob between "tedder 1" (up) and "tedder 2", as the shipped one's
// odd and even frames; loaded into the harness's library before the scene.
inline std::string tedderController() {
    nlohmann::json states = nlohmann::json::object();
    auto one = [&](const char* s, double length, bool loop) {
        states[s] = {{"frames", nlohmann::json::array({nlohmann::json::array({"tedder 1", length})})}, {"loop", loop}};
    };
    for (const char* s : {"Default", "idle", "idle_close", "idle_empty", "idle_father", "idle_father_close",
                          "idle_robot", "idle_close_robot"})
        one(s, 1, true);
    for (const char* s : {"risein", "risein_robot", "getoff", "getoff_robot", "open", "open_robot"}) one(s, 0.8, false);
    for (const char* s : {"turn_1", "turn_2"}) one(s, 1.5, false);
    for (const char* s : {"walk", "walk_close", "walk_robot", "walk_close_robot"})
        states[s] = {{"frames", nlohmann::json::array({nlohmann::json::array({"tedder 1", 0.3}),
                                                        nlohmann::json::array({"tedder 2", 0.3})})},
                     {"loop", true}};
    return nlohmann::json{{"controllers", {{"tedder", {{"states", states}}}}}}.dump();
}

// rakeAhead: turnPosition's local x on the tedder; clumpStates: the clump's controller.
inline std::string hour14Farm(bool weak = false, bool robot = false, float rakeAhead = 15,
                              const std::string& clumpController = "kusa_fry") {
    nlohmann::json farm = nlohmann::json::parse(noonFarm(655, weak, robot));
    auto sprite = [](const std::string& id, float x, float y, int order) {
        return nlohmann::json{{"id", id}, {"name", id}, {"transform", {{"position", {x, y}}}},
                              {"components", {{{"type", "spriteRenderer"},
                                               {"fields", {{"spriteName", "harness_pixel"}, {"sortingOrder", order}}}}}}};
    };
    nlohmann::json tedder = sprite("tedder", 309, -34, -30);
    tedder["tag"] = "Back_World";
    tedder["components"].push_back({{"type", "spriteAnimator"}, {"fields", {{"controller", "tedder"},
                                                                              {"startState", "idle_empty"}}}});
    nlohmann::json rake{{"id", "rake"}, {"name", "rake"}, {"transform", {{"position", {rakeAhead, 4}}}}};
    tedder["children"] = nlohmann::json::array({rake});
    nlohmann::json clump = sprite("clump", 0, 1000, 14);
    clump["components"].push_back({{"type", "spriteAnimator"}, {"fields", {{"controller", clumpController}}}});
    farm["templates"] = {sprite("hayField", 0, -34, 12), clump};
    farm["objects"].push_back(tedder);
    farm["objects"].push_back(sprite("bouSet", 1090, -34, -31));
    farm["objects"].push_back(
        {{"id", "_14"},
         {"name", "_14"},
         {"active", false},
         {"components",
          {{{"type", "_14"},
            {"fields",
             {{"car", "tedder"}, {"carAni", "tedder"}, {"bouSet", "bouSet"}, {"hosikusaPrefab", "hayField"},
              {"kusa_fryPrefab", "clump"}, {"turnPosition", "rake"}}}}}}});
    return farm.dump();
}

}  // namespace hours::testing
