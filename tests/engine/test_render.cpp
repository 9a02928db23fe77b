// The software renderer: sprite atlases, sorting, groups, mirroring, masks,
// tint and colour effects, filters and letterbox, scaling onto the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "engine/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

// Turns the letters of rowAt back into colours. Any other character, '.' included, means black.
Rgba colorOf(char c) {
    switch (c) {
        case 'r': return kRed;
        case 'g': return kGreen;
        case 'b': return kBlue;
        case 'w': return kWhite;
        default: return kBlack;
    }
}

// Moves on by one character after a hit, so overlapping matches count too.
size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Colour channels may be off by one from rounding, but alpha has to be exact.
void expectNear(Rgba got, Rgba want) {
    EXPECT_NEAR(got.r, want.r, 1);
    EXPECT_NEAR(got.g, want.g, 1);
    EXPECT_NEAR(got.b, want.b, 1);
    EXPECT_EQ(got.a, want.a);
}

// An 8x8 screen and a camera of size 4 at the origin: one screen pixel per
// unit, the frame covers world [-4, 4) both ways.
struct Render : ::testing::Test {
    World w;
    SpriteLibrary lib;
    Screen screen{8, 8};
    // Built from the world, the library and the screen, so it is declared after them and destroyed
    // first. The pointer lets a test drop the renderer while the world goes on.
    std::unique_ptr<RenderSystem> rs = std::make_unique<RenderSystem>(w, lib, screen);
    Camera2D* cam = nullptr;

    void SetUp() override {
        cam = w.createObject("camera")->addComponent<Camera2D>();
        // Half the height of the view in world units: 4 gives the 8 units that fill the 8 pixel
        // screen.
        cam->orthographicSize = 4;
    }
    // With the default pivot of (0, 0) the bottom-left corner sits on the object, so a 2x2 sprite
    // at the origin covers the cells 0 and 1 both ways.
    void solid(const std::string& name, int width, int height, Rgba c, Vec2 pivot = {}) {
        lib.add({name, "test", Image(width, height, c), pivot});
    }
    SpriteRenderer* sprite(const std::string& objectName, const std::string& spriteName, Vec3 at,
                           GameObject* parent = nullptr) {
        GameObject* o = w.createObject(objectName, parent);
        // A local position, so a parent's scale and place act on it as well.
        o->setLocalPosition(at);
        auto* r = o->addComponent<SpriteRenderer>();
        r->spriteName = spriteName;
        return r;
    }
    // The frame pixel of the world cell whose bottom-left corner is (x, y).
    Rgba cell(int x, int y) const {
        const Image& f = rs->frame();
        // World y points up while image rows run down. In an 8x8 frame the cell (0, 0) is the
        // pixel (4, 3). This holds for a camera at the origin only.
        const int fx = x + f.width / 2, fy = f.height / 2 - 1 - y;
        // Outside the frame comes a colour that no test draws, which rowAt shows as '?', so a
        // wrong cell cannot pass for black.
        return f.inside(fx, fy) ? f.at(fx, fy) : Rgba{1, 2, 3, 4};
    }
    // The cells x = x0.. at height y as letters ('.' black).
    std::string rowAt(int x0, int n, int y) const {
        std::string s;
        for (int x = x0; x < x0 + n; ++x) {
            const Rgba c = cell(x, y);
            s += c == kRed ? 'r' : c == kGreen ? 'g' : c == kBlue ? 'b' : c == kWhite ? 'w' : c == kBlack ? '.' : '?';
        }
        return s;
    }
};

