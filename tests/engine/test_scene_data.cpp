// Scene files: loading, references, templates and copies, the errors bad data
// gives, and scene changes at the end of the frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "engine/log.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

// Runs the world's scene loader on a fixture scene called "yard", on JSON written in the tests and
// on part files in a temporary folder, then checks the objects it built or the errors it logged.
// Lamp is registered as a component type with fields of many kinds, so a scene can exercise each
// conversion and each sort of reference. The tests of refused scenes load "yard" first, because
// they must show that a failed load leaves the running scene as it was. Registration and the data
// directory come before any load, as the loader needs both.
struct Lamp : Component {
    std::string label;
    float power = 1;
    int count = 0;
    bool on = false;
    Color tint;
    std::vector<Vec3> spots;
    AnimationCurve curve;
    DateTime when;
    Ref<GameObject> target;
    // Read from the key "template", which is a C++ keyword and so cannot be the member's name.
    Ref<GameObject> templateRef;
    // The id in the data may be that of a Lamp itself or of an object that carries one; an object
    // without a Lamp is an error.
    Ref<Lamp> partner;
    // Left out of fields(), so scene data cannot set it and it counts real wake-ups alone.
    int awakeCount = 0;
    static void fields(Fields& f) {
        f.add("label", &Lamp::label)
            .add("power", &Lamp::power)
            .add("count", &Lamp::count)
            .add("on", &Lamp::on)
            .add("tint", &Lamp::tint)
            .add("spots", &Lamp::spots)
            .add("curve", &Lamp::curve)
            .add("when", &Lamp::when)
            .add("target", &Lamp::target)
            .add("template", &Lamp::templateRef)
            .add("partner", &Lamp::partner);
    }
    void awake() override { ++awakeCount; }
    // Has no end of its own, so a stopped glow() was stopped from outside, by the scene change
    // under test.
    Routine glow() {
        for (;;) co_await nextFrame();
    }
};

struct SceneData : ::testing::Test {
    World w;
    void SetUp() override {
        ComponentRegistry::instance().add<Lamp>("testLamp");
        w.setDataDirectory(FARM_TEST_FIXTURES);
    }
    // Loads a scene from text, returning the error log.
    std::string loadText(const std::string& text) {
        // Captures from here on, so the returned text holds this load's messages and none from
        // earlier loads.
        LogCapture log;
        // The text must be valid JSON, since parse() throws otherwise; the refusal has to come
        // from the loader. "bad.json" is just the name used in messages. EXPECT is needed because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_FALSE(w.loadSceneFromJson(json::parse(text), "bad.json"));
        return log.text();
    }
};

TEST_F(SceneData, LoadsObjectsFieldsAndReferences) {
    ASSERT_TRUE(w.loadSceneNow("yard"));
    GameObject* house = w.find("house");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->localScale(), (Vec3{-1, 1, 1}));
    EXPECT_EQ(house->localPosition(), (Vec3{10, 182, 1}));
    Lamp* lamp = house->getComponent<Lamp>();
    ASSERT_NE(lamp, nullptr);
    // Awake has run by the time loadSceneNow() returns, without a frame in between.
    EXPECT_EQ(lamp->awakeCount, 1);
    EXPECT_EQ(lamp->label, "house");
    EXPECT_FLOAT_EQ(lamp->power, 0.5f);
    EXPECT_EQ(lamp->count, 3);
    EXPECT_TRUE(lamp->on);
    // A channel of 128 out of 255 becomes a float of about 0.502.
    EXPECT_FLOAT_EQ(lamp->tint.g, 128.0f / 255.0f);
    // Has to stop the test on failure, because the next check indexes the second element.
    ASSERT_EQ(lamp->spots.size(), 2u);
    EXPECT_EQ(lamp->spots[1], (Vec3{3, 4, 5}));
    EXPECT_FLOAT_EQ(lamp->curve.evaluate(0.5f), 0.5f);
    EXPECT_EQ(lamp->when, DateTime::make(2020, 5, 25, 11, 20, 56));
    // An inactive object can be referred to; an object id stands for its component.
    ASSERT_TRUE(lamp->target);
    EXPECT_EQ(lamp->target->name, "door");
    EXPECT_FALSE(lamp->target->activeInHierarchy());
    ASSERT_TRUE(lamp->partner);
    EXPECT_EQ(lamp->partner->label, "core");
    // Templates are neither active nor found.
    ASSERT_TRUE(lamp->templateRef);
    EXPECT_TRUE(lamp->templateRef->isTemplate());
    EXPECT_EQ(w.find("tuft"), nullptr);
    EXPECT_EQ(w.findTemplate("tuft"), lamp->templateRef.get());
}

