// The kidney as the farm scene ships it: the scene data wires the controller to
// its 24 blocks, the tube, the particle paths, the art and the animation states
// its code asks for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/main_script.hpp"
#include "core/register.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/save_store.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/shipped_farm.hpp"

namespace dureza {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// Loads the shipped farm scene once and compares what it wired into the kidney controller with the
// names, counts and positions the code relies on. The loaded farm is shared by the whole suite,
// while the controller pointer is looked up afresh before each test. The tests read the scene and
// its sprite and animation libraries without running a frame or changing anything, so they can run
// in any order. Scene wiring is followed from the controller's references to the objects behind
// them, then to their parents, components and assets.
class KidneyData : public ::testing::Test {
protected:
    using Farm = core::ShippedFarm;
    // Static because the suite hooks have no fixture instance. It is null outside the suite's run
    // and owned by hand: SetUpTestSuite creates it, TearDownTestSuite deletes it.
    static inline Farm* farm = nullptr;

    static void SetUpTestSuite() { farm = new Farm("kidney-data"); }
    static void TearDownTestSuite() {
        delete farm;
        farm = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests below use mavik
        // without checking it again.
        ASSERT_TRUE(farm->loaded) << farm->log.text();
        GameObject* o = farm->world.findWithTag("Mavik");
        ASSERT_NE(o, nullptr);
        mavik = o->getComponent<mavikScript>();
        ASSERT_NE(mavik, nullptr);
    }
    const engine::SpriteLibrary& sprites() const { return farm->platform->sprites; }
    const engine::AnimationLibrary& animations() const { return farm->platform->animations; }
    // Counts pixels with an alpha above zero. A faint pixel weighs as much as a solid one, so this
    // measures the area of a mark and not its strength.
    static int opaquePixels(const engine::SpriteAsset& s) {
        int n = 0;
        for (const engine::Rgba& p : s.pixels.pixels) n += p.a > 0;
        return n;
    }

    mavikScript* mavik = nullptr;
};

TEST_F(KidneyData, TheSceneLoadsWithoutErrors) { EXPECT_FALSE(farm->log.contains("error:")) << farm->log.text(); }

TEST_F(KidneyData, TwentyFourBlocksStandInTheirCellsInIdOrder) {
    ASSERT_EQ(mavik->blocks.size(), 24u);
    ASSERT_TRUE(mavik->panel);
    EXPECT_EQ(mavik->panel->localPosition().x, 0);
    EXPECT_EQ(mavik->panel->localPosition().y, 64);
    // Collects addresses, so a block wired into two slots of the list shows up as a set smaller
    // than 24.
    std::set<const bloodBlockScript*> distinct;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const bloodBlockScript* b = mavik->blocks[i].get();
        ASSERT_NE(b, nullptr);
        distinct.insert(b);
        const GameObject& o = b->gameObject();
        EXPECT_EQ(o.parent(), mavik->panel.get());
        // Ids run row by row, six to a row. Block 20 gives r = 3 and c = 2, so it must stand at x
        // = 9 * 2 - 27 = -9 and y = -31 - 27 = -58.
        const int r = i / 6, c = i % 6;
        EXPECT_EQ(o.localPosition().x, 9 * c - 27);
        EXPECT_EQ(o.localPosition().y, -31 - 9 * r);
        // Its parts are its own, not a neighbour's.
        ASSERT_TRUE(b->spr && b->surface && b->anim);
        // Compares addresses: the renderer and the animator must sit on the block's own object,
        // whereas the surface overlay belongs to a direct child.
        EXPECT_EQ(&b->spr->gameObject(), &o);
        EXPECT_EQ(&b->anim->gameObject(), &o);
        EXPECT_FALSE(b->anim->enabled());
        EXPECT_EQ(b->surface->gameObject().parent(), &o);
        // Taps land anywhere on the 9 x 9 cell, whatever sprite it shows.
        const auto* box = o.getComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        // The block's position is the lower left corner of its cell. The probes lie half a unit
        // inside two opposite corners and in the middle, so a collider shrunk to a smaller sprite
        // would miss the corners.
        for (engine::Vec2 inside : {engine::Vec2{0.5f, 0.5f}, engine::Vec2{8.5f, 8.5f}, engine::Vec2{4.5f, 4.5f}})
            EXPECT_TRUE(box->containsPoint({o.position().x + inside.x, o.position().y + inside.y}));
        // Half a unit above the 9-unit cell the point belongs to the row above, and a box reaching
        // that far would claim its neighbour's taps.
        EXPECT_FALSE(box->containsPoint({o.position().x + 4.5f, o.position().y + 9.5f}));
    }
    EXPECT_EQ(distinct.size(), 24u);
}