TEST_F(Render, SortsByLayerThenOrderThenDepthThenCreation) {
    struct Case {
        const char* what;
        const char* layerA;
        int orderA;
        float zA;
        const char* layerB;
        int orderB;
        float zB;
        Rgba top;
    };
    const Case cases[] = {
        {"higher order in front", "Default", 1, 0, "Default", 0, 0, kRed},
        {"layer beats order", "Front", -5, 0, "Default", 10, 0, kRed},
        {"back layer behind", "Back", 10, 0, "Default", 0, 0, kBlue},
        {"farther z behind", "Default", 0, 0, "Default", 0, 5, kRed},
        {"later object in front on a tie", "Default", 0, 0, "Default", 0, 0, kBlue},
        {"unknown layer sorts as Default", "NoSuchLayerHere", 0, 0, "Back", 5, 0, kRed},
    };
    // Listed from back to front.
    rs->setSortingLayers({"Back", "Default", "Front"});
    solid("red", 2, 2, kRed);
    solid("blue", 2, 2, kBlue);
    // Kept across all cases, so the unknown layer must be reported once although its case renders
    // twice.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer* a = sprite("a", "red", {0, 0, c.zA});
        SpriteRenderer* b = sprite("b", "blue", {0, 0, c.zB});
        a->sortingLayer = c.layerA, a->sortingOrder = c.orderA;
        b->sortingLayer = c.layerB, b->sortingOrder = c.orderB;
        rs->render();
        rs->render();
        EXPECT_EQ(cell(0, 0), c.top);
        EXPECT_EQ(cell(1, 1), c.top);
        EXPECT_EQ(cell(-1, 0), kBlack);
        // The pair stays in the world but is switched off, or it would cover the sprites of the
        // next case.
        a->gameObject().setActive(false);
        b->gameObject().setActive(false);
    }
    EXPECT_EQ(count(log.text(), "NoSuchLayerHere"), 1u);
}

TEST_F(Render, SortingGroupDrawsAFigureAsOne) {
    // Head over body's top row, both over a tree whose order lies between theirs.
    solid("red", 2, 2, kRed);
    solid("blue", 2, 2, kBlue);
    solid("green", 4, 4, kGreen);
    SpriteRenderer* tree = sprite("tree", "green", {-1, -1, 0});
    tree->sortingOrder = 5;
    GameObject* man = w.createObject("man");
    auto* group = man->addComponent<SortingGroup>();
    // The head covers y 1 and 2 and the body y 0 and 1, so they share row 1. There the body wins
    // within the group, as its order 10 beats 0.
    sprite("head", "red", {0, 1, 0}, man)->sortingOrder = 0;
    sprite("body", "blue", {0, 0, 0}, man)->sortingOrder = 10;

    struct Case {
        const char* what;
        bool grouped;
        int groupOrder;
        const char* column;  // cells (0, 2), (0, 1), (0, 0)
    };
    // The tree has order 5. A group at 6 lifts both parts over it and one at 4 hides both,
    // whatever their own orders are. Without the group the head at 0 falls behind the tree and the
    // body at 10 stays in front, so the figure is split.
    const Case cases[] = {
        {"group in front of the tree", true, 6, "rbb"},
        {"group behind the tree", true, 4, "ggg"},
        {"ungrouped parts straddle the tree", false, 0, "gbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        group->setEnabled(c.grouped);
        group->sortingOrder = c.groupOrder;
        rs->render();
        EXPECT_EQ(cell(0, 2), colorOf(c.column[0]));
        EXPECT_EQ(cell(0, 1), colorOf(c.column[1]));
        EXPECT_EQ(cell(0, 0), colorOf(c.column[2]));
        // This cell belongs to the tree alone, which shows that the tree is drawn in every case.
        EXPECT_EQ(cell(-1, -1), kGreen);
    }
}

TEST_F(Render, NegativeScaleAndFlipMirror) {
    Image arrow(2, 1);
    arrow.at(0, 0) = kRed;
    arrow.at(1, 0) = kBlue;
    lib.add({"arrow", "test", arrow, {}});
    struct Case {
        float parentScale, childX, childScale;
        bool flipX;
        const char* row;  // cells x = -4 .. 3 at y = 0
    };
    // The pivot is the arrow's left end. Unmirrored it covers x 0 and 1, mirrored -1 and -2, so
    // red stays next to the pivot. A flip does the same as a scale of -1, and the two together
    // cancel out. Under the mirrored parent the child's place 1 becomes -1, and the arrow runs
    // left from there over -2 and -3.
    const Case cases[] = {
        {1, 0, 1, false, "....rb.."},  {1, 0, -1, false, "..br...."}, {1, 0, 1, true, "..br...."},
        {1, 0, -1, true, "....rb.."},  {1, 0, 2, false, "....rrbb"},  {1, 0, -2, false, "bbrr...."},
        {-1, 1, 1, false, ".br....."},  // a mirrored parent mirrors the child's place too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        GameObject* parent = w.createObject("parent");
        parent->setLocalScale({c.parentScale, 1, 1});
        SpriteRenderer* r = sprite("arrow", "arrow", {c.childX, 0, 0}, parent);
        r->gameObject().setLocalScale({c.childScale, 1, 1});
        r->flipX = c.flipX;
        rs->render();
        EXPECT_EQ(rowAt(-4, 8, 0), c.row);
        parent->setActive(false);
    }
}

TEST_F(Render, TopRowDrawsHighestAboutThePivotAndFlipYTurnsItOver) {
    Image post(1, 3);
    post.at(0, 0) = kRed;  // top
    post.at(0, 1) = kGreen;
    post.at(0, 2) = kBlue;
    // The pivot is one pixel above the bottom edge, so blue lies below the object, green at y = 0
    // and red at y = 1. Turned over about that line, red goes to -2, green to -1 and blue to 0.
    lib.add({"post", "test", post, {0, 1}});
    SpriteRenderer* r = sprite("post", "post", {0, 0, 0});
    // Cells y = 2 .. -2; flipping turns the sprite over about its pivot.
    for (auto [flip, column] : {std::pair{false, ".rgb."}, {true, "..bgr"}}) {
        SCOPED_TRACE(column);
        r->flipY = flip;
        rs->render();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cell(0, 2 - i), colorOf(column[i])) << "y " << 2 - i;
    }
}