TEST_F(SceneData, InstantiateCopiesWithInnerReferencesPointingAtTheCopy) {
    ASSERT_TRUE(w.loadSceneNow("yard"));
    GameObject* house = w.find("house");
    GameObject* tmpl = house->getComponent<Lamp>()->templateRef.get();
    // The second argument picks the form: a parent object here, a position for the next copy.
    GameObject* a = w.instantiate(tmpl, house);
    GameObject* b = w.instantiate(tmpl, Vec3{40, -30, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, "tuft(Clone)");
    EXPECT_EQ(a->parent(), house);
    // The template itself is inactive; its copy becomes active and wakes within instantiate().
    EXPECT_TRUE(a->activeInHierarchy());
    Lamp* la = a->getComponent<Lamp>();
    EXPECT_EQ(la->awakeCount, 1);
    EXPECT_FLOAT_EQ(la->power, 2.5f);
    EXPECT_EQ(la->target.get(), a->findChild("blade"));  // the copy's own blade
    // Checked on both copies, because inner references must be mapped afresh for each one and not
    // to the first copy's blade.
    EXPECT_EQ(b->getComponent<Lamp>()->target.get(), b->findChild("blade"));
    EXPECT_EQ(b->position(), (Vec3{40, -30, 0}));
    // Copying a scene object keeps references that leave the copied tree.
    GameObject* c = w.instantiate(house);
    EXPECT_EQ(c->getComponent<Lamp>()->partner.get(), house->getComponent<Lamp>()->partner.get());
    // The door lies inside the house, so this reference moves to the copy's own door, unlike the
    // partner above.
    EXPECT_EQ(c->getComponent<Lamp>()->target.get(), c->findChild("door"));
}

TEST_F(SceneData, SceneChangeKeepsOnlySurvivorsAndEndsTheOldRoutines) {
    ASSERT_TRUE(w.loadSceneNow("yard"));
    // Not to be used after the frame below, when the house leaves with the old scene; the checks
    // go through the routine handle instead. coreLamp stays usable because its object survives.
    Lamp* houseLamp = w.find("house")->getComponent<Lamp>();
    Lamp* coreLamp = w.find("main")->getComponent<Lamp>();
    RoutineHandle old = houseLamp->startRoutine(houseLamp->glow());
    RoutineHandle kept = coreLamp->startRoutine(coreLamp->glow());
    // Just asks for the change; the frame below carries it out when it ends.
    w.loadScene("yard");
    EXPECT_NE(w.find("house"), nullptr);  // not before the end of the frame
    w.frame(0.1);
    EXPECT_TRUE(w.scheduler().stopped(old));
    EXPECT_TRUE(w.scheduler().running(kept));
    // Loading the same scene again does not merge its "main" with the surviving one.
    EXPECT_EQ(w.findAllWithTag("Main").size(), 2u);  // the survivor and the new scene's own
    EXPECT_EQ(w.findObjectsOfType<Lamp>().size(), 3u);  // survivor, new main, new house
    // Surviving a scene change does not wake a component a second time.
    EXPECT_EQ(coreLamp->awakeCount, 1);
}

struct BadCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* scene;
    // Each must occur in the log as a plain substring, quotes included: 'a' is an object's name
    // and "x" an id.
    std::vector<const char*> mentions;
};

