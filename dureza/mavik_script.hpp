#pragma once
// The kidney game's controller. For now it holds what the core uses: the
// flags and the life-bar marks (fractions of the bar, 0..1).
#include "core/animation/public_action.hpp"

namespace dureza {

class mavikScript : public core::publicAction {
public:
    bool isBlock = false;          // taps blocked
    bool isAlert = false;          // the alert panel is down
    bool isBoost = false;          // the festival runs
    bool isLifeBarEffect = false;  // the gray mark shakes
    std::vector<core::Obj> menuInfomationTexts;  // the menu captions (Korean swaps them)
    float lifeBarBlack = 0, lifeBarGray = 0, lifeBarWeakerLine = 0;

    static void fields(engine::Fields& f);
    void lifeBarBlackSet(float fraction) { lifeBarBlack = fraction; }
    void lifeBarGraySet(float fraction) { lifeBarGray = fraction; }
    void lifeBarWeakerLineSet(float fraction) { lifeBarWeakerLine = fraction; }
};

void registerComponents();

}  // namespace dureza