TEST_F(Render, QuarterTurnStandsTheSpriteUp) {
    Image arrow(2, 1);
    arrow.at(0, 0) = kRed;
    arrow.at(1, 0) = kBlue;
    lib.add({"arrow", "test", arrow, {}});
    // A positive angle turns counterclockwise: the arrow that pointed right now points up. Its
    // thickness, once above the x axis, ends up left of the y axis, hence the cells at x = -1.
    sprite("arrow", "arrow", {0, 0, 0})->gameObject().setLocalRotation(90);
    rs->render();
    EXPECT_EQ(cell(-1, 0), kRed);
    EXPECT_EQ(cell(-1, 1), kBlue);
    EXPECT_EQ(cell(0, 0), kBlack);
}

TEST_F(Render, MaskShowsInsideOrOutside) {
    // Mask columns: two solid, one too faint for the cutoff, one clear.
    Image hole(4, 4);
    for (int y = 0; y < 4; ++y) {
        hole.at(0, y) = hole.at(1, y) = kWhite;
        // An alpha of 25 is about 0.1, below the mask's default cutoff, so this column counts as
        // outside just like the clear one.
        hole.at(2, y) = {255, 255, 255, 25};
    }
    lib.add({"hole", "test", hole, {}});
    solid("white", 4, 4, kWhite);
    GameObject* maskObject = w.createObject("mask");
    maskObject->setLocalPosition({-2, -2, 0});
    maskObject->addComponent<SpriteMask>()->spriteName = "hole";
    SpriteRenderer* r = sprite("sheet", "white", {-2, -2, 0});

    struct Case {
        const char* interaction;
        bool maskOn;
        const char* row;  // cells x = -3 .. 2 at y = 0
    };
    // Mask and sheet both start at x = -2. The mask's solid columns are x -2 and -1, so "inside"
    // shows those and "outside" shows 0 and 1. With no active mask nothing is inside: the first
    // draws nothing and the second the whole sheet.
    const Case cases[] = {
        {"inside", true, ".ww..."},  {"outside", true, "...ww."}, {"none", true, ".wwww."},
        {"inside", false, "......"}, {"outside", false, ".wwww."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interaction) + (c.maskOn ? " with mask" : " without"));
        r->maskInteraction = c.interaction;
        maskObject->setActive(c.maskOn);
        rs->render();
        EXPECT_EQ(rowAt(-3, 6, 0), c.row);
    }
}

