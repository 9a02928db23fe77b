/*
 * Steers a 2D camera and repaints finished frames. Each late update takes the influence-weighted
 * mean of the living targets and closes part of the gap to it, while zoom and letterbox changes
 * run as tweens that write the camera's fields through callbacks. Their handles sit in one list
 * shared by all cameras, so a new request can end the one before it. The filters change the given
 * picture in place, mixing colours with integer weights where 256 is full strength.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// The running zoom and letterbox tweens of each camera, so a new one can
// replace the old. Few cameras ever exist; entries of gone ones are pruned.
struct CameraTweens {
    Ref<Camera2D> camera;
    TweenHandle zoom, letterbox;
};
std::vector<CameraTweens>& cameraTweens() {
    static std::vector<CameraTweens> all;
    return all;
}
// The returned reference points into the shared vector: the next call may erase or append entries
// and leave it dangling, so finish with it first.
CameraTweens& tweensOf(const Camera2D& camera) {
    auto& all = cameraTweens();
    std::erase_if(all, [](const CameraTweens& t) { return !t.camera.alive(); });
    const Ref<Camera2D> ref(&camera);
    for (auto& t : all)
        if (t.camera == ref) return t;
    return all.emplace_back(CameraTweens{ref, {}, {}});
}

void traceCamera(const Camera2D& c, nlohmann::json details) {
    if (trace().enabled()) trace().event("camera", c.gameObject().path(), std::move(details));
}

// Exponential approach: frame-rate independent and never past the target.
float follow(float from, float to, float smoothness, double dt) {
    // Zero means snap to the target; it would divide by zero below.
    if (smoothness <= 0) return to;
    // With smoothness and dt both 0.15 the step is 1 - e^-1, about 63% of the gap. Two steps of
    // 0.075 leave the same 37%.
    return from + (to - from) * static_cast<float>(1.0 - std::exp(-dt / smoothness));
}

TweenOptions eased(Ease ease) {
    TweenOptions o;
    o.ease = ease;
    return o;
}

// Pixel loops run in integers: a 144x256 frame goes through several filters each frame.
int luminance(const Rgba& p) { return (77 * p.r + 150 * p.g + 29 * p.b + 128) >> 8; }  // 0..255

// A 0..1 amount as a blend weight out of 256.
int weight(float t) { return static_cast<int>(std::clamp(t, 0.0f, 1.0f) * 256.0f + 0.5f); }

// A weight of 0 gives from and 256 gives exactly to. The 128 rounds to nearest: from 10 to 20 at
// weight 128 is 10 + (1408 >> 8) = 15.
uint8_t mixByte(int from, int to, int w) { return static_cast<uint8_t>(from + (((to - from) * w + 128) >> 8)); }

// Blends the rgb of p towards (r, g, b), each 0..255, by w out of 256; alpha is kept.
void blendTo(Rgba& p, int r, int g, int b, int w) {
    p.r = mixByte(p.r, r, w);
    p.g = mixByte(p.g, g, w);
    p.b = mixByte(p.b, b, w);
}

// Unsigned arithmetic wraps, so overflow is part of the mixing. The shifts fold high bits into low
// ones between the multiplies.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t z) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ z * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// One pass of a box blur along rows or columns, edges repeated.
void boxBlurPass(Image& img, int radius, bool horizontal) {
    // A running sum slides along each line, so the cost per pixel doesn't grow with the radius.
    // Needs at least one pixel each way, or the clamp below gets an upper bound under its lower.
    const int lines = horizontal ? img.height : img.width;
    const int length = horizontal ? img.width : img.height;
    const size_t along = horizontal ? 1 : size_t(img.width), across = horizontal ? size_t(img.width) : 1;
    const int count = 2 * radius + 1;
    // For radius 3 the window is 7 and the factor 9362; a white sum of 1785 gives (1785 * 9362 +
    // 32768) >> 16 = 255.
    const int reciprocal = ((1 << 16) + count / 2) / count;  // a multiply per channel, not a division
    auto average = [reciprocal](int sum) { return uint8_t(std::min(255, (sum * reciprocal + (1 << 15)) >> 16)); };
    // The line is copied because results are written over pixels the window still has to read.
    std::vector<Rgba> line(size_t(length + 2 * radius));  // padded so the window never leaves it
    for (int l = 0; l < lines; ++l) {
        Rgba* px = img.pixels.data() + size_t(l) * across;
        for (int i = 0; i < int(line.size()); ++i)
            line[size_t(i)] = px[size_t(std::clamp(i - radius, 0, length - 1)) * along];
        int sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < count; ++i) {
            const Rgba& s = line[size_t(i)];
            sum[0] += s.r, sum[1] += s.g, sum[2] += s.b, sum[3] += s.a;
        }
        for (int i = 0; i < length; ++i) {
            px[size_t(i) * along] = {average(sum[0]), average(sum[1]), average(sum[2]), average(sum[3])};
            // After the last pixel the window must stop: line[i + count] would lie one past the
            // padded end.
            if (i + 1 == length) break;
            const Rgba &in = line[size_t(i + count)], &gone = line[size_t(i)];
            sum[0] += in.r - gone.r, sum[1] += in.g - gone.g, sum[2] += in.b - gone.b, sum[3] += in.a - gone.a;
        }
    }
}

using Gradient = std::vector<Color>;  // evenly spaced stops, dark to light

// The gradients are function statics, so the pointers stay valid. The match is case-sensitive;
// null means an unknown name.
const Gradient* gradientFor(const std::string& kind) {
    static const Gradient electric{{0, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const Gradient neon{{0.35f, 0, 0.55f}, {1, 0.2f, 0.7f}, {1, 1, 0.2f}};
    static const Gradient hue{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    static const Gradient thermal{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    if (kind == "electric") return &electric;
    if (kind == "neon") return &neon;
    if (kind == "hue") return &hue;
    if (kind == "thermal") return &thermal;
    return nullptr;
}

// Mixes the two stops around t. With three stops, t = 0.75 becomes s = 1.5, so i = 1 and f = 0.5:
// halfway from the second to the third. Needs at least two stops.
Color sample(const Gradient& g, float t) {
    const float s = std::clamp(t, 0.0f, 1.0f) * float(g.size() - 1);
    // At t = 1, s is the last index; capping i one below it keeps i + 1 in range, with f = 1.
    const size_t i = std::min(size_t(s), g.size() - 2);
    const float f = s - float(i);
    const Color &a = g[i], &b = g[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1};
}

}  // namespace

// ---- Camera2D ------------------------------------------------------------------

void Camera2D::fields(Fields& f) {
    f.add("orthographicSize", &Camera2D::orthographicSize)
        .add("background", &Camera2D::background)
        .add("offsetY", &Camera2D::offsetY)
        .add("horizontalFollowSmoothness", &Camera2D::horizontalFollowSmoothness)
        .add("verticalFollowSmoothness", &Camera2D::verticalFollowSmoothness)
        .add("followHorizontal", &Camera2D::followHorizontal)
        .add("followVertical", &Camera2D::followVertical)
        .add("letterboxAmount", &Camera2D::letterboxAmount)
        .add("letterboxColor", &Camera2D::letterboxColor);
}

void Camera2D::removeAllTargets() {
    targets.clear();
    traceCamera(*this, {{"action", "removeAllTargets"}});
}

// Duplicates aren't checked: a target added twice pulls with the sum of both influences.
void Camera2D::addTarget(GameObject& target, float influenceX, float influenceY) {
    targets.push_back({&target, influenceX, influenceY});
    traceCamera(*this, {{"action", "addTarget"}, {"target", target.path()}, {"influence", {influenceX, influenceY}}});
}

// Keeps z. Following stays on, so with living targets the next lateUpdate moves on from the new
// place.
void Camera2D::moveInstantlyTo(Vec2 p) {
    const Vec3 here = gameObject().position();
    gameObject().setPosition({p.x, p.y, here.z});
    traceCamera(*this, {{"action", "moveInstantlyTo"}, {"position", {p.x, p.y}}});
}

Vec2 Camera2D::position() const {
    const Vec3 p = gameObject().position();
    return {p.x, p.y};
}

// Weighted mean per axis: targets at x = 0 and 10 with influences 1 and 3 give 30 / 4 = 7.5.
Vec2 Camera2D::trackedPoint() const {
    float sx = 0, sy = 0, wx = 0, wy = 0;
    bool any = false;
    for (const Target& t : targets) {
        const GameObject* o = t.object.get();
        if (!o) continue;
        any = true;
        const Vec3 p = o->position();
        sx += p.x * t.influenceX, wx += t.influenceX;
        sy += p.y * t.influenceY, wy += t.influenceY;
    }
    const Vec2 here = position();
    // No offset here: it would put the point above the camera though nothing is tracked.
    if (!any) return here;
    // An axis no target pulls on stays where the camera is.
    return {wx != 0 ? sx / wx : here.x, wy != 0 ? sy / wy + offsetY : here.y};
}

void Camera2D::lateUpdate() {
    if (!std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.object.alive(); })) return;
    const Vec2 to = trackedPoint();
    const double dt = world().time().deltaTime;
    Vec3 p = gameObject().position();
    if (followHorizontal) p.x = follow(p.x, to.x, horizontalFollowSmoothness, dt);
    if (followVertical) p.y = follow(p.y, to.y, verticalFollowSmoothness, dt);
    gameObject().setPosition(p);
}

TweenHandle Camera2D::zoomTo(float size, double duration, Ease ease) {
    traceCamera(*this, {{"action", "zoomTo"}, {"size", size}, {"duration", duration}, {"ease", easeName(ease)}});
    CameraTweens& mine = tweensOf(*this);
    // The old tween must end before a new value or tween takes over, or both would write
    // orthographicSize.
    world().tweens().kill(mine.zoom);
    mine.zoom = {};
    // Without a duration the size is set at once and the returned handle is empty.
    if (duration <= 0) {
        orthographicSize = size;
        return {};
    }
    mine.zoom = world().tweens().floatTo(
        *this, [this] { return orthographicSize; }, [this](float v) { orthographicSize = v; }, size, duration,
        eased(ease));
    return mine.zoom;
}

TweenHandle Camera2D::tweenLetterbox(float amount, double duration, Ease ease) {
    traceCamera(*this,
                {{"action", "tweenLetterbox"}, {"amount", amount}, {"duration", duration}, {"ease", easeName(ease)}});
    amount = std::clamp(amount, 0.0f, 1.0f);
    CameraTweens& mine = tweensOf(*this);
    world().tweens().kill(mine.letterbox);
    mine.letterbox = {};
    if (duration <= 0) {
        letterboxAmount = amount;
        return {};
    }
    // The setter clamps each step too, so an eased value past either end is held there.
    mine.letterbox = world().tweens().floatTo(
        *this, [this] { return letterboxAmount; },
        [this](float v) { letterboxAmount = std::clamp(v, 0.0f, 1.0f); }, amount, duration, eased(ease));
    return mine.letterbox;
}

// ---- filters -------------------------------------------------------------------

void BlurFocusFilter::fields(Fields& f) {
    f.add("eyelid", &BlurFocusFilter::eyelid).add("blurSize", &BlurFocusFilter::blurSize);
}

void BlurFocusFilter::apply(Image& frame, double) {
    if (frame.width == 0 || frame.height == 0) return;
    // blurSize 10 gives radius 3, 4 gives 1, and the default 0.12 gives 0, which skips the blur.
    const int radius = roundToInt(std::clamp(blurSize, 0.0f, 10.0f) * 0.3);  // the range the scenes use
    if (radius > 0) {
        // Rows, then columns, equal averaging the whole square up to rounding: for radius 3, 7 x 7
        // pixels from two windows of 7.
        boxBlurPass(frame, radius, true);
        boxBlurPass(frame, radius, false);
    }
    // Rows beyond the opening are shut; at 0 even the middle row is.
    const float half = frame.height * 0.5f;
    // Eyelid 32 on a frame 256 high gives open = 64: rows 64 to 191 stay and the rest turn black.
    const float open = std::clamp(eyelid, 0.0f, 64.0f) / 64.0f * half;
    for (int y = 0; y < frame.height; ++y) {
        if (std::fabs(y + 0.5f - half) < open) continue;
        for (int x = 0; x < frame.width; ++x) frame.at(x, y) = {0, 0, 0, 255};
    }
}

void OldTvFilter::fields(Fields& f) { f.add("fade", &OldTvFilter::fade); }

void OldTvFilter::apply(Image& frame, double) {
    const int w = weight(fade);
    if (w == 0) return;
    for (int y = 0; y < frame.height; ++y) {
        const int scan = (y & 1) ? 218 : 256;  // every other line a little darker (out of 256)
        for (int x = 0; x < frame.width; ++x) {
            Rgba& p = frame.at(x, y);
            // The usual sepia matrix, in 1/1024ths.
            auto tone = [&](int kr, int kg, int kb) {
                // The dimming comes before the cap. White gives 344 in red, or 292 on a dimmed
                // line, both capped to 255; in blue it gives 239 and 203.
                return std::min(255, ((kr * p.r + kg * p.g + kb * p.b) >> 10) * scan >> 8);
            };
            // The tones are computed as arguments, before blendTo writes; tone reads p by
            // reference and would otherwise see changed channels.
            blendTo(p, tone(402, 787, 194), tone(357, 702, 172), tone(279, 547, 134), w);
        }
    }
}

void TvNoiseFilter::fields(Fields& f) { f.add("strength", &TvNoiseFilter::strength); }

void TvNoiseFilter::apply(Image& frame, double time) {
    const int w = weight(strength);
    if (w == 0) return;
    // A new pattern 30 times a second, the same one for the same moment.
    const auto tick = static_cast<uint32_t>(static_cast<int64_t>(std::floor(time * 30.0)));
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int grey = int(hash3(uint32_t(x), uint32_t(y), tick) >> 24);
            blendTo(frame.at(x, y), grey, grey, grey, w);
        }
}

void ColorGradientFilter::fields(Fields& f) {
    f.add("kind", &ColorGradientFilter::kind)
        .add("switchValue", &ColorGradientFilter::switchValue)
        .add("strength", &ColorGradientFilter::strength);
}

void ColorGradientFilter::apply(Image& frame, double) {
    const int w = weight(strength);
    if (w == 0) return;
    const Gradient* g = gradientFor(kind);
    if (!g) {
        // Once per bad name, not once per frame.
        static std::string reported;
        if (reported != kind) logWarning("colour filter on '", gameObject().path(), "': unknown kind '", kind, "'");
        reported = kind;
        return;
    }
    // From 0.5 up the gradient runs backwards, so black takes its last stop.
    const bool reversed = switchValue >= 0.5f;
    // Colour depends on luminance alone, so 256 samples serve the whole frame. The luminance
    // weights add up to 256, so white gives index 255, the last entry.
    std::array<Rgba, 256> lut;
    for (int i = 0; i < 256; ++i) {
        const float l = i / 255.0f;
        lut[size_t(i)] = toRgba(sample(*g, reversed ? 1 - l : l));
    }
    for (Rgba& p : frame.pixels) {
        const Rgba& m = lut[size_t(luminance(p))];
        blendTo(p, m.r, m.g, m.b, w);
    }
}

void VignettingFilter::fields(Fields& f) { f.add("strength", &VignettingFilter::strength); }

void VignettingFilter::apply(Image& frame, double) {
    const float s = std::clamp(strength, 0.0f, 1.0f);
    if (s <= 0 || frame.width == 0 || frame.height == 0) return;
    auto squaredOffsets = [](int n) {  // per column or row, 0 at the centre, about 1 at the edge
        std::vector<float> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float d = (i + 0.5f - n * 0.5f) / (n * 0.5f);
            out[size_t(i)] = d * d;
        }
        return out;
    };
    const std::vector<float> dx2 = squaredOffsets(frame.width), dy2 = squaredOffsets(frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const float d = (dx2[size_t(x)] + dy2[size_t(y)]) * 0.5f;  // about 1 in the corners
            // d is a squared distance, so darkening grows with the fourth power. At strength 1 the
            // middle of an edge has d near 0.5 and keeps 192 / 256; corners go nearly black.
            const int keep = 256 - weight(s * d * d);
            Rgba& p = frame.at(x, y);
            p = {uint8_t((p.r * keep + 128) >> 8), uint8_t((p.g * keep + 128) >> 8), uint8_t((p.b * keep + 128) >> 8),
                 p.a};
        }
}

// CameraFilter is abstract and can't be created, so it is not registered.
void registerCameraComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Camera2D>("camera2D");
    r.add<BlurFocusFilter>("blurFocusFilter");
    r.add<OldTvFilter>("oldTvFilter");
    r.add<TvNoiseFilter>("tvNoiseFilter");
    r.add<ColorGradientFilter>("colorGradientFilter");
    r.add<VignettingFilter>("vignettingFilter");
}

}  // namespace engine