TEST_F(KidneyData, EachJointBridgesTheEdgeTowardsItsNeighbour) {
    struct Case {
        int direction;
        float x, y;       // middle of the shared edge, block-local
        bool horizontal;  // lies along the edge
    };
    // The direction is also the index into joints: 0 up, 1 right, 2 down, 3 left. With the origin
    // in the lower left corner, the middle of the right edge is x = 9, y = 4.5.
    const Case cases[] = {{0, 4.5f, 9, true}, {1, 9, 4.5f, false}, {2, 4.5f, 0, true}, {3, 0, 4.5f, false}};
    for (const auto& ref : mavik->blocks) {
        ASSERT_TRUE(ref);
        const bloodBlockScript& b = *ref.get();
        for (const Case& k : cases) {
            SCOPED_TRACE("block " + std::to_string(b.id) + " joint " + std::to_string(k.direction));
            const engine::SpriteRenderer* j = b.joints[k.direction].get();
            ASSERT_NE(j, nullptr);
            const GameObject& o = j->gameObject();
            EXPECT_EQ(o.parent(), &b.gameObject());
            EXPECT_FLOAT_EQ(o.localPosition().x, k.x);
            EXPECT_FLOAT_EQ(o.localPosition().y, k.y);
            // A joint turned by half a circle still lies along the same edge, so the angle is
            // reduced modulo 180: both -90 and 270 become 90, and 180 becomes 0.
            const float turn = std::fmod(std::fabs(o.localRotation()), 180.0f);
            EXPECT_FLOAT_EQ(turn, k.horizontal ? 0.0f : 90.0f);
            EXPECT_EQ(o.localScale().x, 0) << "joints start hidden";
        }
    }
}

TEST_F(KidneyData, SpriteListsHaveTheirSizesAndEveryNameExists) {
    struct List {
        const char* name;
        const std::vector<std::string>* sprites;
        size_t size;
    };
    // The two surface lists hold stages times four variants: 9 * 4 = 36 for the cracks and 7 * 4 =
    // 28 for the stains. Changing a stage count means changing the size here and the stages in the
    // next test.
    const List lists[] = {{"blockSprites", &mavik->blockSprites, 4},
                          {"pushBlockSprites", &mavik->pushBlockSprites, 4},
                          {"jointSprites", &mavik->jointSprites, 4},
                          {"pushJointSprites", &mavik->pushJointSprites, 4},
                          {"hibiSurfaceSprites", &mavik->hibiSurfaceSprites, 36},
                          {"toxinSurfaceSprites", &mavik->toxinSurfaceSprites, 28},
                          {"bloodBallSprites", &mavik->bloodBallSprites, 24},
                          {"toxinSprites", &mavik->toxinSprites, 5},
                          {"adSurfaceSprites", &mavik->adSurfaceSprites, 12},
                          {"sleepBlockSprites", &mavik->sleepBlockSprites, 4}};
    for (const List& l : lists) {
        SCOPED_TRACE(l.name);
        // Not fatal, so a list of the wrong length still has its names looked up and one run
        // reports both kinds of mistake.
        EXPECT_EQ(l.sprites->size(), l.size);
        for (const std::string& s : *l.sprites) EXPECT_NE(sprites().find(s), nullptr) << s;
    }
    EXPECT_NE(sprites().find(mavik->adCountDownBatuSptire), nullptr) << mavik->adCountDownBatuSptire;
}

