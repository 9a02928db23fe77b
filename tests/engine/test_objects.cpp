// Scene objects: hierarchy and transforms, finding, deferred destroy behind
// weak references, lifecycle order, messages.
#include <gtest/gtest.h>

#include <functional>

#include "engine/log.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

std::vector<std::string>* gEvents = nullptr;

struct Recorder : Component {
    std::string label = "r";
    static void fields(Fields& f) { f.add("label", &Recorder::label); }
    void note(const std::string& e) {
        if (gEvents) gEvents->push_back(label + "." + e);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onApplicationPause(bool p) override { note(p ? "pause(true)" : "pause(false)"); }
    void onApplicationFocus(bool f) override { note(f ? "focus(true)" : "focus(false)"); }
    void onDestroy() override { note("destroy"); }
};

struct Answerer : Component {
    int runs = 0;
    std::string lastArg;
    void run() { ++runs; }
    void setName(std::string s) { lastArg = std::move(s); }
    void fail() { throw std::runtime_error("handler failed"); }
    const MessageTable* messages() const override {
        static const MessageTable table{{"run", &Answerer::run}, {"setName", &Answerer::setName}, {"fail", &Answerer::fail}};
        return &table;
    }
};

struct Events : ::testing::Test {
    std::vector<std::string> events;
    void SetUp() override {
        gEvents = &events;
        ComponentRegistry::instance().add<Recorder>("testRecorder");
    }
    void TearDown() override { gEvents = nullptr; }
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Hierarchy, ReparentingKeepsTheWorldTransformUnderAMirroredParent) {
    World w;
    GameObject* parent = w.createObject("father");
    parent->setLocalPosition({100, 182, 0});
    parent->setLocalScale({-1, 1, 1});  // facing left
    GameObject* hay = w.createObject("hay");
    hay->setLocalPosition({90, 190, 2});
    hay->setLocalRotation(30);

    hay->setParent(parent);
    expectNear(hay->position(), {90, 190, 2});
    expectNear(hay->localPosition(), {10, 8, 2});  // mirrored: world x 90 is local +10
    EXPECT_NEAR(hay->rotation(), 30, 1e-3);
    expectNear(hay->lossyScale(), {1, 1, 1});

    // Back out: still where it was, with a positive horizontal scale.
    hay->setParent(nullptr);
    expectNear(hay->position(), {90, 190, 2});
    expectNear(hay->localScale(), {1, 1, 1});
    EXPECT_NEAR(hay->localRotation(), 30, 1e-3);

    // A left-facing child detached from an unmirrored parent keeps its sign in x.
    GameObject* dog = w.createObject("dog", parent);
    dog->setLocalScale({1, 1, 1});
    dog->setParent(nullptr);
    expectNear(dog->localScale(), {-1, 1, 1});
    EXPECT_NEAR(dog->localRotation(), 0, 1e-3);

    // Without keepWorld the local values stay.
    GameObject* box = w.createObject("box");
    box->setLocalPosition({5, 5, 0});
    box->setParent(parent, false);
    expectNear(box->localPosition(), {5, 5, 0});
    expectNear(box->position(), {95, 187, 0});
}

// The world matrix as the chain gives it, multiplied from the object up.
Affine2 chainMatrix(const GameObject& o) {
    Affine2 m = Affine2::trs(o.localPosition(), o.localRotation(), o.localScale());
    for (const GameObject* p = o.parent(); p; p = p->parent())
        m = Affine2::trs(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

bool sameBits(const Affine2& x, const Affine2& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty && x.tz == y.tz &&
           x.sz == y.sz;
}

// Cached world transforms follow every change above them, to the last bit.
TEST(Hierarchy, CachedWorldTransformsFollowEveryChangeAboveThem) {
    World w;
    GameObject* root = w.createObject("root");
    GameObject* mid = w.createObject("mid", root);
    GameObject* leaf = w.createObject("leaf", mid);
    GameObject* other = w.createObject("other");
    root->setLocalPosition({0.1f, 0.2f, 0});
    mid->setLocalPosition({0.7f, -0.3f, 1});
    mid->setLocalRotation(33);
    leaf->setLocalPosition({1.3f, 2.9f, 0});
    other->setLocalPosition({-5, 4, 0});
    other->setLocalScale({-1, 2, 1});
    const std::vector<std::function<void()>> changes = {
        [&] { root->setLocalPosition({3.3f, -1.1f, 0}); },
        [&] { root->setLocalRotation(-71); },
        [&] { mid->setLocalScale({2, 0.5f, 1}); },
        [&] { leaf->setPosition({9, 9, 0}); },
        [&] { mid->setParent(other); },
        [&] { leaf->setParent(root, false); },
        [&] { other->setLocalRotation(12.5f); },
        [&] { leaf->setParent(nullptr); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Read first, so every object holds a cached matrix when the change comes.
        for (GameObject* o : {root, mid, leaf, other}) (void)o->localToWorld(), (void)o->rotation();
        changes[i]();
        for (GameObject* o : {root, mid, leaf, other}) {
            SCOPED_TRACE("change " + std::to_string(i) + ", " + o->name);
            EXPECT_TRUE(sameBits(o->localToWorld(), chainMatrix(*o)));
            EXPECT_EQ(o->position().x, o->parent() ? chainMatrix(*o->parent()).apply(o->localPosition()).x
                                                   : o->localPosition().x);
        }
    }
    // The rotation read off the cache moves with a turn above.
    const float before = mid->rotation();
    other->setLocalRotation(42.5f);
    EXPECT_NEAR(mid->rotation() - before, 30, 1e-3f);
}

struct Ticker : Component {
    int updates = 0;
    void update() override { ++updates; }
};
struct Switcher : Component {
    std::vector<Component*> targets;
    void update() override {
        for (Component* c : targets) c->setEnabled(true);
        targets.clear();
    }
};

// A component switched back on during the update pass is updated in that pass when
// it comes later in creation order, and from the next frame on when it came earlier.
TEST(Frame, AComponentSwitchedOnMidPassIsUpdatedWhenItComesLater) {
    World w;
    auto* early = w.createObject("early")->addComponent<Ticker>();
    auto* switcher = w.createObject("switcher")->addComponent<Switcher>();
    auto* late = w.createObject("late")->addComponent<Ticker>();
    w.frame(1.0 / 60);
    early->setEnabled(false);
    late->setEnabled(false);
    w.frame(1.0 / 60);
    EXPECT_EQ(early->updates, 1);
    EXPECT_EQ(late->updates, 1);
    switcher->targets = {early, late};
    w.frame(1.0 / 60);
    EXPECT_EQ(early->updates, 1);
    EXPECT_EQ(late->updates, 2);
    w.frame(1.0 / 60);
    EXPECT_EQ(early->updates, 2);
    EXPECT_EQ(late->updates, 3);
}

TEST(Hierarchy, ParentingUnderOwnDescendantIsRefused) {
    World w;
    LogCapture log;
    GameObject* a = w.createObject("a");
    GameObject* b = w.createObject("b", a);
    a->setParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    EXPECT_TRUE(log.contains("descendant"));
}

TEST(Finding, TagsNamesPathsAndComponents) {
    World w;
    GameObject* main = w.createObject("main");
    main->tag = "Main";
    GameObject* house = w.createObject("house");
    GameObject* door = w.createObject("door", house);
    GameObject* knob = w.createObject("knob", door);
    GameObject* other = w.createObject("other");
    other->tag = "Main";
    door->addComponent<Answerer>();
    Answerer* hidden = knob->addComponent<Answerer>();

    EXPECT_EQ(w.findWithTag("Main"), main);
    EXPECT_EQ(w.findAllWithTag("Main").size(), 2u);
    EXPECT_EQ(w.find("door"), door);
    EXPECT_EQ(w.find("house/door/knob"), knob);
    EXPECT_EQ(house->findPath("door/knob"), knob);
    EXPECT_EQ(house->findChild("knob"), nullptr);  // not a direct child
    EXPECT_EQ(house->findPath("door/nothing"), nullptr);

    door->setActive(false);
    EXPECT_EQ(w.find("door"), nullptr);
    EXPECT_EQ(w.find("house/door/knob"), nullptr);
    EXPECT_EQ(house->findPath("door/knob"), knob);  // child lookups see inactive ones
    EXPECT_TRUE(w.findObjectsOfType<Answerer>().empty());
    auto all = w.findObjectsOfType<Answerer>(true);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.back(), hidden);
    EXPECT_EQ(house->getComponentInChildren<Answerer>(true), door->getComponent<Answerer>());
}

TEST(Destroy, ReadsAsGoneAtOnceAndIsFreedAtTheEndOfTheFrame) {
    World w;
    GameObject* cart = w.createObject("cart");
    GameObject* wheel = w.createObject("wheel", cart);
    Answerer* a = wheel->addComponent<Answerer>();
    Ref<GameObject> cartRef = cart, wheelRef = wheel;
    Ref<Answerer> compRef = a;

    w.destroy(cart);
    EXPECT_FALSE(cartRef);
    EXPECT_FALSE(wheelRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(w.find("cart"), nullptr);
    EXPECT_EQ(w.find("wheel"), nullptr);
    EXPECT_FALSE(w.sendMessage(wheel, "run"));  // memory still there this frame
    w.frame(0.1);
    EXPECT_TRUE(w.objects().empty());
    EXPECT_FALSE(w.sendMessage(wheelRef.get(), "run"));

    // A new object in the reused slot is not mistaken for the old one.
    GameObject* fresh = w.createObject("fresh");
    EXPECT_FALSE(cartRef);
    EXPECT_FALSE(wheelRef);
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST(Destroy, AComponentAloneGoesAtTheEndOfTheFrame) {
    World w;
    GameObject* o = w.createObject("o");
    Answerer* a = o->addComponent<Answerer>();
    Ref<Answerer> ref = a;
    w.destroy(a);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->getComponent<Answerer>(), nullptr);
    EXPECT_FALSE(w.sendMessage(o, "run"));
    w.frame(0.1);
    EXPECT_TRUE(o->components().empty());
}

TEST_F(Events, LifecycleOrderAndPauseFocusOrder) {
    World w;
    GameObject* o = w.createObject("o");
    o->addComponent<Recorder>()->label = "a";
    w.frame(0.1);
    w.frame(0.1);
    w.setApplicationPaused(true);
    w.setApplicationPaused(false);
    o->setActive(false);
    w.frame(0.1);  // no update while inactive
    o->setActive(true);
    w.destroy(o);
    w.frame(0.1);
    // The label is set after awake and enable ran, so those two carry the default label.
    EXPECT_EQ(events, (std::vector<std::string>{"r.awake", "r.enable", "a.start", "a.update", "a.update",
                                                "a.pause(true)", "a.focus(false)", "a.focus(true)", "a.pause(false)",
                                                "a.disable", "a.enable", "a.disable", "a.destroy"}));
}

TEST_F(Events, ComponentsOfAnInactiveObjectWaitForActivation) {
    World w;
    GameObject* o = w.createObject("o");
    o->setActive(false);
    o->addComponent<Recorder>();
    w.frame(0.1);
    EXPECT_TRUE(events.empty());
    o->setActive(true);
    w.frame(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update"}));
}

TEST(Messages, AnswerersNonAnswerersAndArguments) {
    World w;
    GameObject* o = w.createObject("scene");
    Answerer* a = o->addComponent<Answerer>();
    Answerer* b = o->addComponent<Answerer>();
    EXPECT_TRUE(w.sendMessage(o, "run"));
    EXPECT_EQ(a->runs, 1);
    EXPECT_EQ(b->runs, 1);
    EXPECT_TRUE(w.sendMessage(o, "run", "ignored"));  // a handler without a parameter answers too
    EXPECT_EQ(a->runs, 2);
    EXPECT_TRUE(w.sendMessage(o, "setName", "dog"));
    EXPECT_EQ(a->lastArg, "dog");
    EXPECT_FALSE(w.sendMessage(o, "loop"));
    EXPECT_FALSE(w.sendMessage(nullptr, "run"));
    o->setActive(false);
    EXPECT_FALSE(w.sendMessage(o, "run"));
    EXPECT_EQ(a->runs, 2);
    o->setActive(true);
    LogCapture log;
    EXPECT_TRUE(w.sendMessage(o, "fail"));  // a throwing handler is logged, the game goes on
    EXPECT_TRUE(log.contains("handler failed"));
    EXPECT_TRUE(log.contains("scene"));
}

TEST(Exceptions, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Bad : Component {
        void update() override { throw std::runtime_error("bad update"); }
    };
    struct Good : Component {
        int n = 0;
        void update() override { ++n; }
    };
    World w;
    LogCapture log;
    w.createObject("bad")->addComponent<Bad>();
    Good* g = w.createObject("good")->addComponent<Good>();
    w.runFrames(3, 0.1);
    EXPECT_EQ(g->n, 3);
    EXPECT_TRUE(log.contains("bad update"));
    EXPECT_TRUE(log.contains("bad"));
}

}  // namespace
