#pragma once
// Hour 16: splitting wood in the yard. The man splits a log in four passes of
// two heavy and three light blows, twelve pieces onto the heap; twice a log he
// throws a piece for the dog, which fetches it and is petted. Then he carries
// the heap to the woodshed and puts the pieces away one by one. With the weak
// dog there is no throw: the dog sleeps and he pets it once a log.
#include <vector>

#include "core/scene/time_zone_script.hpp"
#include "engine/tween.hpp"

namespace core {
class cameraTargetScript;
}

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _16 : public core::timeZoneScript {
public:
    Obj marutaPrefab;  // the log; one new instance per cycle
    Obj ono;           // the axe
    engine::Ref<engine::SpriteAnimator> makiAni;   // the one piece that is thrown, fetched and stacked
    engine::Ref<engine::SpriteAnimator> makisAni;  // the heap
    std::vector<Obj> throwLine;                    // the throw's path, in order

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    // A path of fewer than two points is logged; the throw then leaves the piece where it lands.
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;

    void run();
    void reset();

    Routine makiwari();
    Routine makiwari_weaker();
    Routine makiThrow(bool last);
    Routine makiThrow_weaker(bool last);
    Routine marutaToMakis();
    Routine idleSippoFlow(float positionX, int muki);
    Routine sitSippoFlow(float duration);
    Routine _marutaCut();
    Routine _makiCut();
    RoutineHandle marutaCut();
    RoutineHandle makiCut();

    // Where the throw passes a point of throwLine.
    static engine::Vec3 pathPoint(const Obj& point);

    int pieces() const { return makisCount; }
    int logPicture() const { return marutaCount; }
    engine::GameObject* log() const { return maruta.get(); }

private:
    Obj maruta;
    engine::Ref<engine::SpriteAnimator> marutaAni;
    int makisCount = 0;
    int marutaCount = 1;
    bool first = true;
    engine::TweenHandle flight;  // the throw's path move

    void mark(const char* routine, int step, int n = -1, const char* what = "k");
    Obj piece() const;
    Obj heap() const;
    core::cameraTargetScript* camera() const;
    void newLog();
    // Steps 4 to 11 of a cycle, from the log in hand to the first pass; the weak dog sleeps through them.
    Routine setTheLog(const char* form, bool weaker);
    // The pieces from the heap into the shed, eleven left down to none.
    Routine stack(const char* form, int step);
    // After a throw or a petting: back to the block for the axe, or to the heap on the log's last.
    Routine backToWork(bool last, float pause);
    RoutineHandle layTheAxeDown(float stepBackTo);  // against the block; he steps back to the left
    void lowerTheHeap();  // by the shed, before he lets it go
    void nextLog();       // the empty heap back beside the block, the counts from the start
};

}  // namespace hours