TEST_F(Render, TintMultipliesAndAlphaBlends) {
    struct Case {
        Rgba texel;
        Color tint;
        Color background;
        Rgba want;
    };
    // The tint multiplies the texel first, then the product of both alphas blends it over the
    // background. In the fourth case 200, 100, 50 becomes 100, 100, 50, and half of that over
    // black is 50, 50, 25. The result stays opaque, as the background is.
    const Case cases[] = {
        {kWhite, {1, 0.5f, 0.25f, 1}, {0, 0, 0, 1}, {255, 128, 64, 255}},
        {{255, 0, 0, 128}, {1, 1, 1, 1}, {0, 0, 1, 1}, {128, 0, 127, 255}},
        {kWhite, {1, 1, 1, 0.5f}, {0, 0, 1, 1}, {128, 128, 255, 255}},
        {{200, 100, 50, 255}, {0.5f, 1, 1, 0.5f}, {0, 0, 0, 1}, {50, 50, 25, 255}},
        {kWhite, {1, 1, 1, 0}, {0, 1, 0, 1}, kGreen},
    };
    SpriteRenderer* r = sprite("dot", "dot", {0, 0, 0});
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // A new name for each case, so that the lookup cannot meet the sprite of an earlier one.
        const std::string name = "dot" + std::to_string(i);
        solid(name, 1, 1, c.texel);
        r->setSprite(name);
        r->color = c.tint;
        cam->background = c.background;
        rs->render();
        expectNear(cell(0, 0), c.want);
    }
}

TEST(Hsv, ShiftsHueAndScalesSaturationAndValue) {
    struct Case {
        Rgba in;
        float hue, saturation, brightness;
        Rgba want;
    };
    // The colour 200, 100, 50 has its value at 200 and a saturation of 0.75. With no saturation
    // all channels rise to 200. Doubled brightness stops at 255 and scales the others in
    // proportion, to 128 and 64. Full saturation takes the lowest channel to 0 and the middle one
    // to a third of 200, which is 67.
    const Case cases[] = {
        {{255, 0, 0, 255}, 120, 1, 1, {0, 255, 0, 255}},
        {{255, 0, 0, 255}, -120, 1, 1, {0, 0, 255, 255}},  // wraps below 0
        {{255, 0, 0, 90}, 480, 1, 1, {0, 255, 0, 90}},     // wraps past 360, alpha kept
        {{200, 100, 50, 255}, 0, 0, 1, {200, 200, 200, 255}},
        {{200, 100, 50, 255}, 0, 1, 0.5f, {100, 50, 25, 255}},
        {{200, 100, 50, 255}, 0, 1, 2, {255, 128, 64, 255}},  // value clamps at 1
        {{200, 100, 50, 255}, 0, 5, 1, {200, 67, 0, 255}},    // saturation clamps at 1
        {{200, 100, 50, 255}, 0, 1, 1, {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.saturation << " " << c.brightness);
        expectNear(applyHsv(c.in, c.hue, c.saturation, c.brightness), c.want);
    }
}

TEST_F(Render, HsvEffectRecoloursItsObjectsSprite) {
    solid("red", 1, 1, kRed);
    SpriteRenderer* r = sprite("dot", "red", {0, 0, 0});
    // Shares the sprite with the first object but has no effect, so it shows red if the library's
    // own pixels are left alone.
    sprite("other", "red", {1, 0, 0});
    auto* effect = r->gameObject().addComponent<HsvEffect>();
    effect->hue = 120;
    rs->render();
    EXPECT_EQ(cell(0, 0), kGreen);
    EXPECT_EQ(cell(1, 0), kRed);
    effect->setEnabled(false);
    rs->render();
    EXPECT_EQ(cell(0, 0), kRed);
}

TEST_F(Render, ScalesEachWorldPixelByAWholeNumber) {
    struct Case {
        int screenW, screenH;
        float size;
        int scale, frameW, frameH;
    };
    // The scale is the screen height over twice the camera size, rounded down and at least 1: 16 /
    // 8 = 2, 40 / 8 = 5, and 16 / 200 becomes 1. The frame is the screen over the scale, rounded
    // up, so 17 / 2 gives 9 columns and the last one is cut off at the screen's edge.
    const Case cases[] = {
        {16, 16, 4, 2, 8, 8}, {17, 16, 4, 2, 9, 8},  {16, 40, 4, 5, 4, 8},
        {8, 8, 4, 1, 8, 8},   {16, 16, 100, 1, 16, 16},  // a view taller than the screen still draws at 1
    };
    Image dot(2, 1);
    dot.at(0, 0) = kRed;
    dot.at(1, 0) = kBlue;
    lib.add({"dot", "test", dot, {}});
    sprite("dot", "dot", {0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " size " << c.size);
        screen.setSize(c.screenW, c.screenH);
        cam->orthographicSize = c.size;
        w.frame(1.0 / 60);  // the draw phase renders
        const Image& f = rs->frame();
        const Image& s = rs->screen();
        EXPECT_EQ(rs->pixelScale(), c.scale);
        EXPECT_EQ(f.width, c.frameW);
        EXPECT_EQ(f.height, c.frameH);
        ASSERT_EQ(s.width, c.screenW);
        ASSERT_EQ(s.height, c.screenH);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) ASSERT_EQ(s.at(x, y), f.at(x / c.scale, y / c.scale)) << x << "," << y;
        EXPECT_EQ(cell(0, 0), kRed);
        EXPECT_EQ(cell(1, 0), kBlue);
    }
    // The 16x16 screen at scale 2: the red world pixel is the 2x2 block at (8, 6).
    screen.setSize(16, 16);
    // Put back because the last case left a size of 100. The red cell is the frame pixel (4, 3),
    // which times 2 gives the block from (8, 6) to (9, 7), four pixels in all.
    cam->orthographicSize = 4;
    rs->render();
    int red = 0;
    for (const Rgba& p : rs->screen().pixels) red += p == kRed;
    EXPECT_EQ(red, 4);
    EXPECT_EQ(rs->screen().at(8, 6), kRed);
    EXPECT_EQ(rs->screen().at(9, 7), kRed);
    EXPECT_EQ(rs->screen().at(10, 7), kBlue);
}

