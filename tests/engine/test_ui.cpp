// The UI layer: rect layout, panel group alpha, drawing order, hit tests,
// buttons, and text through SDL2_ttf with Unifont (headless).
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255};

// Gives each test a World, a UI system over it, and a screen and image of the same 200 by 100
// size, so a box in screen pixels can be compared directly with drawn pixels. The World comes
// first because the UI system is built from it.
struct Ui : ::testing::Test {
    World w;
    Screen screen{200, 100};
    UiSystem ui{w};
    Image image{200, 100, kBlack};

    // The component names must be registered before a scene can be loaded by name, and the screen
    // must be set before any box is computed. Services hold a pointer to it, so a later setSize is
    // noticed.
    void SetUp() override {
        registerUiComponents();
        w.services().screen = &screen;
    }

    // With referenceHeight left at 0 one unit is one screen pixel, which is what most expected
    // boxes below rely on.
    GameObject* canvas(int order = 0, float referenceHeight = 0) {
        GameObject* o = w.createObject("canvas");
        auto* c = o->addComponent<Canvas>();
        c->sortingOrder = order;
        c->referenceHeight = referenceHeight;
        return o;
    }
    // Positions here count upwards from the anchor, while the boxes and pixels the tests compare
    // count downwards from the top of the screen.
    GameObject* rect(GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
        GameObject* o = w.createObject("rect", parent);
        auto* r = o->addComponent<UiRect>();
        r->anchor = anchor;
        r->position = position;
        r->size = size;
        r->pivot = pivot;
        return o;
    }
    // A filled rectangle over the whole parent-sized box at the centre.
    GameObject* panel(GameObject* parent, Color color, Vec2 size = {200, 100}) {
        GameObject* o = rect(parent, {0.5f, 0.5f}, {}, size, {0.5f, 0.5f});
        o->addComponent<UiImage>()->color = color;
        return o;
    }
    GameObject* label(GameObject* parent, const std::string& text, const std::string& alignment) {
        GameObject* o = rect(parent, {0.5f, 0.5f}, {}, {180, 40}, {0.5f, 0.5f});  // box x 10..190, y 30..70
        auto* t = o->addComponent<UiText>();
        t->text = text;
        t->alignment = alignment;
        t->color = {1, 0, 0, 1};
        return o;
    }
    // Starts from black each time, so repeated calls do not blend over one another. The image
    // keeps the result, and tests may read further pixels from it.
    Rgba drawAt(int x, int y) {
        image.fill(kBlack);
        ui.draw(image);
        return image.at(x, y);
    }
};

void expectBox(const UiRect::Box& got, const UiRect::Box& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

// The minimums start beyond any test image and the maximums below zero, so the first inked pixel
// replaces all four. With no ink they keep these values, and count is 0.
struct Ink {
    int count = 0, minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
};
// Every pixel that differs from kBlack counts as ink, so the image must have been black before
// drawing. The bounds are inclusive: a width is maxX - minX + 1.
Ink inkOf(const Image& img) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y) != kBlack) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

// Take the second case: the bottom-left anchor is pixel (0, 100), and moving 10 right and 5 up
// puts the pivot at (10, 95). The pivot is the box's own bottom-left corner, so its top lies 10
// higher, at 85. The last two cases show that boxes beyond the screen are not clamped.
TEST_F(Ui, RectsPlaceByAnchorPositionAndPivotWithYUp) {
    struct Case {
        const char* what;
        Vec2 anchor, position, size, pivot;
        UiRect::Box want;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {}, {100, 50}, {0.5f, 0.5f}, {50, 25, 100, 50}},
        {"bottom-left, moved up and right", {0, 0}, {10, 5}, {20, 10}, {0, 0}, {10, 85, 20, 10}},
        {"top-right, moved in", {1, 1}, {-10, -5}, {20, 10}, {1, 1}, {170, 5, 20, 10}},
        {"sitting on the top edge", {0.5f, 1}, {}, {20, 10}, {0.5f, 0}, {90, -10, 20, 10}},
        {"right edge, pivot at left", {1, 0.5f}, {0, 20}, {20, 10}, {0, 0.5f}, {200, 25, 20, 10}},
    };
    GameObject* root = canvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectBox(rect(root, c.anchor, c.position, c.size, c.pivot)->getComponent<UiRect>()->screenBox(), c.want);
    }
}

