#pragma once
// The boot scene "start": the title and the dog fade in, the dog trots to the
// sound of its paws while the tuning values are fetched, then everything fades
// out under the old-TV filter and the game scene "farm" loads. It also lays out
// the view for the screen's orientation.
#include "core/animation/public_action.hpp"
#include "core/remote_config.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/animator.hpp"

namespace core {

class startSceneScript : public publicAction {
public:
    // ---- scene data
    Ref<engine::SpriteAnimator> dog;
    Obj text;  // faded as a panel group
    Ref<remoteConfigScript> remote;
    Ref<engine::AudioSource> seAudio;

    // ---- state
    bool remoteComplete = false;  // fresh remote values arrived (the splash does not wait for them)
    float time = 0;               // seconds held after the fade-in, with a network
    engine::Orientation PrevOrientation = engine::Orientation::Unknown;
    bool aspect16_9_over = false;  // a portrait screen of at most 1 : 1.7 was laid out

    static constexpr float kPawCycle = 1.1f;
    static constexpr int kPawSounds = 8;

    static void fields(engine::Fields& f);

    void awake() override;
    void start() override;
    void update() override;  // the boot layout

    Routine bootSequence();
    Routine endRoutine();
    Routine pawSounds(float cycle);

private:
    void pawSound(int number);
    void setResolution(int width, int height, bool fullScreen);
};

// Makes the boot scene's component types known to scene data.
void registerBootComponents();

}  // namespace core