TEST_F(Render, UiAndAfterRenderSeeTheScreenThenTheHookGoesWithTheRenderer) {
    rs->uiPass = [](Image& s) { s.at(0, 0) = kWhite; };
    Rgba seen;
    int calls = 0;
    // Sees the white pixel only if the UI pass has already drawn on the same screen image.
    rs->afterRender.push_back([&](const Image& s) { seen = s.at(0, 0), ++calls; });
    w.frame(1.0 / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, kWhite);
    EXPECT_EQ(w.services().renderer, rs.get());
    // The renderer has to take its draw hook and its entry in the services along. Otherwise the
    // next frame would call into a destroyed object.
    rs.reset();
    EXPECT_EQ(w.services().renderer, nullptr);
    w.frame(1.0 / 60);
    EXPECT_EQ(calls, 1);
}

TEST_F(Render, ScreenToWorldMatchesWhatIsDrawn) {
    screen.setSize(16, 16);
    // The camera snaps to whole world pixels, or the sprites would not line up with the pixel
    // grid. The mapping between screen and world has to use the snapped place too.
    cam->gameObject().setPosition({10.4f, -3.6f, 0});  // drawn from (10, -4)
    solid("dot", 1, 1, kRed);
    sprite("dot", "dot", {7, -2, 0});
    rs->render();
    // The view is 8 units wide and high around (10, -4), so its top-left corner is (10 - 4, -4 +
    // 4) = (6, 0). Screen y runs down, so the opposite corner is lower, at y = -8.
    EXPECT_EQ(rs->screenToWorld({0, 0}), (Vec2{6, 0}));
    EXPECT_EQ(rs->screenToWorld({16, 16}), (Vec2{14, -8}));
    // The dot's top-left corner lands on its top-left screen pixel.
    const Vec2 corner = rs->worldToScreen({7, -1});
    // One unit right of the view's left edge and one below its top, times the scale of 2, gives
    // (2, 2).
    EXPECT_EQ(corner, (Vec2{2, 2}));
    EXPECT_EQ(rs->screen().at(2, 2), kRed);
    EXPECT_EQ(rs->screen().at(3, 3), kRed);
    EXPECT_EQ(rs->screen().at(1, 2), kBlack);
    EXPECT_EQ(rs->screen().at(2, 1), kBlack);
    // Fractions of a pixel have to survive the way there and back, so neither direction may round
    // its result.
    for (Vec2 p : {Vec2{0, 0}, Vec2{5.5f, 3}, Vec2{15, 9.25f}}) {
        const Vec2 back = rs->worldToScreen(rs->screenToWorld(p));
        EXPECT_FLOAT_EQ(back.x, p.x);
        EXPECT_FLOAT_EQ(back.y, p.y);
    }
}

