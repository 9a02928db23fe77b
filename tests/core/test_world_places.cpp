// The farm's backdrop as shipped: the places where the hours put the man, the dog,
// the animals and the props lie in their rooms and buildings and on a laid floor,
// and the backdrop fills the view wherever the camera goes. With FARM_SHOTS_DIR set
// the walk over the places also writes a picture of each (barn, kitchen, ...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/color_adjustment.hpp"
#include "core/scene/time_zone_script.hpp"
#include "engine/save_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"
#include "tests/support/shipped_farm.hpp"

namespace core {
namespace {

using engine::GameObject;

constexpr float kFloor = 182, kGround = -34;

struct Span {
    float left, right, top;
};

std::optional<Span> spanOf(const GameObject& o) {
    const auto* r = o.getComponent<engine::SpriteRenderer>();
    const engine::SpriteAsset* a = r ? r->sprite() : nullptr;
    if (!a) return std::nullopt;
    const engine::Vec3 p = o.position();
    const float w = float(a->width());
    const float left = r->flipX ? p.x - (w - a->pivot.x) : p.x - a->pivot.x;
    return Span{left, left + w, p.y - a->pivot.y + float(a->height())};
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The first piece whose name starts with prefix and that covers x, if any.
const GameObject* pieceAt(const engine::World& world, const std::string& prefix, float x) {
    for (const auto& o : world.objects())
        if (startsWith(o->name, prefix))
            if (auto s = spanOf(*o); s && s->left <= x && x <= s->right) return o.get();
    return nullptr;
}

// One farm for the whole file: loading it is the slow part.
class FarmPlaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A returning player: no welcome notice over the view.
        farm = std::make_unique<ShippedFarm>("farm-places", engine::DateTime::make(2027, 1, 3, 10, 30, 0),
                                             [](engine::SaveStore& s) { s.setInt("FIRST_INFOMATION_COUNT", 3); });
        ASSERT_TRUE(farm->loaded) << farm->log.text();
        GameObject* o = farm->world.createObject("placesCamera");
        director = o->addComponent<timeZoneScript>();
    }
    static void TearDownTestSuite() {
        director = nullptr;
        farm.reset();
    }

    // The man stands at x with the dog beside him and the camera target on him, as a scene's opening does.
    static void show(float x, bool room) {
        director->backgroundSet(room, true);
        director->fatherPosition(x, room);
        director->dogPosition(x + 14, room);
        director->proCameraStart(director->father);
        farm->frames(3);
    }

    static std::unique_ptr<ShippedFarm> farm;
    static timeZoneScript* director;
};

std::unique_ptr<ShippedFarm> FarmPlaces::farm;
timeZoneScript* FarmPlaces::director = nullptr;

struct Place {
    const char* what;
    float x;
    bool room;
    const char* area;  // the room or building (piece names starting so) that holds it
};

const Place kPlaces[] = {
        // indoors, floor 182
        Place{"stalls, left end", -196, true, "barnRoom"}, Place{"stalls, right end", -4, true, "barnRoom"},
        Place{"dung heap", -195, true, "barnRoom"}, Place{"dung heap's end", -110, true, "barnRoom"},
        Place{"man in the barn at the milking", -207, true, "barnRoom"},
        Place{"chickens' left end", -205, true, "barnRoom"},
        Place{"dung cart at the dung door", 20, true, "milkRoom"}, Place{"lantern hook", 18, true, "milkRoom"},
        Place{"milk tank", 55, true, "milkRoom"}, Place{"milking machine", 67, true, "milkRoom"},
        Place{"hay in the entrance", 108, true, "coopRoom"}, Place{"hay unloaded", 132, true, "coopRoom"},
        Place{"hay cart inside", 183, true, "coopRoom"}, Place{"stove", 209, true, "kitchenRoom"},
        Place{"pot", 237, true, "kitchenRoom"}, Place{"basket", 284, true, "kitchenRoom"},
        Place{"dog's dish", 321, true, "kitchenRoom"}, Place{"window seat", 336, true, "livingRoom"},
        Place{"table's right end", 357, true, "livingRoom"}, Place{"at the table", 364, true, "livingRoom"},
        Place{"bottles by the machine", 410, true, "bedRoom"}, Place{"machine", 459, true, "bedRoom"},
        Place{"desk", 475, true, "bedRoom"}, Place{"beside the desk", 499, true, "bedRoom"},
        Place{"bed", 530, true, "bedRoom"}, Place{"getting up", 548, true, "bedRoom"},
        Place{"cheese stove", 609, true, "cheeseRoom"}, Place{"paddle", 637, true, "cheeseRoom"},
        Place{"milk tanks", 655, true, "cheeseRoom"}, Place{"cheese shelves", 724, true, "washingRoom"},
        Place{"last cheese", 846, true, "washingRoom"},
        // outdoors, ground -34
        Place{"cart dream's left end", -1150, false, "hayMeadow"}, Place{"hay turn", -968, false, "hayMeadow"},
        Place{"first heap", -900, false, "hayMeadow"}, Place{"last heap", -720, false, "hayMeadow"},
        Place{"mowing's right end", -650, false, "hayMeadow"}, Place{"pasture's left end", -525, false, "fence"},
        Place{"pasture gate", -475, false, "pastureGate"}, Place{"pasture's right end", -122, false, "fence"},
        Place{"milking stand", -121, false, "barn"}, Place{"cow door", -104, false, "barn"},
        Place{"dung door", 13, false, "barn"}, Place{"dung door's end", 31, false, "barn"},
        Place{"big door", 146, false, "barn"}, Place{"big door's end", 165, false, "barn"},
        Place{"cart's parking place", 209, false, "cartPlace"}, Place{"house step", 333, false, "houseStep"},
        Place{"lantern hook", 347, false, "houseHook"}, Place{"drone's landing", 355, false, "house"},
        Place{"dog at the wood", 490, false, "woodYard"}, Place{"chopping", 546, false, "choppingStump"},
        Place{"log heap", 586, false, "woodYard"}, Place{"ploughed field", 923, false, "fieldSoil"},
        Place{"last dig", 1061, false, "fieldSoil"}, Place{"grave", 1201, false, "field"},
        Place{"first seedling", 1140, false, "fieldRows"}, Place{"last seedling", 1480, false, "fieldRows"},
        Place{"fields' end", 1599, false, "field"}};

TEST_F(FarmPlaces, PlacesOfTheHoursLieInTheirRoomOnALaidFloor) {
    director->backgroundSet(false, true);  // the outdoors at their own height
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(std::string(p.what) + (p.room ? " indoors" : " outdoors"));
        EXPECT_TRUE(pieceAt(farm->world, p.area, p.x)) << "nothing named " << p.area << "* covers x " << p.x;
        const GameObject* floor = pieceAt(farm->world, p.room ? "roomFloor" : "jmen", p.x);
        ASSERT_TRUE(floor) << "no floor under x " << p.x;
        EXPECT_FLOAT_EQ(spanOf(*floor)->top, p.room ? kFloor : kGround) << floor->name;
    }
}