TEST_F(Ui, NestedRectsAnchorInTheNearestRectAbove) {
    GameObject* root = canvas();
    GameObject* bar = rect(root, {0, 0}, {20, 10}, {100, 50}, {0, 0});
    // The pivot lands at (20, 90), and a height of 50 puts the top at 40.
    expectBox(bar->getComponent<UiRect>()->screenBox(), {20, 40, 100, 50});
    // A plain object in between does not take part in layout.
    GameObject* group = w.createObject("group", bar);
    group->setLocalPosition({500, 500, 0});
    GameObject* corner = rect(group, {1, 1}, {}, {10, 10}, {1, 1});
    // The top-right corner of bar is (120, 40), and the pivot there puts the 10-wide box at x 110.
    // The group's offset of 500 must not show up.
    expectBox(corner->getComponent<UiRect>()->screenBox(), {110, 40, 10, 10});
    GameObject* inner = rect(corner, {0, 0}, {2, 3}, {4, 4}, {0, 0});
    // Corner spans y 40 to 50, so its bottom-left is (110, 50). Moving 2 right and 3 up gives
    // (112, 47), and a height of 4 puts the top at 43.
    expectBox(inner->getComponent<UiRect>()->screenBox(), {112, 43, 4, 4});
}

TEST_F(Ui, CanvasScalesUnitsByScreenHeightOverReferenceHeight) {
    GameObject* root = canvas(0, 50);  // 2 screen pixels per unit on a 100-pixel-high screen
    auto* r = rect(root, {0, 0}, {5, 5}, {10, 10}, {0, 0})->getComponent<UiRect>();
    // Each unit is 100 / 50 = 2 pixels: the pivot is at (10, 90) and the box is 20 high, so it
    // starts at 70. After the resize a unit is 4 pixels, which gives (20, 180) and a top of 140.
    expectBox(r->screenBox(), {10, 70, 20, 20});
    screen.setSize(400, 200);  // follows the screen
    expectBox(r->screenBox(), {20, 140, 40, 40});
}

TEST_F(Ui, ScaleActsAboutThePivotOnTheRectAndItsChildren) {
    GameObject* root = canvas();
    GameObject* parent = rect(root, {0.5f, 0.5f}, {}, {100, 50}, {0.5f, 0.5f});
    parent->setLocalScale({2, 2, 1});
    GameObject* child = rect(parent, {0, 0}, {}, {10, 10}, {0, 0});
    expectBox(parent->getComponent<UiRect>()->screenBox(), {0, 0, 200, 100});
    // Doubled about its centre, the parent covers the whole screen, so its bottom-left corner is
    // (0, 100). The child inherits the factor: 10 units become 20 pixels and its top is at 80.
    expectBox(child->getComponent<UiRect>()->screenBox(), {0, 80, 20, 20});
}

TEST_F(Ui, ScaleZeroHidesTheElementAndEverythingUnderIt) {
    GameObject* root = canvas();
    GameObject* hud = panel(root, {1, 0, 0, 1}, {100, 50});
    label(hud, "HUD", "center");
    hud->addComponent<UiButton>();
    // Proves that the button can be hit to begin with; otherwise the null result after scaling
    // would say nothing.
    ASSERT_NE(ui.hitTest(100, 50), nullptr);
    hud->setLocalScale({0, 0, 1});
    ui.draw(image);
    EXPECT_EQ(inkOf(image).count, 0);
    EXPECT_EQ(ui.hitTest(100, 50), nullptr);
}

TEST_F(Ui, ACanvasUnderAnObjectScaledToNothingIsPutAway) {
    GameObject* holder = w.createObject("hud");
    GameObject* root = canvas();
    // The holder has neither rect nor canvas, so its scale can reach the UI through the object
    // tree alone.
    root->setParent(holder);
    GameObject* p = panel(root, {1, 0, 0, 1}, {100, 50});
    p->addComponent<UiButton>();
    ASSERT_NE(ui.hitTest(100, 50), nullptr);
    holder->setLocalScale({0, 0, 1});
    ui.draw(image);
    EXPECT_EQ(inkOf(image).count, 0);
    EXPECT_EQ(ui.hitTest(100, 50), nullptr);
    holder->setLocalScale({1, 1, 1});
    // Restoring the scale must bring the hit back, so an earlier zero scale may not be remembered.
    EXPECT_NE(ui.hitTest(100, 50), nullptr);
}