TEST_F(Render, FiltersRunInOrderThenTheLetterboxCovers) {
    struct Fill : CameraFilter {
        Rgba paint;
        void apply(Image& f, double) override { f.fill(paint); }
    };
    struct RedToBlue : CameraFilter {
        void apply(Image& f, double) override {
            for (Rgba& p : f.pixels)
                if (p == kRed) p = kBlue;
        }
    };
    GameObject& c = cam->gameObject();
    // Filters run in the order they were added. Red and then red-to-blue gives blue, while the
    // other order would leave red. The white one comes last and would cover everything if being
    // disabled did not stop it.
    c.addComponent<Fill>()->paint = kRed;
    c.addComponent<RedToBlue>();
    auto* off = c.addComponent<Fill>();
    off->paint = kWhite;
    off->setEnabled(false);
    cam->letterboxColor = {0, 1, 0, 1};
    // Past 0.5 the bars stay closed: each covers at most half the frame.
    for (auto [amount, rows] : {std::pair{0.0f, 0}, {0.25f, 2}, {0.5f, 4}, {0.75f, 4}, {1.0f, 4}}) {
        SCOPED_TRACE(amount);
        cam->letterboxAmount = amount;
        rs->render();
        const Image& f = rs->frame();
        for (int y = 0; y < f.height; ++y) {
            const bool bar = y < rows || y >= f.height - rows;
            EXPECT_EQ(f.at(3, y), bar ? kGreen : kBlue) << "row " << y;
        }
    }
}

TEST_F(Render, UnknownSpriteLogsOnceAndDrawsNothing) {
    solid("red", 1, 1, kRed);
    SpriteRenderer* r = sprite("ghost", "no_such_sprite", {0, 0, 0});
    LogCapture log;
    rs->render();
    rs->render();
    // Two renders, one message. It names both the sprite and the object that asks for it.
    EXPECT_EQ(count(log.text(), "no_such_sprite"), 1u);
    EXPECT_TRUE(log.contains("ghost"));
    for (const Rgba& p : rs->frame().pixels) EXPECT_EQ(p, kBlack);
    // The earlier failure must not stick: a valid name makes the same renderer draw.
    r->setSprite("red");
    rs->render();
    EXPECT_EQ(cell(0, 0), kRed);
}

