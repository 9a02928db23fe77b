/*
 * Puts the morning components into the engine's registry, each under a string key, when
 * registerMorning() is called.
 */
#include "engine/fields.hpp"
#include "hours/morning/hae.hpp"
#include "hours/morning/hour_5.hpp"
#include "hours/morning/hour_6.hpp"
#include "hours/morning/hour_10.hpp"
#include "hours/morning/hour_11.hpp"
#include "hours/morning/hour_7.hpp"
#include "hours/morning/hour_8.hpp"
#include "hours/morning/hour_9.hpp"
#include "hours/morning/kusa.hpp"
#include "hours/morning/kusa_naga.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"
#include "hours/register.hpp"

namespace hours {

void registerMorning() {
    auto& r = engine::ComponentRegistry::instance();
    // The key is the class name as text, so renaming a class does not rename its key. farmWalker
    // and mowingHour have no entry: they are abstract and could not be created.
    r.add<usiScript>("usiScript");
    r.add<usiGroupScript>("usiGroupScript");
    r.add<niwatoriScript>("niwatoriScript");
    r.add<niwatoriGroupScript>("niwatoriGroupScript");
    r.add<haeScript>("haeScript");
    r.add<kusaScript>("kusaScript");
    r.add<kusa_nagaScript>("kusa_nagaScript");
    r.add<car_cutScript>("car_cutScript");
    r.add<_5>("_5");
    r.add<_6>("_6");
    r.add<_7>("_7");
    r.add<_8>("_8");
    r.add<_9>("_9");
    r.add<_10>("_10");
    r.add<_11>("_11");
    registerDreamCart();
}

}  // namespace hours