TEST_F(FarmPlaces, FloorsLookLikeTheGroundTheFootstepsSoundOf) {
    // Soil in the barn, boards in the milk room, straw in the coop, boards through the house.
    const struct {
        float x;
        const char* sprite;
    } floors[] = {{-250, "w_floor_soil"}, {-60, "w_floor_soil"}, {20, "room_floor"},   {70, "room_floor"},
                  {90, "w_floor_straw"},  {190, "w_floor_straw"}, {210, "room_floor"}, {850, "room_floor"}};
    for (const auto& f : floors) {
        // Where two strips meet the one drawn later shows: the last that covers x.
        const GameObject* floor = nullptr;
        for (const auto& o : farm->world.objects())
            if (startsWith(o->name, "roomFloor"))
                if (auto sp = spanOf(*o); sp && sp->left <= f.x && f.x < sp->right) floor = o.get();
        ASSERT_TRUE(floor) << "x " << f.x;
        EXPECT_EQ(floor->getComponent<engine::SpriteRenderer>()->spriteName, f.sprite) << "x " << f.x;
    }
}

TEST_F(FarmPlaces, TheDoorsAndHooksStandWhereTheHoursUseThem) {
    // The house step's top is where the man stands in the doorway, the lantern hangs from the hook.
    director->backgroundSet(false, true);
    auto top = [](const char* name) {
        const GameObject* o = farm->world.find(name);
        return o ? spanOf(*o)->top : -1000.0f;
    };
    EXPECT_FLOAT_EQ(top("houseStep"), -25);
    EXPECT_EQ(farm->world.find("houseHook")->position(), (engine::Vec3{347, -2, 0}));
    EXPECT_EQ(farm->world.find("roomHook")->position(), (engine::Vec3{18, 215, 0}));
    EXPECT_FLOAT_EQ(top("choppingStump"), -30);  // the log stands on it
    EXPECT_FLOAT_EQ(top("roomTable"), 193);      // the cups and plates are put at y 193
}

