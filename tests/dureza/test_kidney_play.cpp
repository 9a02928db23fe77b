// The kidney as shipped, played through the pointer: taps on the blocks' colliders
// in the farm scene burst a group, lower the dog's toxin, throw particles and pay EXP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/main_script.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/levels.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/shipped_farm.hpp"

namespace dureza {
namespace {

// Plays the shipped farm from outside: a test seeds a save, loads the scene, lets it run, and then
// presses with the pointer or just reads what appeared. A press travels from the input through a
// frame to a collider or button, on to the controller and its grid, and comes back as toxin, EXP,
// text or saved values. Each test builds a farm of its own, so no state passes between them. A
// press needs a frame after the pointer goes down and another after it goes up.
TEST(KidneyPlay, TapsOnTheShippedKidneyBurstAGroupCleanToxinAndPay) {
    engine::ScopedRandom random{std::make_unique<engine::SeededRandom>(3)};
    // A returning player: no first-play notice over the kidney.
    core::ShippedFarm farm("kidney-play", engine::DateTime::make(2027, 1, 3, 10, 30, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    engine::World& world = farm.world;
    engine::Platform& platform = *farm.platform;
    farm.frames(120);

    auto* mavik = world.findWithTag("Mavik")->getComponent<mavikScript>();
    auto* core = world.findWithTag("Main")->getComponent<core::mainScript>();
    ASSERT_TRUE(mavik && core);
    // Alerts and blocks make the controller ignore taps, so a failure here means the start state
    // is wrong and not the tapping.
    ASSERT_FALSE(mavik->isAlert || mavik->isBlocked() || mavik->callMenuSwitch);
    // Only the two bottom-left blocks share a colour.
    GridModel& grid = mavik->grid();
    // Colours 2 and 3 form a checkerboard, because a step to a neighbour flips the parity of r +
    // c. The pair painted next is therefore the one group of touching blocks.
    for (int r = 0; r < gridRows; ++r)
        for (int c = 0; c < gridColumns; ++c) grid.setBlock({r, c}, 2 + (r + c) % 2, 0);
    grid.setBlock({3, 0}, 0, 0);
    grid.setBlock({3, 1}, 0, 0);
    const GridBlock& left = grid.block(18);
    // Rounds up, since a partly used last tap still has to be made: life 100 with power 35 gives
    // 2.86, hence three taps. The reference was taken after painting and reads the current block
    // 18.
    const int taps = static_cast<int>(std::ceil(left.maxLife / mavik->power()));
    ASSERT_GT(taps, 0);

    ASSERT_GT(core->blockPower, 0);
    core->toxinValue = core->maxLife * 0.6f;
    const float before = core->toxinValue;
    const engine::Vec3 p = mavik->block(18)->gameObject().position();
    // The position is the cell's lower left corner, so half of the 9-unit side leads to its
    // middle.
    const engine::Vec2 centre{p.x + 4.5f, p.y + 4.5f};
    for (int i = 0; i < taps; ++i) {
        platform.input->pointerDownWorld(0, centre);
        world.frame(1.0 / 60.0);
        platform.input->pointerUpWorld(0, centre);
        world.frame(1.0 / 60.0);
    }
    // Depending on the frame, the burst is still playing or has ended with the block not yet
    // running again, so both states count.
    EXPECT_TRUE(grid.block(18).isExplotion || !grid.block(18).isRun) << farm.log.text();
    EXPECT_TRUE(grid.block(19).isExplotion || !grid.block(19).isRun);
    // One burst block cleans one blockPower, so a drop of more than 1.5 takes both. Asking for
    // less than the full 2 leaves slack for other changes of the toxin during these frames.
    EXPECT_LT(core->toxinValue, before - 1.5f * core->blockPower);
    EXPECT_GE(std::count(mavik->toxinChecks.begin(), mavik->toxinChecks.end(), true), 6);

    farm.frames(4 * 60);
    EXPECT_GT(mavik->exp, 0);
    ASSERT_TRUE(mavik->expText);
    EXPECT_EQ(mavik->expText->text, mavik->expShorten(mavik->exp));
    // The refill reuses the ids, so 18 and 19 must be running and at rest again, wherever they
    // landed.
    for (int id : {18, 19}) EXPECT_TRUE(grid.block(id).isRun && !grid.block(id).isFall) << id;
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

// A toxin particle lying over a block lets the press through to the block.
TEST(KidneyPlay, APressOnAToxinParticleReachesTheBlockBeneath) {
    core::ShippedFarm farm("kidney-through", engine::DateTime::make(2027, 1, 3, 10, 30, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.frames(120);
    auto* mavik = farm.world.findWithTag("Mavik")->getComponent<mavikScript>();
    ASSERT_TRUE(mavik && !mavik->toxinObjects.empty());
    const engine::Vec3 p = mavik->block(18)->gameObject().position();
    const engine::Vec2 centre{p.x + 4.5f, p.y + 4.5f};
    engine::GameObject* particle = mavik->toxinObjects.front().get();
    ASSERT_TRUE(particle);
    particle->setActive(true);
    // With its body switched off, physics cannot carry the particle away before the press arrives.
    if (auto* body = particle->getComponent<engine::Rigidbody2D>()) body->simulated = false;  // it stays put
    particle->setPosition({centre.x, centre.y, p.z - 1});
    // Copied as a number before the press, because the grid's block changes in place.
    const float before = mavik->grid().block(18).life;

    farm.platform->input->pointerDownWorld(0, centre);
    farm.frames(1);
    farm.platform->input->pointerUpWorld(0, centre);
    farm.frames(1);
    EXPECT_LT(mavik->grid().block(18).life, before);
}

// The counter is drawn in the player's language from the first frame, before any EXP come in.
TEST(KidneyPlay, TheExpCounterSpeaksThePlayersLanguageFromTheStart) {
    core::ShippedFarm farm(
        "kidney-exp-ja", engine::DateTime::make(2027, 1, 3, 10, 30, 0),
        [](engine::SaveStore& store) { store.setLong("EXP", 123456789); }, "ja");
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // A single frame and no taps: the text has to come from the set-up, not from a payout that
    // redraws it.
    farm.frames(1);
    auto* mavik = farm.world.findWithTag("Mavik")->getComponent<mavikScript>();
    ASSERT_TRUE(mavik && mavik->expText);
    // Calls the free function with its flag given outright, so the expected text does not depend
    // on the language the controller picked.
    EXPECT_EQ(mavik->expText->text, expShorten(123456789, true));
}

// Korean players get the Korean shop title in place of the default one, and the list stays whole.
TEST(KidneyPlay, KoreanSwapsInItsOwnShopTitle) {
    core::ShippedFarm farm(
        "kidney-ko", engine::DateTime::make(2027, 1, 3, 10, 30, 0),
        [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); }, "ko");
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.frames(2);
    auto* mavik = farm.world.findWithTag("Mavik")->getComponent<mavikScript>();
    auto* core = farm.world.findWithTag("Main")->getComponent<core::mainScript>();
    ASSERT_TRUE(mavik && core);
    ASSERT_EQ(core->languageNumber, 2);
    // The Korean title must take over the existing entry. Appending it would give a size of 2,
    // dropping the default a size of 0.
    ASSERT_EQ(mavik->menuInfomationTexts.size(), 1u);
    engine::GameObject* title = mavik->menuInfomationTexts[0].get();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->name, "menuTitleKorea");
    EXPECT_TRUE(title->activeSelf());
    EXPECT_FALSE(farm.world.find("menuTitle")) << "the default title is switched off";
    auto* text = title->getComponent<engine::UiText>();
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->text.empty());
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

// The screen pixel at the middle of a UI element of the shipped scene.
engine::Vec2 middleOf(engine::World& world, const char* name) {
    // Goes through the objects by hand and takes the first live one that has both the name and a
    // UiRect. A namesake without a rectangle is passed over.
    for (const auto& o : world.objects())
        if (!o->destroyed() && o->name == name)
            if (const auto* r = o->getComponent<engine::UiRect>()) {
                const engine::UiRect::Box b = r->screenBox();
                return {b.x + b.w / 2, b.y + b.h / 2};
            }
    // gtest's fatal assertions need a void function, so this records a failure and returns a zero
    // point. The calling test goes on but is already marked as failed.
    ADD_FAILURE() << "no UI element " << name;
    return {};
}

TEST(KidneyPlay, TheMenuButtonOpensTheShopAndTheBuyButtonBuysALevel) {
    core::ShippedFarm farm("kidney-shop", engine::DateTime::make(2027, 1, 3, 10, 30, 0), [](engine::SaveStore& store) {
        store.setInt("FIRST_INFOMATION_COUNT", 3);
        store.setInt("PARAMETER_LEVELS", 1);  // bought before: no first-buy notice
        store.setLong("EXP", 1000);
    });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.frames(120);
    auto* mavik = farm.world.findWithTag("Mavik")->getComponent<mavikScript>();
    ASSERT_TRUE(mavik);
    ASSERT_EQ(mavik->parameterLevels, 1);
    // The price is looked up by the level held now, 1, and must be read before buying, as the
    // purchase raises the level.
    const int64_t price = mavik->blockPlaceGet(1);
    ASSERT_GT(price, 0);
    ASSERT_LE(price, mavik->exp);
    const float power = mavik->power();

    // Works in screen pixels, as middleOf returns them, unlike the world coordinates used for the
    // blocks.
    auto press = [&](engine::Vec2 at) {
        farm.platform->input->pointerDown(0, at);
        farm.frames(1);
        farm.platform->input->pointerUp(0, at);
        farm.frames(1);
    };
    press(middleOf(farm.world, "menuButton"));
    EXPECT_TRUE(mavik->callMenuSwitch);
    farm.frames(40);  // the menu has slid in
    // The button's place is looked up only now, after the slide; taken earlier, it would be a
    // point the button has since left.
    press(middleOf(farm.world, "buyButton"));
    EXPECT_EQ(mavik->parameterLevels, 2);
    // Exact, because no block is tapped here and so no payout disturbs the balance.
    EXPECT_EQ(mavik->exp, 1000 - price);
    EXPECT_GT(mavik->power(), power);
    // The new level must also have reached the save store, not just the controller's memory.
    EXPECT_EQ(farm.store->getInt("PARAMETER_LEVELS", 0), 2);
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace dureza
