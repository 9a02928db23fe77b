#pragma once
// The names of every sound-effect clip, so scenes name sounds by field rather
// than by text. A single field holds its own name; an array field holds its
// stem's numbered clips. Each name is a clip "se/NAME" of the audio manifest.
#include <functional>
#include <string>
#include <vector>

#include "engine/fields.hpp"

namespace engine {
class AudioSystem;
}

namespace core {

#define SE_SINGLE_FIELDS(X) \
    X(bowl_get) \
    X(car_carry) \
    X(car_close) \
    X(car_cut) \
    X(car_getoff) \
    X(car_kusa) \
    X(car_lever) \
    X(car_risein) \
    X(car_run) \
    X(car_turn) \
    X(cheese_get) \
    X(cheesebottle_in) \
    X(coffee_in) \
    X(coffeebottle_close) \
    X(coffeebottle_open) \
    X(coffeekona_in) \
    X(coffeemame_in) \
    X(cop_get) \
    X(cop_water_in) \
    X(danboll_get) \
    X(danboll_put) \
    X(dish_get) \
    X(dish_wash) \
    X(door_close) \
    X(door_open) \
    X(door_room) \
    X(drip_idle) \
    X(drip_start) \
    X(drip_stop) \
    X(fork_get) \
    X(fork_put) \
    X(hisyaku_get) \
    X(hisyaku_in) \
    X(hisyaku_wash) \
    X(houtyou_get) \
    X(houtyou_put) \
    X(hun_get) \
    X(hun_get_car) \
    X(hun_put) \
    X(huta_close) \
    X(isu_hiku) \
    X(kago_get) \
    X(kamado_open) \
    X(kan_food) \
    X(kan_open) \
    X(kettle_in) \
    X(knife_get) \
    X(knife_put) \
    X(lantern_on) \
    X(match) \
    X(milk_scoop) \
    X(milk_shed) \
    X(milkmachine_joint) \
    X(mill_end) \
    X(mill_run) \
    X(nabe_in) \
    X(nuno_open) \
    X(nuno_wash) \
    X(pan_cheese) \
    X(pasta_eat) \
    X(pasta_get) \
    X(pasta_in) \
    X(put_wet) \
    X(radio_on) \
    X(reizouko_close) \
    X(reizouko_open) \
    X(scop_get) \
    X(scop_put) \
    X(soup_eat) \
    X(soup_put) \
    X(table_put_lite) \
    X(tank_get) \
    X(tank_put) \
    X(umeru) \
    X(water_get) \
    X(water_in) \
    X(wine_close) \
    X(wine_in) \
    X(wine_open) \
    X(yasai_wash) \
    X(machine_huta_open) \
    X(machine_huta_close)

// stem, number of clips, the name of the last clip when it is not numbered ("" when it is)
#define SE_ARRAY_FIELDS(X) \
    X(asi_dog_kusa, 8, "") \
    X(asi_dog_room, 9, "asi_dog_room_up") \
    X(asi_father_kusa, 8, "") \
    X(asi_father_room, 8, "") \
    X(asi_father_tuti, 8, "") \
    X(book, 2, "") \
    X(cheese_wash, 5, "") \
    X(danboll_asaru, 5, "") \
    X(dustbox, 3, "") \
    X(hera_mix, 7, "") \
    X(hook, 2, "") \
    X(hosikusa, 2, "") \
    X(houtyou_cut_cabbage, 5, "") \
    X(houtyou_cut_potato, 5, "") \
    X(hun_scatter, 2, "") \
    X(huton, 2, "") \
    X(kago_in, 3, "") \
    X(kumade, 3, "") \
    X(maki_get, 4, "maki_get_all") \
    X(maki_put, 3, "") \
    X(milk_in, 3, "") \
    X(milkmachine_push, 3, "") \
    X(nabe_gutu, 2, "") \
    X(nabe_mix, 3, "") \
    X(ono_one, 3, "") \
    X(ono_two, 2, "") \
    X(put_heavy, 2, "") \
    X(scop_dig_heavy, 2, "") \
    X(scop_dig_lite, 3, "") \
    X(switch, 1, "") \
    X(table_knock, 5, "") \
    X(table_put_heavy, 2, "") \
    X(uma_asi, 7, "") \
    X(uma_setting, 2, "") \
    X(work, 6, "")

class seNameScript : public engine::Component {
public:
#define SE_DECLARE_SINGLE(name) std::string name = #name;
#define SE_DECLARE_ARRAY(stem, count, last) std::vector<std::string> stem##_Array = clipNames(#stem, count, last);
    SE_SINGLE_FIELDS(SE_DECLARE_SINGLE)
    SE_ARRAY_FIELDS(SE_DECLARE_ARRAY)
#undef SE_DECLARE_SINGLE
#undef SE_DECLARE_ARRAY
    std::vector<std::string> seArray;  // the editor's clip list; the game never reads it

    // Fixed at construction: nothing comes from scene data.
    static void fields(engine::Fields&) {}

    // "stem_0" .. "stem_(count-1)", the last one replaced by last when given.
    static std::vector<std::string> clipNames(const std::string& stem, int count, const std::string& last = "");

    struct Entry {
        std::string field;  // "door_open", "table_knock_Array[3]"
        std::string clip;   // "door_open", "table_knock_3"
    };
    std::vector<Entry> entries() const;
    // Every entry whose clip "se/NAME" is not listed, each logged as an error naming its field.
    std::vector<Entry> missingClips(const std::function<bool(const std::string& path)>& listed) const;
    std::vector<Entry> missingClips(engine::AudioSystem& audio) const;

    // A table naming clips the manifest lacks would play silence without a word: stop the game instead.
    void awake() override;
};

void registerSoundAndScreenComponents();

}  // namespace core