// Index stage x 4 + variant, stage 0 the heaviest: for every variant the marks
// shrink as the stage grows, so a block looks less hurt as its life comes back.
TEST_F(KidneyData, CracksAndStainsLightenStageByStage) {
    struct Overlay {
        const char* name;
        const std::vector<std::string>* sprites;
        int stages;
    };
    for (const Overlay& k : {Overlay{"cracks", &mavik->hibiSurfaceSprites, 9},
                             Overlay{"stains", &mavik->toxinSurfaceSprites, 7}}) {
        // Has to be fatal, because the loops index the list directly. For the cracks the highest
        // index is 8 * 4 + 3 = 35.
        ASSERT_EQ(k.sprites->size(), static_cast<size_t>(k.stages * 4)) << k.name;
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(std::string(k.name) + " variant " + std::to_string(v));
            // Starts above any real pixel count, so stage 0 passes the comparison and sets the
            // first bound.
            int previous = 1 << 30;
            for (int s = 0; s < k.stages; ++s) {
                const engine::SpriteAsset* a = sprites().find((*k.sprites)[s * 4 + v]);
                ASSERT_NE(a, nullptr);
                const int n = opaquePixels(*a);
                EXPECT_GT(n, 0) << "stage " << s;
                // Neighbouring stages may be equal. Counts of 40, 30, 30, 12 pass, while 40, 30,
                // 31 fail at the third.
                EXPECT_LE(n, previous) << "stage " << s;
                previous = n;
            }
            // The comparison inside the loop would accept the same picture for every stage, so the
            // last one must also be strictly lighter than the first. The loop has already found
            // the stage 0 sprite.
            EXPECT_LT(previous, opaquePixels(*sprites().find((*k.sprites)[v]))) << "stage 0 is heavier than the last";
        }
    }
}

TEST_F(KidneyData, TenBallsStandInTheTubeTopFirst) {
    ASSERT_EQ(mavik->incodeBalls.size(), 10u);
    // An unset first ball leaves tube null and the next assertion stops the test, before the loop
    // measures the others against that parent.
    const GameObject* tube = mavik->incodeBalls[0] ? mavik->incodeBalls[0]->gameObject().parent() : nullptr;
    ASSERT_NE(tube, nullptr);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        ASSERT_TRUE(mavik->incodeBalls[i]);
        const GameObject& o = mavik->incodeBalls[i]->gameObject();
        EXPECT_EQ(o.parent(), tube);
        EXPECT_NE(o.getComponent<bloodBallScript>(), nullptr);
        EXPECT_EQ(o.localPosition().x, 0);
        // Balls are spaced three units apart downwards from the tube's origin, so ball 0 is at y =
        // 0 and ball 9 at y = -27. Reversing the list would fail from the first ball on.
        EXPECT_EQ(o.localPosition().y, -3 * i);
    }
}

TEST_F(KidneyData, ThreeOutflowPathsOfSixMarkersLeadOutOfTheKidney) {
    ASSERT_TRUE(mavik->toxinGroup && mavik->toxinTemplate);
    const GameObject* panel = mavik->toxinGroup->parent();
    std::set<const GameObject*> distinct;
    for (const auto* path : {&mavik->outcodeLineObjects, &mavik->outcodeLineObjects1, &mavik->outcodeLineObjects2}) {
        ASSERT_EQ(path->size(), 6u);
        for (const Obj& m : *path) {
            ASSERT_TRUE(m);
            EXPECT_EQ(m->parent(), panel) << m->name << ": markers share the particles' space";
            distinct.insert(m.get());
        }
        // The last point lies where an arriving particle goes back to the pool.
        const float y = path->back()->localPosition().y;
        // The band from -67 up to just under -21.5 is refused. A path ending at y = -40 fails, one
        // ending exactly at -21.5 passes, and one ending exactly at -67 does not.
        EXPECT_TRUE(y < -67 || y >= -21.5f) << path->back()->name << " ends at y " << y;
    }
    // Three paths of six give 18 markers, and a marker wired into two paths would lower the count.
    EXPECT_EQ(distinct.size(), 18u);
    const GameObject& t = *mavik->toxinTemplate.get();
    EXPECT_TRUE(t.getComponent<engine::SpriteRenderer>() && t.getComponent<engine::Rigidbody2D>() &&
                t.getComponent<engine::CircleCollider2D>());
}

