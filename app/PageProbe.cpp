/*
 * Answers scripts of the web page with text: frame time figures, the place of a named object and
 * the text of a label. ExposeToPage supplies the runtime and NoteFrameTime the samples that the
 * exported functions read. All answers share one string, so a returned pointer holds only until
 * the next call. Outside Emscripten both entry points do nothing.
 */
#include "app/PageProbe.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameRuntime.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/Window.h"
#include "engine/ui/Canvas.h"

namespace {
// Not owned. It must be set back to null before the runtime is destroyed; while null, locate and
// label answer with an empty string.
app::GameRuntime* exposed = nullptr;
std::string answer;
// The last minute or so of frames.
constexpr std::size_t KEPT_FRAMES = 4096;
std::vector<double> frameTimes;
std::size_t nextFrame = 0;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* chompchain_frame_times() {
    // Sorts a copy, because the original must keep its ring order for overwriting. With 4096
    // samples the median is index 2047 and the 99th percentile index 4054, both rounded down.
    std::vector<double> sorted = frameTimes;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
        return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * (sorted.size() - 1))];
    };
    answer = std::to_string(at(0.5)) + " " + std::to_string(at(0.99)) + " " + std::to_string(sorted.size());
    return answer.c_str();
}

// The UI is searched first, so a hidden element gives an empty answer even if a field object has
// the same name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* chompchain_locate(const char* name) {
    answer.clear();
    if (!exposed || !name) return answer.c_str();
    engine::Canvas& canvas = exposed->canvas();
    canvas.UpdateLayout();
    const engine::Letterbox& box = exposed->window().letterbox();
    const engine::GameObject* found = canvas.Find(name);
    if (!found) {
        // An object of the play field (the character): its position, as a point.
        const engine::GameObject* object = exposed->scene().Find(name);
        if (!object || !object->activeInHierarchy()) return answer.c_str();
        const engine::Vector2 at = box.CanvasToWindow(exposed->camera().WorldToScreenPoint(
            {object->transform().Position().x, object->transform().Position().y}));
        answer = std::to_string(at.x) + " " + std::to_string(at.y) + " 0 0";
        return answer.c_str();
    }
    if (!found->activeInHierarchy()) return answer.c_str();
    const engine::Rect r = canvas.GetScreenRect(*found);
    // Both corners are converted, so the size comes out in window units too.
    const engine::Vector2 from = box.CanvasToWindow({r.x, r.y});
    const engine::Vector2 to = box.CanvasToWindow({r.x + r.w, r.y + r.h});
    answer = std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x - from.x) +
             " " + std::to_string(to.y - from.y);
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* chompchain_label(const char* name) {
    answer.clear();
    if (!exposed || !name) return answer.c_str();
    if (const engine::GameObject* found = exposed->canvas().Find(name))
        answer = std::string(engine::Canvas::GetLabelText(*found));
    return answer.c_str();
}

namespace app {
void ExposeToPage(GameRuntime* runtime) {
    exposed = runtime;
}
void NoteFrameTime(double milliseconds) {
    // While the list fills, nextFrame stays 0, so sample 4097 replaces the oldest one.
    if (frameTimes.size() < KEPT_FRAMES)
        frameTimes.push_back(milliseconds);
    else
        frameTimes[nextFrame++ % KEPT_FRAMES] = milliseconds;
}
}  // namespace app

#else

namespace app {
void ExposeToPage(GameRuntime*) {}
void NoteFrameTime(double) {}
}  // namespace app

#endif
