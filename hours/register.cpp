/*
 * Registers the component types of morning, noon and evening, in that order.
 */
#include "hours/register.hpp"

namespace hours {

void registerComponents() {
    registerMorning();
    registerNoon();
    registerEvening();
}

}  // namespace hours