TEST_F(Ui, PanelGroupAlphasMultiplyDownTheTree) {
    struct Case {
        float canvasAlpha, imageAlpha;
        uint8_t red;
    };
    // Alphas multiply: 0.5 * 0.5 * 255 is about 64, and a single 0.5 gives about 128. The
    // comparison allows a difference of 1 for rounding.
    const Case cases[] = {{1, 1, 255}, {0.5f, 1, 128}, {1, 0.5f, 128}, {0.5f, 0.5f, 64}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvasAlpha << " x " << c.imageAlpha);
        // A fresh World per case keeps the red squares of earlier cases from being drawn too. The
        // image is shared, so it has to be refilled before drawing.
        World world;
        world.services().screen = &screen;
        GameObject* root = world.createObject("canvas");
        root->addComponent<Canvas>();
        root->addComponent<PanelGroup>()->alpha = c.canvasAlpha;
        GameObject* red = world.createObject("red", root);
        red->addComponent<UiRect>()->size = {20, 20};
        red->addComponent<UiImage>()->color = {1, 0, 0, 1};
        red->addComponent<PanelGroup>()->alpha = c.imageAlpha;
        UiSystem system(world);
        image.fill(kBlack);
        system.draw(image);
        EXPECT_NEAR(image.at(100, 50).r, c.red, 1);
        EXPECT_EQ(image.at(100, 50).g, 0);
        EXPECT_EQ(image.at(0, 0), kBlack);  // outside the box
    }
}

TEST_F(Ui, CanvasesDrawBySortingOrderAndLaterSiblingsOnTop) {
    // Created first but given the higher order, so creation order and sorting order disagree and
    // the result shows which one counts.
    GameObject* front = canvas(1);
    GameObject* back = canvas(0);  // made later, still below
    panel(back, {0, 0, 1, 1});
    GameObject* green = panel(front, {0, 1, 0, 1}, {20, 20});
    panel(front, {1, 1, 1, 1}, {20, 20});
    EXPECT_EQ(drawAt(100, 50), (Rgba{255, 255, 255, 255}));
    // Lies outside the 20 by 20 squares in the middle, so the blue panel of the lower canvas
    // shows.
    EXPECT_EQ(drawAt(10, 10), (Rgba{0, 0, 255, 255}));
    green->setAsLastSibling();
    EXPECT_EQ(drawAt(100, 50), (Rgba{0, 255, 0, 255}));
    front->setActive(false);
    EXPECT_EQ(drawAt(100, 50), (Rgba{0, 0, 255, 255}));
}

TEST_F(Ui, SpritesScaleNearestToTheBoxAndTakeTheTint) {
    SpriteLibrary sprites;
    SpriteAsset two;
    two.name = "two";
    two.pixels = Image(2, 1, {255, 255, 255, 255});
    // One white and one grey pixel. Stretched to 20 pixels, each covers 10 columns, so nearest
    // sampling gives a hard edge between x 9 and x 10.
    two.pixels.at(1, 0) = {128, 128, 128, 255};
    sprites.add(two);
    w.services().sprites = &sprites;
    GameObject* o = rect(canvas(), {0, 0}, {}, {20, 10}, {0, 0});  // x 0..20, y 90..100
    auto* img = o->addComponent<UiImage>();
    img->spriteName = "two";
    img->color = {1, 0, 0, 1};
    EXPECT_EQ(drawAt(9, 95), (Rgba{255, 0, 0, 255}));
    // The tint multiplies channel by channel: grey 128 times red 1 stays 128, and times 0 gives 0.
    EXPECT_EQ(image.at(10, 95), (Rgba{128, 0, 0, 255}));
    EXPECT_EQ(image.at(20, 95), kBlack);

    LogCapture log;
    img->spriteName = "gone";
    EXPECT_EQ(drawAt(15, 95), (Rgba{255, 0, 0, 255}));  // a plain rectangle, said once
    ui.draw(image);
    EXPECT_TRUE(log.contains("'gone'"));
    // The first and last match being the same place means the name was logged once over two draws.
    // Both searches would also agree on finding nothing, which the check before this rules out.
    EXPECT_EQ(log.text().find("'gone'"), log.text().rfind("'gone'"));
}

