#pragma once
// Hour 18: cooking and reading. The man lights the stove, fills the pot,
// fetches vegetables from the garden, washes and cuts them and a cabbage into
// the pot, then reads at the table and stirs the pot in turn for the rest of
// the hour while the dog dozes off beside him. The robot only reads.
#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _18 : public core::timeZoneScript {
public:
    Obj hisyaku, houtyou, book, kamado_open, reizouko_open, kyabetu_body;
    Obj manaita_put, manaita_use, manaita_kyabetu, manaita_potato_carrot;
    Obj kago, kago_poteto_carrot, yuge, door_myhouse_open, dogdish, dogfood_food;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine cooking() { return _cooking(false); }
    Routine cooking_weaker() { return _cooking(true); }
    Routine hisyaku_wash();
    Routine nabeMix();
    Routine bookReadAndNabe() { return _bookRead(Reading::normal); }
    Routine bookReadAndNabe_weaker() { return _bookRead(Reading::weaker); }
    Routine bookRead_2030() { return _bookRead(Reading::robot); }
    Routine dogDelayMove(float posX, float waitDuration);
    // The base's take with the drawing order left as it is.
    RoutineHandle fatherGetMiddle(Obj obj, float diffX, float diffY) { return getMiddle(obj, diffX, diffY, 1000); }

private:
    enum class Reading { normal, weaker, robot };
    Routine _ready(bool weaker);
    Routine _cooking(bool weaker);
    Routine _bookRead(Reading form);
    // Nine strokes of the knife, 0.6 s apart, never the same sound twice running.
    Routine cuts(const char* clip);  // a literal: g++ 12 frees a by-value string parameter made from one twice
    int houtyouNum = 0;  // the last cut's sound
    // At the table, one page after another; the dog lies down at 100, 150 and 200 s.
    Routine pages(Reading form, bool endless);
    Routine boardIntoPot(const char* form, int step, Obj cut);
    Routine backReach();  // "back_get_middle", 0.55 s
    Routine frontReach();  // "get_one_middle", 0.55 s
    void mark(const char* form, int step);
    void placeDish(bool withFood);
};

}  // namespace hours
