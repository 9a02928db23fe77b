/*
 * Runs the boot scene as a chain of coroutines: start launches bootSequence, which ends by
 * awaiting endRoutine, and that one loads the next scene. The paw sounds run as a separate routine
 * beside the chain. update works apart from both and lays out the view only when the screen's
 * orientation differs from the last one handled.
 */
#include "core/start_scene.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"

namespace core {

namespace {
// Frame times add up with rounding errors; without this slack a wait of a whole number of
// frames sometimes takes one frame more. Far below a frame.
constexpr double kSlack = 1e-4;
}  // namespace

void startSceneScript::fields(engine::Fields& f) {
    publicAction::fields(f);
    f.add("dog", &startSceneScript::dog)
        .add("text", &startSceneScript::text)
        .add("remote", &startSceneScript::remote)
        .add("seAudio", &startSceneScript::seAudio);
}

void startSceneScript::awake() {
    // The callback keeps a Ref and checks it when called, so a completion that arrives after this
    // script is gone sets nothing.
    if (remoteConfigScript* r = remote.get())
        r->onRemoteComplete = [self = Ref<startSceneScript>(this)] {
            if (startSceneScript* s = self.get()) s->remoteComplete = true;
        };
}

void startSceneScript::start() { startRoutine(bootSequence(), "bootSequence"); }

Routine startSceneScript::bootSequence() {
    co_await engine::seconds(0.5 - kSlack);
    if (text) fade(text, 0, 1, 0.3f);
    // Only the dog's fade is awaited; without a dog the sequence goes straight on to the hold.
    if (dog) co_await fadeSprite(&dog->gameObject(), 0, 1, 0.3f);
    if (engine::SpriteAnimator* d = dog.get()) d->play("Default");
    // pawSounds loops without end, so it is started on its own; awaiting it here would keep the
    // sequence from ever reaching the hold.
    startRoutine(pawSounds(kPawCycle), "pawSounds");

    const engine::DeviceInfo* device = world().services().device;
    if (device && device->networkReachable()) {
        // The same hold as offline: a slow fetch goes on in the game scene.
        while (time < 2.2 - kSlack) {
            co_await engine::nextFrame();
            time += static_cast<float>(world().time().deltaTime);
        }
    } else {
        co_await engine::seconds(2.2 - kSlack);
    }
    co_await endRoutine();
}

Routine startSceneScript::endRoutine() {
    if (text) fade(text, 1, 0, 1.1f);
    if (dog) fadeSprite(&dog->gameObject(), 1, 0, 1.1f);
    engine::Camera2D* camera = world().findObjectOfType<engine::Camera2D>();
    Ref<engine::OldTvFilter> tv = camera ? camera->gameObject().getComponent<engine::OldTvFilter>() : nullptr;
    // Fading from the filter's present strength avoids a jump: starting at 0.8, the value after
    // 0.75 s is 0.4.
    const float from = tv ? tv->fade : 0;
    const double began = world().time().time;
    // t is read from the clock instead of summed, so no error builds up. The loop runs without a
    // filter too, which leaves the 1.1 s fades time to finish before the scene changes.
    for (double t = 0; t <= 1.5 + kSlack; t = world().time().time - began) {
        if (engine::OldTvFilter* f = tv.get()) f->fade = static_cast<float>(from * std::max(0.0, 1 - t / 1.5));
        co_await engine::nextFrame();
    }
    // The loop can end on a frame past 1.5 s without writing that frame's value, so the last fade
    // may still be above 0; it is cleared here.
    if (engine::OldTvFilter* f = tv.get()) {
        f->fade = 0;
        f->setEnabled(false);
    }
    world().loadScene("farm");
}

Routine startSceneScript::pawSounds(float cycle) {
    static constexpr std::array<double, 6> kAt{0.2, 0.22, 0.4, 0.6, 0.62, 0.8};
    int last = 0;
    double clock = 0;  // seconds into the cycle; what is left over carries into the next one
    for (;;) {
        std::array<int, kAt.size()> numbers;
        // Each pick is given the one before it, and last outlives the cycle, so a cycle's first
        // sound is also drawn against the previous cycle's final one.
        for (int& n : numbers) n = last = randomNoOverlap(last, kPawSounds);
        size_t next = 0;
        while (clock < cycle) {
            co_await engine::nextFrame();
            // One long frame can pass several marks: a clock going from 0.19 to 0.41 plays the
            // first three sounds together.
            clock += world().time().deltaTime;
            while (next < kAt.size() && clock >= kAt[next]) pawSound(numbers[next++]);
        }
        while (next < kAt.size()) pawSound(numbers[next++]);
        // A clock of 1.12 in a 1.1 s cycle leaves 0.02 for the next, so the trot keeps its tempo
        // at uneven frame rates.
        clock -= cycle;
    }
}

void startSceneScript::pawSound(int number) {
    if (engine::AudioSource* a = seAudio.get()) a->playOneShot("se/asi_dog_room_" + std::to_string(number), 1);
}

void startSceneScript::setResolution(int width, int height, bool fullScreen) {
    // The window keeps its size on the desktop; a phone would switch its render resolution here.
    engine::logInfo("render resolution ", width, " x ", height, fullScreen ? ", full screen" : "");
}

void startSceneScript::update() {
    const engine::Screen* screen = world().services().screen;
    // Leaves PrevOrientation untouched, so the layout is tried again next frame, and keeps zero
    // sizes out of the divisions below.
    if (!screen || screen->width() <= 0 || screen->height() <= 0) return;
    const engine::Orientation o = screen->orientation();
    if (o == PrevOrientation) return;
    engine::Camera2D* camera = world().findObjectOfType<engine::Camera2D>();
    if (o != engine::Orientation::Portrait) {
        if (camera) camera->orthographicSize = 36;
    } else {
        const float w = static_cast<float>(screen->width()), h = static_cast<float>(screen->height());
        const float e = h / w;
        // Four screen pixels to the unit: 72 units wide on tall screens, 128 high on wide ones.
        if (e > 1.7f) {
            // The size is half the view's height. At 1080 x 2400, e is about 2.22, so a view 72
            // units wide is 160 high: the size becomes 80 and the logged resolution 288 x 640.
            if (camera) camera->orthographicSize = static_cast<float>(engine::roundHalfEven(e * 72 * 0.5f));
            setResolution(288, engine::roundToInt(e * 288), true);
        } else {
            aspect16_9_over = true;
            setResolution(engine::roundToInt(w / h * 512), 512, true);
        }
        engine::logInfo("portraitChange!!!! : 16_9_Over = ", aspect16_9_over ? "True" : "False");
    }
    engine::logInfo("screenChange!!!----------------------------------------------------------");
    PrevOrientation = o;
}

void registerBootComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<remoteConfigScript>("remoteConfigScript");
    r.add<startSceneScript>("startSceneScript");
}

}  // namespace core