// Whatever lay there before, each channel its own value.
void pattern(Image& img) {
    // The casts wrap modulo 256, so neighbouring pixels differ strongly: at x = 7 the red value
    // 259 becomes 3. The result depends on the coordinates alone, so two calls give the same
    // background.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.at(x, y) = {uint8_t(x * 37), uint8_t(y * 53), uint8_t(x * y), uint8_t((x + y) * 7)};
}

// A large translucent rectangle is painted through a table per channel; it must
// come out as the same rectangle painted in small pieces, pixel by pixel.
TEST_F(Ui, LargeTranslucentFillsMatchSmallPieces) {
    struct Case {
        Color color;
        float group;
    };
    // Translucency comes from the colour in the first case, from the group in the second, and is
    // nearly nothing in the third, where rounding differences would show most.
    const Case cases[] = {{{0.3f, 0.6f, 0.9f, 0.37f}, 1}, {{0.2f, 0.8f, 0.4f, 1}, 0.45f}, {{0.9f, 0.1f, 0.5f, 0.02f}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color.a << " in a group of " << c.group);
        World world;
        world.services().screen = &screen;
        UiSystem system(world);
        GameObject* root = world.createObject("canvas");
        root->addComponent<Canvas>();
        root->addComponent<PanelGroup>()->alpha = c.group;
        // Anchor and pivot are both the top-left corner, and y is negated because layout counts
        // upwards, so callers can pass pixel coordinates.
        auto piece = [&](GameObject* parent, float x, float y, Vec2 size) {  // top-left corner in screen pixels
            GameObject* o = world.createObject("piece", parent);
            auto* r = o->addComponent<UiRect>();
            r->anchor = {0, 1}, r->pivot = {0, 1}, r->position = {x, -y}, r->size = size;
            o->addComponent<UiImage>()->color = c.color;
        };
        GameObject* whole = world.createObject("whole", root);
        piece(whole, 20, 10, {160, 80});
        GameObject* pieces = world.createObject("pieces", root);
        // 16 by 8 tiles of 10 pixels cover exactly the 160 by 80 area of the whole. They must not
        // overlap, or the shared pixels would be blended twice.
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 8; ++j) piece(pieces, 20.0f + 10 * i, 10.0f + 10 * j, {10, 10});
        pieces->setActive(false);
        pattern(image);
        system.draw(image);
        // A copy, because the same image is repainted for the pieces. Just one of the two groups
        // is active in each draw.
        const Image once = image;
        whole->setActive(false);
        pieces->setActive(true);
        pattern(image);
        system.draw(image);
        size_t differ = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) differ += !(image.pixels[i] == once.pixels[i]);
        EXPECT_EQ(differ, 0u);
        EXPECT_NE(once.at(100, 50), Image(image.width, image.height).at(100, 50));
    }
}

TEST_F(Ui, AnOpaqueRectangleCoversWhateverLayBelow) {
    GameObject* o = rect(canvas(), {0, 1}, {20, -10}, {160, 80}, {0, 1});  // x 20..180, y 10..90
    o->addComponent<UiImage>()->color = {1, 0.5f, 0, 1};
    pattern(image);
    const Image before = image;
    ui.draw(image);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The box is half-open: column 20 is painted and column 180 is not, likewise rows 10
            // and 90.
            const bool inside = x >= 20 && x < 180 && y >= 10 && y < 90;
            const Rgba want = inside ? Rgba{255, 128, 0, 255} : before.at(x, y);
            // Fatal on purpose: a wrong fill stops at the first bad pixel and does not report
            // thousands.
            ASSERT_EQ(image.at(x, y), want) << x << ", " << y;
        }
}