// SceneData is already a gtest Test, so the parameter interface alone is added; TestWithParam
// would bring in a second Test base.
class SceneDataErrors : public SceneData, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneDataErrors, OneClearErrorAndTheOldSceneStays) {
    ASSERT_TRUE(w.loadSceneNow("yard"));
    const std::string log = loadText(GetParam().scene);
    EXPECT_TRUE(log.find("bad.json") != std::string::npos) << log;
    for (const char* m : GetParam().mentions) EXPECT_TRUE(log.find(m) != std::string::npos) << m << " in " << log;
    // One newline means one message, so an error that sets off follow-on errors fails here.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(w.find("house"), nullptr);
    // The three are the house, its door and "main"; templates are not counted.
    EXPECT_EQ(w.objects().size(), 3u);  // nothing half-built left behind
}

// Each scene has one mistake. A nested object is named by its path, "a/b", and one without a name
// by its index, "#0". The count 3000000000 is above 2147483647, the largest 32-bit int. 2023 is
// not a leap year, so 29 February does not exist. In the list of spots [1,2] passes with two
// numbers, and the error quotes [1]. In WrongReferenceKind the id exists, but its object has no
// Lamp.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDataErrors,
    ::testing::Values(
        BadCase{"WrongFieldType", R"({"objects":[{"name":"a","children":[{"name":"b","components":[{"type":"testLamp","fields":{"power":"high"}}]}]}]})",
                {"a/b", "testLamp", "power", "number"}},
        BadCase{"UnknownField", R"({"objects":[{"name":"a","components":[{"type":"testLamp","fields":{"powr":1}}]}]})",
                {"'a'", "powr", "no such field"}},
        BadCase{"UnknownType", R"({"objects":[{"name":"a","components":[{"type":"nope"}]}]})", {"'a'", "nope"}},
        BadCase{"DanglingId", R"({"objects":[{"name":"a","components":[{"type":"testLamp","fields":{"target":"ghost"}}]}]})",
                {"'a'", "target", "ghost"}},
        BadCase{"WrongReferenceKind", R"({"objects":[{"id":"x","name":"x"},{"name":"a","components":[{"type":"testLamp","fields":{"partner":"x"}}]}]})",
                {"'a'", "partner", "\"x\""}},
        BadCase{"DuplicateId", R"({"objects":[{"id":"x","name":"a"},{"id":"x","name":"b"}]})", {"'b'", "\"x\"", "twice"}},
        BadCase{"BadListElement", R"({"objects":[{"name":"a","components":[{"type":"testLamp","fields":{"spots":[[1,2],[1]]}}]}]})",
                {"spots", "[1]"}},
        BadCase{"IntOutOfRange", R"({"objects":[{"name":"a","components":[{"type":"testLamp","fields":{"count":3000000000}}]}]})",
                {"count", "range"}},
        BadCase{"MissingName", R"({"objects":[{"tag":"x"}]})", {"#0", "name"}},
        BadCase{"BadTransform", R"({"objects":[{"name":"a","transform":{"position":[1]}}]})", {"'a'", "position"}},
        BadCase{"BadDate", R"({"objects":[{"name":"a","components":[{"type":"testLamp","fields":{"when":"2023-02-29 10:00:00"}}]}]})",
                {"when", "date-time"}},
        BadCase{"UnknownTopLevelKey", R"({"objets":[]})", {"objets"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A scene in parts: each case writes part files to a folder of its own and loads
// {"parts": [...]}; null for `error` means the scene loads.
struct PartsCase {
    const char* name;
    // Written to scenes/p, so the manifest lists them as "p/world.json" and so on.
    std::vector<std::pair<const char*, const char*>> files;  // name, text
    // Saved as scenes/whole.json. It may also be an ordinary scene without parts, as in
    // ParentOutsideAPart.
    const char* manifest;
    // Empty when the load must succeed.
    std::vector<const char*> error;  // what the one error line names
};

class SceneParts : public SceneData, public ::testing::WithParamInterface<PartsCase> {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // Must run first: it registers Lamp and points the world at the fixtures, where "yard" is
        // found.
        SceneData::SetUp();
        // The process id and case name keep tests that run in parallel out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() /
              ("farm-parts-" + std::to_string(::getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(dir / "scenes" / "p");
        // Each temporary stream closes at the end of its statement, so the text is on disk before
        // the load. The folder must exist by now, as an ofstream does not create it.
        for (auto& [file, text] : GetParam().files) std::ofstream(dir / "scenes" / "p" / file) << text;
        std::ofstream(dir / "scenes" / "whole.json") << GetParam().manifest;
        // Has to come before the directory changes, because "yard" is not in the new folder.
        ASSERT_TRUE(w.loadSceneNow("yard"));
        w.setDataDirectory(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// The first part in most cases. Later parts use its ids: "barn" and "spark" as reference targets,
// "hook" as a parent or as the id that clashes.
constexpr const char* kWorldPart =
    R"({"templates":[{"id":"spark","name":"spark"}],
        "objects":[{"id":"barn","name":"barn","children":[{"id":"hook","name":"hook"}]}]})";

TEST_P(SceneParts, LoadInOrderIntoOneIdSpaceOrFailWithOneError) {
    LogCapture log;
    const bool ok = w.loadSceneNow("whole");
    if (GetParam().error.empty()) {
        ASSERT_TRUE(ok) << log.text();
        // Objects of a later part reach back into the first: by reference and as a parent.
        GameObject* lamp = w.find("lamp");
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->parent(), w.find("barn/hook"));
        Lamp* l = lamp->getComponent<Lamp>();
        EXPECT_EQ(l->target.get(), w.find("barn"));
        EXPECT_TRUE(l->templateRef);
        EXPECT_EQ(w.find("house"), nullptr);  // the old scene went
        // Parts are made in the listed order.
        auto made = [&](const char* name) {
            auto& all = w.objects();
            return std::find_if(all.begin(), all.end(), [&](auto& o) { return o->name == name; }) - all.begin();
        };
        EXPECT_LT(made("barn"), made("lamp"));
        EXPECT_LT(made("lamp"), made("shed"));
        EXPECT_TRUE(lamp->activeInHierarchy());
        EXPECT_EQ(l->awakeCount, 1);  // woken once, through its parent
        // "lampC" is the id of the component, not of its object, and leads straight to that Lamp.
        EXPECT_EQ(w.find("shed")->getComponent<Lamp>()->partner.get(), l);
        return;
    }
    EXPECT_FALSE(ok);
    const std::string text = log.text();
    for (const char* m : GetParam().error) EXPECT_NE(text.find(m), std::string::npos) << m << " in " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(w.find("house"), nullptr);  // the old scene stays, whole
    // The barn's part is valid by itself, yet nothing of it may remain when another part fails.
    EXPECT_EQ(w.find("barn"), nullptr);
    EXPECT_EQ(w.objects().size(), 3u);
}

// A "parent" must come from a part listed earlier: "hook" works in the first case and fails in
// ParentNotYetLoaded, where the same two kinds of part are listed the other way round. The key is
// unknown in a scene that is not a part. Errors in a part name that part's file, not the manifest.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneParts,
    ::testing::Values(
        PartsCase{"ReferencesAndParentsAcrossParts",
                  {{"world.json", kWorldPart},
                   {"props.json", R"({"objects":[{"parent":"hook","id":"lampObj","name":"lamp","components":[{"type":"testLamp","id":"lampC","fields":{"target":"barn","template":"spark"}}]}]})"},
                   {"later.json", R"({"objects":[{"name":"shed","components":[{"type":"testLamp","fields":{"partner":"lampC"}}]}]})"}},
                  R"({"parts":["p/world.json","p/props.json","p/later.json"]})",
                  {}},
        PartsCase{"DuplicateIdInTwoParts",
                  {{"world.json", kWorldPart}, {"props.json", R"({"objects":[{"id":"hook","name":"other"}]})"}},
                  R"({"parts":["p/world.json","p/props.json"]})",
                  {"p/props.json", "'other'", "\"hook\"", "twice"}},
        PartsCase{"MissingPart", {{"world.json", kWorldPart}}, R"({"parts":["p/world.json","p/gone.json"]})",
                  {"gone.json", "cannot read"}},
        PartsCase{"BadFieldInTheThirdPart",
                  {{"world.json", kWorldPart},
                   {"props.json", R"({"objects":[{"name":"a"}]})"},
                   {"later.json", R"({"objects":[{"name":"b","children":[{"name":"c","components":[{"type":"testLamp","fields":{"power":"high"}}]}]}]})"}},
                  R"({"parts":["p/world.json","p/props.json","p/later.json"]})",
                  {"p/later.json", "'b/c'", "testLamp", "power"}},
        PartsCase{"DanglingReferenceNamesItsPart",
                  {{"world.json", kWorldPart},
                   {"props.json", R"({"objects":[{"name":"a","components":[{"type":"testLamp","fields":{"target":"ghost"}}]}]})"},
                   {"later.json", R"({"objects":[{"name":"b"}]})"}},
                  R"({"parts":["p/world.json","p/props.json","p/later.json"]})",
                  {"p/props.json", "'a'", "target", "ghost"}},
        PartsCase{"ParentNotYetLoaded",
                  {{"props.json", R"({"objects":[{"parent":"hook","name":"lamp"}]})"}, {"world.json", kWorldPart}},
                  R"({"parts":["p/props.json","p/world.json"]})",
                  {"p/props.json", "parent", "\"hook\""}},
        PartsCase{"PartOutsideTheScenesFolder", {}, R"({"parts":["../secrets.json"]})", {"relative path"}},
        PartsCase{"PartListedTwice", {{"world.json", kWorldPart}}, R"({"parts":["p/world.json","p/world.json"]})",
                  {"twice"}},
        PartsCase{"ParentOutsideAPart", {}, R"({"objects":[{"parent":"x","name":"a"}]})", {"unknown key", "parent"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refuses a scene in which no other object carries its tag, before anything wakes.
struct Picky : Component {
    int awakeCount = 0;
    void awake() override { ++awakeCount; }
    // An empty string accepts the scene; other text refuses it and ends up in the logged error.
    std::string checkLoaded(const std::vector<GameObject*>& loaded) const override {
        // Skips itself, since its own tag would always match, and untagged objects, since two
        // empty tags would count as partners.
        for (const GameObject* o : loaded)
            if (o != &gameObject() && !o->tag.empty() && o->tag == gameObject().tag) return {};
        return "no partner tagged " + gameObject().tag;
    }
};

TEST_F(SceneData, AComponentMayRefuseTheSceneOnceItIsBuilt) {
    ComponentRegistry::instance().add<Picky>("testPicky");
    ASSERT_TRUE(w.loadSceneNow("yard"));
    const std::string error = loadText(R"({"objects": [
        {"name": "a", "tag": "pair", "components": [{"type": "testPicky"}]},
        {"name": "b", "tag": "other"}]})");
    EXPECT_NE(error.find("bad.json: object 'a': component 'testPicky': no partner tagged pair"), std::string::npos)
        << error;
    EXPECT_NE(w.find("house"), nullptr) << "the old scene stays";
    EXPECT_EQ(w.find("a"), nullptr);

    // The partner is now a child of "b", so this passes only if the loaded list includes nested
    // objects as well as top-level ones.
    ASSERT_TRUE(w.loadSceneFromJson(json::parse(R"({"objects": [
        {"name": "a", "tag": "pair", "components": [{"type": "testPicky"}]},
        {"name": "b", "children": [{"name": "c", "tag": "pair"}]}]})"),
                                    "good.json"));
    EXPECT_EQ(w.find("a")->getComponent<Picky>()->awakeCount, 1);
}

TEST_F(SceneData, MissingOrBrokenFilesAreLoggedNotThrown) {
    LogCapture log;
    EXPECT_FALSE(w.loadSceneNow("no_such_scene"));
    EXPECT_TRUE(log.contains("no_such_scene.json"));
    const auto dir = std::filesystem::temp_directory_path() / ("farm-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // Breaks off inside the array, so the file is readable but does not parse.
    std::ofstream(dir / "scenes" / "broken.json") << "{ \"objects\": [ ";
    w.setDataDirectory(dir);
    EXPECT_FALSE(w.loadSceneNow("broken"));
    EXPECT_TRUE(log.contains("broken.json"));
    EXPECT_TRUE(log.contains("not valid JSON"));
    // The checks above are all EXPECT, so a failed one still reaches this cleanup.
    std::filesystem::remove_all(dir);
}

}  // namespace