TEST(RenderComponents, LoadFromSceneData) {
    // The scene names its components by type strings, which have to be registered before the scene
    // is loaded.
    registerRenderComponents();
    World w;
    ASSERT_TRUE(w.loadSceneFromJson(json::parse(R"({"objects": [{"id": "dog", "name": "dog", "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "dog_idle_0", "color": "#ff000080", "sortingLayer": "Front",
         "sortingOrder": 3, "flipX": true, "flipY": true, "maskInteraction": "inside"}},
        {"type": "sortingGroup", "fields": {"sortingLayer": "Back", "sortingOrder": -2}},
        {"type": "spriteMask", "fields": {"spriteName": "hole", "alphaCutoff": 0.5}},
        {"type": "hsvEffect", "fields": {"hue": 90, "saturation": 0.5, "brightness": 2}}]}]})"),
                                    "dog.json"));
    GameObject* dog = w.find("dog");
    ASSERT_NE(dog, nullptr);
    auto* r = dog->getComponent<SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->spriteName, "dog_idle_0");
    // The fourth pair of hex digits is the alpha: 0x80 is 128 of 255.
    EXPECT_FLOAT_EQ(r->color.a, 128.0f / 255.0f);
    EXPECT_EQ(r->sortingLayer, "Front");
    EXPECT_EQ(r->sortingOrder, 3);
    EXPECT_TRUE(r->flipX && r->flipY);
    // The field stays the text from the scene, and mask() turns "inside" into the enum value.
    EXPECT_EQ(r->mask(), MaskInteraction::VisibleInsideMask);
    EXPECT_EQ(dog->getComponent<SortingGroup>()->sortingOrder, -2);
    EXPECT_FLOAT_EQ(dog->getComponent<SpriteMask>()->alphaCutoff, 0.5f);
    EXPECT_FLOAT_EQ(dog->getComponent<HsvEffect>()->brightness, 2);
}

// ---- atlases