// The UI finds an object's components once; it must notice them come and go.
TEST_F(Ui, ComponentsAndCanvasesThatComeLaterOrGoAreSeen) {
    GameObject* root = canvas();
    GameObject* o = rect(root, {0.5f, 0.5f}, {}, {20, 20}, {0.5f, 0.5f});
    // A rect without an image draws nothing, but this draw makes the UI look at the object before
    // its image exists.
    EXPECT_EQ(drawAt(100, 50), kBlack);
    auto* img = o->addComponent<UiImage>();
    img->color = {0, 1, 0, 1};
    EXPECT_EQ(drawAt(100, 50), (Rgba{0, 255, 0, 255}));
    root->getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(drawAt(100, 50), kBlack);
    root->getComponent<Canvas>()->setEnabled(true);
    EXPECT_EQ(drawAt(100, 50), (Rgba{0, 255, 0, 255}));
    w.destroy(img);  // gone at once
    EXPECT_EQ(drawAt(100, 50), kBlack);
    // Runs the end of a frame, with no time passing, before another image is added to the same
    // object.
    w.frame(0);
    o->addComponent<UiImage>()->color = {0, 0, 1, 1};
    EXPECT_EQ(drawAt(100, 50), (Rgba{0, 0, 255, 255}));
    // A rect that goes leaves its image filling the whole canvas.
    w.destroy(o->getComponent<UiRect>());
    w.frame(0);
    // The old 20 by 20 box covered x 90 to 110 and y 40 to 60, so blue at (5, 5) can come only
    // from the image filling the canvas.
    EXPECT_EQ(drawAt(5, 5), (Rgba{0, 0, 255, 255}));
}

TEST_F(Ui, HitTestPicksTheTopMostTargetAndRespectsGroupsAndButtons) {
    GameObject* root = canvas();
    GameObject* back = panel(root, {0, 0, 1, 1});
    GameObject* holder = w.createObject("holder", root);
    GameObject* front = rect(holder, {0.5f, 0.5f}, {}, {20, 20}, {0.5f, 0.5f});
    // Front has no image; the button alone makes it a target for hits.
    auto* button = front->addComponent<UiButton>();
    GameObject* deco = panel(root, {1, 1, 1, 0.5f}, {20, 20});  // on top, but lets hits through
    deco->getComponent<UiImage>()->raycastTarget = false;

    EXPECT_EQ(ui.hitTest(100, 50), front);
    EXPECT_EQ(ui.hitTest(5, 5), back);
    // Even the full-screen panel is not hit by a point left of the screen.
    EXPECT_EQ(ui.hitTest(-1, 5), nullptr);

    button->interactable = false;
    // A button that is not interactable does not swallow the hit; it falls through to the panel
    // behind.
    EXPECT_EQ(ui.hitTest(100, 50), back);
    button->interactable = true;

    // Put on the parent, not on front itself, so the checks show that a group governs the objects
    // under it. Either blocksRaycasts off or an alpha of 0 is enough to let hits pass.
    auto* group = holder->addComponent<PanelGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(ui.hitTest(100, 50), back);
    group->blocksRaycasts = true;
    group->alpha = 0;
    EXPECT_EQ(ui.hitTest(100, 50), back);
    group->alpha = 1;
    EXPECT_EQ(ui.hitTest(100, 50), front);

    front->setActive(false);
    EXPECT_EQ(ui.hitTest(100, 50), back);
}

// The registry creates Door from scene data, so the test cannot hand it a list directly. It points
// at a local vector of the test and must be set before open can run; it is cleared at the end so
// it does not outlive that vector.
std::vector<std::string>* gCalls = nullptr;

struct Door : Component {
    void open() { gCalls->push_back("open"); }
    // Maps the method name used in the scene to the member function. The table is static, so the
    // returned pointer stays valid and all doors share it.
    const MessageTable* messages() const override {
        static const MessageTable table{{"open", &Door::open}};
        return &table;
    }
};

