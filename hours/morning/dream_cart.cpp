// The cart dream drives with the one horse-cart drive, as hour 14 does but with
// no turn sounds: the story reaches it through the maker handed over here.
#include "hours/morning/cart_drive.hpp"
#include "hours/register.hpp"
#include "story/cart_link.hpp"

namespace hours {

namespace {
class DreamCartDrive final : public story::DreamCart {
public:
    DreamCartDrive(core::timeZoneScript& scene, Obj car, engine::Ref<engine::SpriteAnimator> ani)
        : cart_{scene, std::move(car), std::move(ani), CartSettings::dream3()} {}
    RoutineHandle moveCar(float posX, int muki, const std::string& add) override {
        return cart_.moveCar(posX, muki, add);
    }
    RoutineHandle carCross(const std::string& name) override { return cart_.carCross(name); }
    void carPosition(float posX, bool room) override { cart_.carPosition(posX, room); }
    RoutineHandle turnSecond(int facing, float x) override { return cart_.turnSecond(facing, x); }
    void park(float x) override { cart_.park(x); }

private:
    Cart cart_;
};
}  // namespace

void registerDreamCart() {
    story::setDreamCartMaker([](core::timeZoneScript& scene, Obj car, engine::Ref<engine::SpriteAnimator> ani) {
        return std::make_unique<DreamCartDrive>(scene, std::move(car), std::move(ani));
    });
}

}  // namespace hours