TEST_F(KidneyData, ControllersHaveTheStatesTheCodePlays) {
    struct Need {
        const char* controller;
        std::vector<std::string> states;
    };
    // State names are built as group, dash, day number: "0-0" to "0-6" and "1-0" to "1-6", 14 in
    // total. A renamed state in the controller fails the lookup below.
    std::vector<std::string> papers;
    for (int g = 0; g < 2; ++g)
        for (int d = 0; d < 7; ++d) papers.push_back(std::to_string(g) + "-" + std::to_string(d));
    const Need needs[] = {{"bloodBlock", {"Default", "push", "explosion0", "explosion1", "explosion2"}},
                          {"zozereverod", papers},
                          {"adCountdown", {"Default"}},
                          {"menuEffect", {"Default", "run"}}};
    for (const Need& n : needs) {
        SCOPED_TRACE(n.controller);
        const engine::AnimationController* c = animations().find(n.controller);
        ASSERT_NE(c, nullptr);
        for (const std::string& s : n.states) {
            const engine::AnimationState* st = c->state(s);
            ASSERT_NE(st, nullptr) << s;
            // Follows the state through to its frames, since a state can exist and still name a
            // sprite that the library lacks.
            for (const auto& f : st->frames) EXPECT_NE(sprites().find(f.sprite), nullptr) << s << ": " << f.sprite;
        }
    }
    // Each newspaper state shows a picture of its own.
    std::set<std::string> pictures;
    // Takes the first frame as the state's picture. The loop above has already asserted that these
    // states exist, so the lookups can be chained here.
    for (const std::string& s : papers) pictures.insert(animations().find("zozereverod")->state(s)->frames[0].sprite);
    EXPECT_EQ(pictures.size(), 14u);
    // A burst is over when the block's explosion re-creates it.
    for (const char* s : {"explosion0", "explosion1", "explosion2"})
        EXPECT_LE(animations().find("bloodBlock")->state(s)->duration, 0.3 + 1e-9) << s;
    // Ties the scene to the checks above: the view must play the very controller whose 14 states
    // were examined.
    ASSERT_TRUE(mavik->zozereverod);
    EXPECT_EQ(mavik->zozereverod->controller, "zozereverod");
}

TEST_F(KidneyData, ButtonsCallTheControllerByNamesItAnswers) {
    const GameObject* canvas = nullptr;
    // Climbs from the menu to the topmost ancestor, so the walk below also reaches buttons that
    // lie outside the menu group.
    for (const GameObject* o = mavik->menuGroup.get(); o; o = o->parent()) canvas = o;
    ASSERT_NE(canvas, nullptr);
    std::set<std::string> methods;
    // Depth-first walk with an explicit stack. The visiting order does not matter, because the
    // method names end up in a set.
    std::vector<const GameObject*> todo{canvas};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        if (const auto* b = o->getComponent<engine::UiButton>()) {
            EXPECT_EQ(b->target.get(), &mavik->gameObject()) << o->name;
            // Buttons reach the controller through a method name kept as text, which the compiler
            // cannot check. Renaming a handler without updating the scene fails here.
            EXPECT_NE(mavik->messages()->find(b->method), nullptr) << o->name << ": " << b->method;
            methods.insert(b->method);
        }
        for (const GameObject* c : o->children()) todo.push_back(c);
    }
    // Equality works both ways: a lost button leaves a name out and an unexpected handler adds
    // one. Several buttons may share a method, because the set keeps one copy.
    EXPECT_EQ(methods, (std::set<std::string>{"callMenu", "menuButtonDown", "adCountDownButton"}));
    ASSERT_EQ(mavik->menuLevelGageSprites.size(), 46u);
    ASSERT_TRUE(mavik->adCountdown && mavik->zozereverod);
    EXPECT_EQ(mavik->adCountdown->gameObject().parent(), &mavik->zozereverod->gameObject());
    // The core lays these out on orientation changes.
    const auto* core = farm->world.findWithTag("Main")->getComponent<core::mainScript>();
    // The core and the kidney hold separate references to the same objects. If one were rewired
    // alone, the core would lay out something other than what the kidney shows.
    EXPECT_EQ(core->menuGroup.get(), mavik->menuGroup.get());
    EXPECT_EQ(core->newspaperView.get(), &mavik->zozereverod->gameObject());
    EXPECT_EQ(core->lifeBar.get(), mavik->lifeBarGray->parent()->parent());
    EXPECT_TRUE(mavik->oldTvFilter && !mavik->oldTvFilter->enabled());
}

}  // namespace
}  // namespace dureza
