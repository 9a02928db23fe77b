#pragma once

namespace hours {
// Makes the hour scenes' component types known to scene data: the morning with
// the farm's animals and props, the noon with the parcel delivery, the evening.
void registerMorning();
void registerNoon();
void registerEvening();
void registerComponents();
// Hands the story the cart dream's drive (called by registerMorning).
void registerDreamCart();
}  // namespace hours