struct Atlas : ::testing::Test {
    std::filesystem::path dir;
    SpriteLibrary lib;
    void SetUp() override {
        // Process id and test name keep runs at the same time out of each other's files. Leftovers
        // under the same name are cleared before the directory is made.
        dir = std::filesystem::temp_directory_path() /
              ("farm_atlas_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed and complete before its path goes back
        // to the caller. An earlier file of that name is replaced.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

TEST_F(Atlas, ReadsPalettesRowsAndPlainSprites) {
    // A palette sprite lists its rows from the top, one character a pixel, and both '.' and a
    // space leave a pixel clear. The other form needs just a colour, with an optional outline.
    ASSERT_TRUE(lib.loadAtlas(write("yard.json", R"({"sprites": {
        "bone": {"size": [3, 2], "pivot": [1.5, 0], "palette": {"w": "#ffffff", "s": "#10203080"},
                 "rows": ["w.s", " ww"]},
        "barn": {"size": [4, 3], "color": "#a05030", "outline": "#402010"},
        "sky": {"size": [2, 1], "color": "#8fc8f0"}}})")));
    ASSERT_EQ(lib.size(), 3u);
    const SpriteAsset* bone = lib.find("bone");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->atlas, "yard.json");
    EXPECT_EQ(bone->pivot, (Vec2{1.5f, 0}));
    EXPECT_EQ(bone->pixels.at(0, 0), kWhite);
    EXPECT_EQ(bone->pixels.at(1, 0), Rgba{});
    EXPECT_EQ(bone->pixels.at(2, 0), (Rgba{0x10, 0x20, 0x30, 0x80}));
    EXPECT_EQ(bone->pixels.at(0, 1), Rgba{});
    EXPECT_EQ(bone->pixels.at(2, 1), kWhite);

    const SpriteAsset* barn = lib.find("barn");
    ASSERT_NE(barn, nullptr);
    const Rgba wall{0xa0, 0x50, 0x30, 255}, line{0x40, 0x20, 0x10, 255};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(barn->pixels.at(x, y), (y == 1 && (x == 1 || x == 2)) ? wall : line);
    EXPECT_EQ(lib.find("sky")->pixels.at(1, 0), (Rgba{0x8f, 0xc8, 0xf0, 255}));
    EXPECT_EQ(lib.find("nothing"), nullptr);
}

TEST_F(Atlas, ABadAtlasLogsOneErrorAndLoadsNothing) {
    struct Case {
        const char* sprite;  // the bad sprite's body, or a whole file when it starts with '!'
        const char* key;     // what the error must name
    };
    // The bad rows are in turn too short, too few and using a letter the palette lacks. The rest
    // cover broken colours and sizes, a sprite with neither rows nor colour, and a misspelt key,
    // which must be refused instead of ignored. The last two break the file itself, so no sprite
    // can be named.
    const Case cases[] = {
        {R"({"size": [2, 2], "palette": {"r": "#ff0000"}, "rows": ["rr", "r"]})", "rows"},
        {R"({"size": [2, 2], "palette": {"r": "#ff0000"}, "rows": ["rr"]})", "rows"},
        {R"({"size": [2, 1], "palette": {"r": "#ff0000"}, "rows": ["rx"]})", "rows"},
        {R"({"size": [2, 1], "palette": {"r": "#ff000"}, "rows": ["rr"]})", "palette.r"},
        {R"({"size": [0, 2], "color": "#ff0000"})", "size"},
        {R"({"size": [2.5, 2], "color": "#ff0000"})", "size"},
        {R"({"size": [2, 2]})", "rows"},
        {R"({"size": [2, 2], "color": "#ff0000", "pivto": [1, 0]})", "pivto"},
        {R"({"size": [2, 2], "color": "red"})", "color"},
        {R"({"size": [2, 2], "color": "#ff0000", "outline": 3})", "outline"},
        {"!{\"sprites\": {\"fine\": ", nullptr},
        {"![1, 2]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        // The bad sprite gets a valid neighbour called "fine". The empty library afterwards shows
        // that one bad sprite keeps the whole file out.
        const std::string text = c.sprite[0] == '!' ? std::string(c.sprite + 1)
                                                    : R"({"sprites": {"fine": {"size": [1, 1], "color": "#ffffff"},
                                                         "bad": )" + std::string(c.sprite) + "}}";
        SpriteLibrary fresh;
        LogCapture log;
        EXPECT_FALSE(fresh.loadAtlas(write("broken.json", text)));
        EXPECT_EQ(fresh.size(), 0u);
        EXPECT_EQ(count(log.text(), "error:"), 1u) << log.text();
        EXPECT_TRUE(log.contains("broken.json")) << log.text();
        if (c.key) {
            EXPECT_TRUE(log.contains("'bad'")) << log.text();
            EXPECT_TRUE(log.contains(std::string("'") + c.key + "'")) << log.text();
        }
    }
}

TEST_F(Atlas, ADirectoryLoadsWhatItCanAndKeepsTheFirstOfTwoNames) {
    write("a_farm.json", R"({"sprites": {"dog": {"size": [1, 1], "color": "#ff0000"}}})");
    write("b_town.json", R"({"sprites": {"dog": {"size": [1, 1], "color": "#0000ff"},
                                         "cat": {"size": [1, 1], "color": "#00ff00"}}})");
    write("c_bad.json", R"({"sprites": {"cow": {"size": [1, 1]}}})");
    write("notes.txt", "not an atlas");
    LogCapture log;
    // False although two sprites are loaded: the result tells whether all went well, not whether
    // anything came in.
    EXPECT_FALSE(lib.loadDirectory(dir));
    // One error for the second dog and one for the cow with neither rows nor colour. The text file
    // adds none, so it is passed over.
    EXPECT_EQ(count(log.text(), "error:"), 2u) << log.text();
    EXPECT_TRUE(log.contains("'dog'"));
    EXPECT_TRUE(log.contains("c_bad.json"));
    ASSERT_EQ(lib.size(), 2u);
    EXPECT_EQ(lib.find("dog")->pixels.at(0, 0), kRed);
    EXPECT_EQ(lib.find("dog")->atlas, "a_farm.json");
    // The cat shares a file with the refused dog, so a name already taken costs that one sprite
    // and not its whole atlas.
    EXPECT_NE(lib.find("cat"), nullptr);
    EXPECT_EQ(lib.find("cow"), nullptr);
}

TEST_F(Atlas, TheGamesOwnAtlasesLoadClean) {
    LogCapture log;
    // FARM_DATA_DIR has to be defined by the build. Any message captured while loading is printed
    // on failure.
    EXPECT_TRUE(lib.loadDirectory(std::filesystem::path(FARM_DATA_DIR) / "sprites"))
        << log.text();
    // Keeps a directory without any sprites from passing as a success.
    EXPECT_GT(lib.size(), 0u);
}

}  // namespace