TEST_F(Ui, ButtonsLoadFromDataAndClickCallsThenSendsTheMessage) {
    // Has to precede the load, because the scene refers to this type by name.
    ComponentRegistry::instance().add<Door>("testDoor");
    const json scene = json::parse(R"({"objects": [
        {"id": "door", "name": "door", "components": [{"type": "testDoor"}]},
        {"id": "hud", "name": "hud", "components": [
            {"type": "canvas", "fields": {"sortingOrder": 3, "referenceHeight": 512}},
            {"type": "panelGroup", "fields": {"alpha": 0.5, "blocksRaycasts": false}}],
         "children": [{"id": "knob", "name": "knob", "components": [
            {"type": "uiRect", "fields": {"anchor": [0, 1], "position": [4, -4], "size": [30, 10], "pivot": [0, 1]}},
            {"type": "uiImage", "fields": {"spriteName": "knob", "color": "#ff0000", "raycastTarget": false}},
            {"type": "uiText", "fields": {"text": "Open", "fontSize": 8, "color": "#ffffff", "alignment": "left"}},
            {"type": "uiButton", "fields": {"interactable": true, "target": "door", "method": "open"}}]}]}]})");
    ASSERT_TRUE(w.loadSceneFromJson(scene, "hud.json"));
    GameObject* knob = w.find("hud/knob");
    // Fatal on failure, as everything below reads through this pointer.
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(w.find("hud")->getComponent<Canvas>()->sortingOrder, 3);
    EXPECT_FALSE(w.find("hud")->getComponent<PanelGroup>()->blocksRaycasts);
    EXPECT_EQ(knob->getComponent<UiRect>()->size, (Vec2{30, 10}));
    EXPECT_EQ(knob->getComponent<UiImage>()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(knob->getComponent<UiText>()->alignment, "left");

    std::vector<std::string> calls;
    gCalls = &calls;
    auto* button = knob->getComponent<UiButton>();
    button->onClick = [&] { calls.push_back("onClick"); };
    button->click();
    // The callback set in code runs first, then the message named in the data reaches the door.
    EXPECT_EQ(calls, (std::vector<std::string>{"onClick", "open"}));

    button->interactable = false;
    button->click();
    // A click on a button that is not interactable does neither, so the count stays at 2.
    EXPECT_EQ(calls.size(), 2u);

    button->interactable = true;
    w.destroy(w.find("door"));  // a target that is gone is skipped
    button->click();
    // With the door destroyed only onClick adds an entry, taking the count from 2 to 3.
    EXPECT_EQ(calls.size(), 3u);
    gCalls = nullptr;
}

TEST_F(Ui, TextInksInsideItsBoxInItsColour) {
    label(canvas(), "Harvest", "center");
    ui.draw(image);
    const Ink ink = inkOf(image);
    // Fatal, because without ink the bounds below would still hold their start values.
    ASSERT_GT(ink.count, 20);
    EXPECT_GE(ink.minX, 10);
    // The box ends at x 190 and y 70, so 189 and 69 are the last pixels inside it.
    EXPECT_LE(ink.maxX, 189);
    EXPECT_GE(ink.minY, 30);
    EXPECT_LE(ink.maxY, 69);
    // A few pixels of tolerance are needed, since the shapes of the letters do not fill their line
    // evenly.
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 100, 4);  // centred both ways
    EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 50, 4);
    // Red text over black can change just the red channel, including at partly covered edges.
    for (const Rgba& p : image.pixels) EXPECT_TRUE(p.g == 0 && p.b == 0);
}

TEST_F(Ui, TextAlignmentMovesTheInk) {
    GameObject* o = label(canvas(), "Hay", "left");
    ui.draw(image);
    const Ink left = inkOf(image);
    o->getComponent<UiText>()->alignment = "right";
    image.fill(kBlack);
    ui.draw(image);
    const Ink right = inkOf(image);
    // The box spans 10 to 190, and the 2 or 3 pixels of slack allow for blank space at the sides
    // of the letters.
    EXPECT_LE(left.minX, 12);
    EXPECT_GE(right.maxX, 187);
    EXPECT_LE(right.maxX, 189);
    EXPECT_EQ(left.maxX - left.minX, right.maxX - right.minX);  // the same word, moved
}