TEST_F(FarmPlaces, TheHoursColourReachesEveryPieceOfTheBackdrop) {
    ColorAdjustmentScript* zone = findColorAdjustment(farm->world);
    ASSERT_TRUE(zone);
    zone->timeZoneChange(20);
    const engine::Vec3 night = zone->hsvs_20_4[8];  // the layer "Back_World"
    const engine::Color nightColour = zone->timeZoneColors[8];
    int pieces = 0;
    for (const auto& o : farm->world.objects()) {
        const auto* r = o->getComponent<engine::SpriteRenderer>();
        const bool backdrop = startsWith(o->name, "room") || startsWith(o->name, "barn") ||
                              startsWith(o->name, "house") || startsWith(o->name, "field") ||
                              startsWith(o->name, "fence") || o->name.find("Room") != std::string::npos;
        if (!r || !backdrop || !o->activeInHierarchy()) continue;
        ++pieces;
        const auto* hsv = o->getComponent<engine::HsvEffect>();
        ASSERT_TRUE(hsv) << o->name << " has no layer tag";
        EXPECT_EQ(engine::Vec3(hsv->hue, hsv->saturation, hsv->brightness), night) << o->name;
        // The house's own sprites also take the zone's colour, and a room lamp's when it is on.
        if (o->position().x >= 200 && o->position().y > 100) {
            EXPECT_EQ(r->color, nightColour) << o->name;
        }
    }
    EXPECT_GT(pieces, 50);
    zone->timeZoneChange(10);
}

// Every pixel above the interface shows the backdrop, never the camera's empty background,
// from the far end of the hay trips to the end of the fields and through the whole house.
struct Sweep {
    const char* orientation;
    int width, height;
};

class BackdropFillsTheView : public FarmPlaces, public ::testing::WithParamInterface<Sweep> {};

TEST_P(BackdropFillsTheView, WhereverTheCameraGoes) {
    engine::RenderSystem& renderer = *farm->platform->renderer;
    farm->platform->screen.setSize(GetParam().width, GetParam().height);
    farm->frames(240);  // the opening's bars and the new layout's are open
    engine::Camera2D* camera = renderer.mainCamera();
    ASSERT_TRUE(camera);
    const engine::Color kEmpty{1, 0, 1, 1};
    camera->background = kEmpty;
    const bool portrait = GetParam().height > GetParam().width;
    struct Walk {
        bool room;
        int from, to;
    };
    for (const Walk& w : {Walk{false, -1300, 1750}, Walk{true, -262, 862}}) {
        for (int x = w.from; x <= w.to; x += 40) {
            show(float(x), w.room);
            for (const auto& c : camera->gameObject().components())  // filters would tint the sentinel
                if (auto* f = dynamic_cast<engine::CameraFilter*>(c.get())) f->setEnabled(false);
            farm->frames(1);
            const engine::Image& frame = renderer.frame();
            // In portrait the kidney covers the lower part of the view.
            const int rows = portrait ? frame.height * 55 / 100 : frame.height;
            int empty = 0;
            for (int y = 0; y < rows; ++y)
                for (int i = 0; i < frame.width; ++i) {
                    const engine::Rgba p = frame.pixels[size_t(y * frame.width + i)];
                    empty += p.r == 255 && p.g == 0 && p.b == 255;
                }
            EXPECT_EQ(empty, 0) << (w.room ? "room" : "outdoors") << " x " << x;
        }
    }
    farm->platform->screen.setSize(288, 512);
    farm->frames(90);
    camera->background = {0, 0, 0, 1};
}

INSTANTIATE_TEST_SUITE_P(Farm, BackdropFillsTheView,
                         ::testing::Values(Sweep{"portrait", 288, 512}, Sweep{"landscape", 1024, 576}),
                         [](const auto& info) { return std::string(info.param.orientation); });

// Pictures for a look at the world: FARM_SHOTS_DIR=/some/dir build/tests/farm_tests --gtest_filter='*Shots*'
TEST_F(FarmPlaces, ShotsOfThePlaces) {
    const char* dir = std::getenv("FARM_SHOTS_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "FARM_SHOTS_DIR not set";
    struct Shot {
        const char* name;
        float x;
        bool room;
    };
    const Shot shots[] = {{"barn", -150, true},     {"milk_room_and_coop", 80, true}, {"kitchen", 262, true},
                          {"living_room", 345, true}, {"bedroom", 500, true},         {"cheese_kitchen", 660, true},
                          {"washing_room", 790, true}, {"hay_meadow", -850, false},    {"pasture", -400, false},
                          {"barn_outside", 40, false}, {"cart_place", 226, false}, {"house", 340, false},
                          {"wood_yard", 560, false},
                          {"fields", 1200, false}};
    for (const auto& [w, h, suffix] : {std::tuple{288, 512, ""}, std::tuple{1024, 576, "_landscape"}}) {
        farm->platform->screen.setSize(w, h);
        farm->frames(240);
        for (const Shot& s : shots) {
            show(s.x, s.room);
            farm->frames(30);
            const auto file = std::filesystem::path(dir) / (std::string(s.name) + suffix + ".png");
            ASSERT_TRUE(engine::writePng(farm->platform->renderer->screen(), file)) << file;
        }
    }
    farm->platform->screen.setSize(288, 512);
    farm->frames(90);
}

}  // namespace
}  // namespace core