TEST_F(Ui, TextLinesSplitAtNewlinesAndStayCentred) {
    GameObject* o = label(canvas(), "Hay", "center");
    ui.draw(image);
    const Ink one = inkOf(image);
    o->getComponent<UiText>()->text = "Hay\nHay";
    image.fill(kBlack);
    ui.draw(image);
    const Ink two = inkOf(image);
    // Two equal lines that do not overlap ink exactly twice as many pixels. They also need more
    // than twice the height, because of the gap between them.
    EXPECT_EQ(two.count, 2 * one.count);
    EXPECT_GT(two.maxY - two.minY, 2 * (one.maxY - one.minY));
    EXPECT_NEAR((two.minY + two.maxY) / 2.0, 50, 4);
}

TEST_F(Ui, TextSizeFollowsTheCanvasScale) {
    label(canvas(0, 50), "Hay", "center");  // 16 units at 2 pixels a unit
    ui.draw(image);
    const Ink big = inkOf(image);
    World other;
    other.services().screen = &screen;
    GameObject* root = other.createObject("canvas");
    // This canvas has no reference height, so its text is drawn at one pixel per unit and serves
    // as the measure for the doubled one.
    root->addComponent<Canvas>();
    GameObject* o = other.createObject("label", root);
    o->addComponent<UiRect>()->size = {180, 40};
    o->addComponent<UiText>()->text = "Hay";
    UiSystem plain(other);
    image.fill(kBlack);
    plain.draw(image);
    const Ink small = inkOf(image);
    // Bounds are inclusive, so 1 is added to get a width. The small tolerance allows for the
    // rounding of letter shapes at the two sizes.
    EXPECT_NEAR(big.maxX - big.minX + 1, 2 * (small.maxX - small.minX + 1), 2);
}

// Rendered texts are kept; after each change the kept one must look like a new label.
TEST_F(Ui, KeptTextMatchesAFreshLabelAfterEachChange) {
    struct Step {
        const char* text;
        int size;
        Color color;
        const char* alignment;
    };
    // The early steps change text, size and colour one at a time, so a kept rendering that ignores
    // one of them is caught. Later ones change several at once, pass through an empty text, and
    // return to the first word and size in another colour and alignment.
    const Step steps[] = {
        {"Hay", 16, {1, 0, 0, 1}, "center"},
        {"Harvest", 16, {1, 0, 0, 1}, "center"},
        {"Harvest", 24, {1, 0, 0, 1}, "center"},
        {"Harvest", 24, {0, 0.5f, 1, 0.5f}, "center"},
        {"Two\nlines", 24, {0, 0.5f, 1, 0.5f}, "left"},
        {"", 24, {0, 0.5f, 1, 0.5f}, "left"},
        {"Hay", 16, {1, 1, 1, 1}, "right"},
    };
    GameObject* root = canvas();
    GameObject* kept = label(root, "Hay", "center");
    auto set = [](GameObject* o, const Step& step) {
        auto* t = o->getComponent<UiText>();
        t->text = step.text, t->fontSize = step.size, t->color = step.color, t->alignment = step.alignment;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        set(kept, step);
        // Both draws start from the same pattern, so translucent text blends with equal
        // backgrounds and the images can be compared pixel by pixel.
        pattern(image);
        ui.draw(image);
        const Image keptImage = image;
        // Hidden so that the second draw holds the fresh label alone; with both visible,
        // translucent text would be blended twice.
        kept->setActive(false);
        GameObject* fresh = label(root, step.text, step.alignment);
        set(fresh, step);
        pattern(image);
        ui.draw(image);
        size_t differ = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) differ += !(image.pixels[i] == keptImage.pixels[i]);
        EXPECT_EQ(differ, 0u);
        // No frame runs between the steps, so this relies on a destroyed label disappearing from
        // drawing at once.
        w.destroy(fresh);
        kept->setActive(true);
    }
}

TEST_F(Ui, JapaneseKoreanAndTraditionalChineseDraw) {
    // A single label goes through all three scripts, so each text must also replace the one drawn
    // before it.
    GameObject* o = label(canvas(), "", "center");
    for (const char* text : {"こんにちは", "안녕하세요", "農場與狗"}) {
        SCOPED_TRACE(text);
        o->getComponent<UiText>()->text = text;
        image.fill(kBlack);
        ui.draw(image);
        // Checks that a fair amount of ink appears, not the shapes of the characters.
        EXPECT_GT(inkOf(image).count, 30);
    }
}

}  // namespace
