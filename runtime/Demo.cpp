// The runtime object: registry, schedule, slot selection, loading, the main loop and the release
// after it, the window procedure and message routing.
#include "runtime/Demo.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <utility>

#include "gl/Blur.h"
#include "gl/GL_TextureManager.h"
#include "platform/DebugOutput.h"
#include "platform/FileWatcher.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/MessageQueue.h"
#include "platform/OpenGL.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "platform/audio/Sound.h"
#include "platform/Trace.h"
#include "runtime/Layer_Base.h"
#include "runtime/MusicTrack.h"
#include "sync/Sync_ControllerList.h"
#include "sync/Sync_EditorHooks.h"

namespace tavoFramework {

namespace {

constexpr const char* loadingPicture = "data\\textures\\loading.png";
constexpr unsigned loadingFrameSleepMs = 10;
constexpr unsigned idleFrameSleepMs = 1;

void clearFrame()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool keyHeldOrPressed(int virtualKey)
{
    return platform::asyncKeyState(virtualKey) != 0;
}

}  // namespace

Demo::Demo() = default;

Demo::~Demo()
{
    // In the order of the release after the main loop: the layers, which borrow from the texture
    // manager, go first.
    scheduled.clear();
    registry.clear();
    editor.reset();
    textureManager.reset();
}

LRESULT demoWindowProcedure(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Demo* demo = static_cast<Demo*>(platform::windowUserData(window));
    if (!demo)
        return platform::defaultWindowProcedure(window, message, wParam, lParam);
    return demo->handleWindowMessage(window, message, wParam, lParam);
}

// ---- Registry and schedule ----------------------------------------------------------------------

void Demo::addLayer(const char* name, std::unique_ptr<Layer_Base> layer)
{
    assert(layer && "addLayer needs a layer object");
    registry.push_back(Demo_LayerEntry{std::move(layer), name});
    platform::debugPrintf("pushing %s\n", name);
    platform::debugPrintf("%d\n", static_cast<int>(registry.size()));
}

Layer_Base* Demo::findLayer(const char* name) const
{
    for (const Demo_LayerEntry& entry : registry)
        if (entry.layer && entry.name == name)
            return entry.layer.get();
    return nullptr;
}

bool Demo::schedule(const char* name, std::uint32_t order)
{
    return scheduleWindow(name, order, 0, SHOW_END_MS);
}

bool Demo::scheduleWindow(const char* name, std::uint32_t order, std::uint32_t startMs, std::uint32_t endMs)
{
    if (currentState != DEMO_REGISTERING)
        return false;
    Layer_Base* layer = findLayer(name);
    // An order beyond the slot table would have no slot to be drawn from.
    if (!layer || order >= SLOT_COUNT)
        return false;
    showStartMs = std::min(showStartMs, startMs);
    showEndMs = std::max(showEndMs, endMs);
    scheduled.push_back(Demo_ScheduleEntry{layer, order, startMs, endMs});
    return true;
}

// ---- What the runtime is given ------------------------------------------------------------------

void Demo::setControllers(Sync_ControllerList* controllers)
{
    controllerList = controllers;
}

void Demo::setMusic(MusicTrack* music)
{
    musicTrack = music;
}

void Demo::setTextures(std::unique_ptr<GL_TextureManager> textures)
{
    textureManager = std::move(textures);
}

void Demo::attachEditor(std::unique_ptr<Sync_EditorHooks> editor)
{
    this->editor = std::move(editor);
}

void Demo::watchFolders(const std::vector<std::string>& folders)
{
    fileWatcher = std::make_unique<platform::FileWatcher>(folders);
}

// ---- Loading ------------------------------------------------------------------------------------

bool Demo::loadLayers(WindowHandle window)
{
    platform::debugPrintf("at load time: %d\n", static_cast<int>(registry.size()));
    loading.picture = textureManager ? textureManager->getRequiredTexture(loadingPicture, GL_REPEAT, GL_REPEAT, "loading",
                                                                          "expected a PNG picture; the loading frames stay black")
                                     : nullptr;
    bool success = true;
    platform::setCursorPosition(0, 0);
    platform::showCursor(false);
    if (registry.empty()) {
        currentState = DEMO_LOADED;
        return true;
    }

    // Worker threads decode the layers' pictures while the loading frames are paced.
    for (const Demo_LayerEntry& entry : registry)
        entry.layer->prefetch();

    // `progress` only paces the loading frames: 10 or 11 of them before each layer, as float
    // rounding of the progress steps falls.
    float progress = 0.0f;
    for (std::size_t i = 0; i < registry.size(); ++i) {  // a layer's load may register more
        if (!success) {
            dropImagePrefetches();
            return false;
        }
        const float target = static_cast<float>(i + 1) / static_cast<float>(registry.size());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (target >= progress) {
            const double step = (static_cast<double>(target) - static_cast<double>(progress)) / 10.0;
            do {
                clearFrame();
                loading.draw();
                platform::swapBuffers(window);
                platform::sleepMs(loadingFrameSleepMs);
                progress = static_cast<float>(static_cast<double>(progress) + step);
            } while (progress <= target);
        }
        progress = target;
        Layer_Base* layer = registry[i].layer.get();
        success = layer->load(textureManager.get(), controllerList);
    }
    dropImagePrefetches();
    if (success)
        currentState = DEMO_LOADED;
    return success;
}

// ---- One frame ----------------------------------------------------------------------------------

bool Demo::prepareFrame(std::uint32_t timeMs)
{
    if (controllerList && (currentState != DEMO_PAUSED || holdsPictureWhenPaused))
        controllerList->evaluateAll(static_cast<float>(static_cast<double>(timeMs) / 1000.0));

    bool active = false;
    std::fill(std::begin(slots), std::end(slots), nullptr);
    for (const Demo_ScheduleEntry& entry : scheduled) {
        if (entry.activeAt(timeMs)) {
            slots[entry.order] = &entry;  // a later entry with the same order replaces an earlier one
            active = true;
        }
    }
    return active;
}

void Demo::renderSlots(float seconds, float delta, std::uint32_t timeMs, const float* spectrum)
{
    for (const Demo_ScheduleEntry* entry : slots) {
        if (!entry)
            continue;
        if (currentState == DEMO_PAUSED && !holdsPictureWhenPaused) {
            drawLayer(*entry->layer, nullptr);
        } else if (currentState == DEMO_PAUSED) {
            // The show at its clock with nothing moving on: no delta, no music.
            const Demo_FrameTime frameTime = entry->frameTime(seconds, 0.0f, timeMs, nullptr);
            drawLayer(*entry->layer, &frameTime);
        } else {
            const Demo_FrameTime frameTime = entry->frameTime(seconds, delta, timeMs, spectrum);
            drawLayer(*entry->layer, &frameTime);
        }
    }
}

void Demo::drawLayer(Layer_Base& layer, const Demo_FrameTime* frameTime)
{
    if (frameTime)
        layer.update(*frameTime);
    // Every layer starts from identity matrices with a pushed modelview matrix.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    layer.render();
    // The push was on the modelview stack, whichever matrix the layer left current.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool Demo::drawFrame(float seconds, float delta, const float* spectrum)
{
    const std::uint32_t timeMs = Demo_Clock::toMilliseconds(seconds);
    const bool active = prepareFrame(timeMs);
    clearFrame();
    if (active)
        renderSlots(seconds, delta, timeMs, spectrum);
    return active;
}

bool Demo::advanceFrame(float seconds, float delta, const float* spectrum)
{
    const std::uint32_t timeMs = Demo_Clock::toMilliseconds(seconds);
    const bool active = prepareFrame(timeMs);
    if (active && currentState != DEMO_PAUSED) {
        for (const Demo_ScheduleEntry* entry : slots)
            if (entry)
                entry->layer->update(entry->frameTime(seconds, delta, timeMs, spectrum));
    }
    return active;
}

// ---- The main loop ------------------------------------------------------------------------------

void Demo::startMusic()
{
    if (musicTrack && musicTrack->stream) {
        if (sound::allPaused())
            sound::setAllPaused(false);
        else
            sound::play(musicTrack->stream);
    }
    // Show time counts from this moment.
    showClock.tick(true);
    // A start time is playback already done, as an editor's seek would set it; the music plays on
    // show time, so it starts where the show does.
    showClock.accumulated = startSeconds > showClock.offset ? startSeconds - showClock.offset : 0.0f;
    if (musicTrack && musicTrack->stream)
        sound::setPosition(musicTrack->stream, static_cast<int>(showClock.showTimeMs()));
}

void Demo::showLatency(std::uint32_t timeMs)
{
    const float showSeconds = static_cast<float>(static_cast<double>(timeMs) / 1000.0);
    const int musicMs = sound::position(musicTrack ? musicTrack->stream : nullptr);
    const float musicSeconds = static_cast<float>(static_cast<double>(musicMs) / 1000.0);
    char text[64];
    std::snprintf(text, sizeof text, "latency: %f\n", static_cast<double>(showSeconds - musicSeconds));
    platform::setWindowTitle(demoWindow, text);
}

void Demo::setWindowTitle(const std::string& newTitle)
{
    title = newTitle;
    if (demoWindow && !readoutInTitle)
        platform::setWindowTitle(demoWindow, title.c_str());
}

void Demo::run(WindowHandle window)
{
    if (currentState != DEMO_LOADED)
        return;
    currentState = DEMO_PLAYING;
    demoWindow = window;

    int width = 0;
    int height = 0;
    platform::clientSize(window, width, height);
    initBlur(width, height);
    platform::debugPrintf("after gclrt start: %d\n", static_cast<int>(registry.size()));

    // The stream is asked for anew where it is used: a reload of the music replaces it.
    if (musicStream())
        sound::setPosition(musicStream(), 0);
    showClock.restart(static_cast<float>(static_cast<double>(showStartMs) / 1000.0));
    if (musicStream())
        sound::setPosition(musicStream(), 0);
    if (editor) {
        platform::showCursor(true);
        editor->init();
    }

    bool started = false;
    while (currentState != DEMO_QUIT) {
        const std::uint32_t endMs = std::min(showEndMs, endLimitMs);
        if (showClock.showTimeMs() > endMs) {
            if (!holdsAtEnd)
                break;
            holdAtEnd(endMs);
        }

        // Changed files arrive as a message of their own, taken like any other; a music file
        // opened again on a worker is taken once it is open.
        if (fileWatcher)
            fileWatcher->postChanges(window);
        takeReopenedMusic();
        // One message per pass; a pass that takes one draws nothing and does not tick.
        platform::Message message;
        if (platform::peekMessage(message)) {
            if (message.message == WM_QUIT) {
                if (musicStream())
                    sound::stop(musicStream());
                currentState = DEMO_QUIT;
                break;
            }
            platform::translateMessage(message);
            platform::dispatchMessage(message);
            continue;
        }

        if (currentState == DEMO_PLAYING && !started) {
            startMusic();
            started = true;
        }
        showClock.tick(currentState == DEMO_PLAYING);
        if (editor)
            editor->beforeFrame();
        if (currentState == DEMO_PLAYING && musicStream())  // the music keeps to the clock: it started at the offset
            sound::followClock(musicStream(), static_cast<int>(static_cast<double>(showClock.offset + showClock.accumulated) * 1000.0));
        const std::uint32_t timeMs = showClock.showTimeMs();
        // The read-outs replace the title while their key is held; the title comes back after.
        const bool latencyShown = currentState == DEMO_PLAYING && controllerList && keyHeldOrPressed(VK_RETURN);
        if (latencyShown)
            showLatency(timeMs);

        if (!prepareFrame(timeMs)) {
            clearFrame();
            platform::swapBuffers(window);
            platform::sleepMs(idleFrameSleepMs);
            continue;
        }
        const float* spectrum = nullptr;
        if (musicTrack && musicTrack->loaded) {
            musicTrack->spectrum = sound::spectrum();
            spectrum = musicTrack->spectrum;
        }
        clearFrame();
        renderSlots(showClock.showTime(), showClock.delta, timeMs, spectrum);
        const bool overlayShown = keyHeldOrPressed(VK_F10);
        if (overlayShown)
            overlay.draw(showClock.delta, window);
        if (latencyShown || overlayShown) {
            readoutInTitle = true;
        } else if (readoutInTitle) {
            readoutInTitle = false;
            if (!title.empty())
                platform::setWindowTitle(window, title.c_str());
        }
        if (editor)
            editor->draw();
        platform::swapBuffers(window);
    }
    release();
}

void Demo::holdAtEnd(std::uint32_t endMs)
{
    if (musicTrack && musicTrack->stream)
        sound::setAllPaused(true);
    currentState = DEMO_PAUSED;
    showClock.accumulated = static_cast<float>(static_cast<double>(endMs) / 1000.0) - showClock.offset;
}

void Demo::release()
{
    for (std::size_t i = 0; i < registry.size(); ++i) {
        platform::debugPrintf("%d\n", static_cast<int>(registry.size()));
        registry[i].layer->unload();
        registry[i].layer.reset();
    }
    // The slots go with the schedule, so no later message reaches a released layer.
    registry.clear();
    scheduled.clear();
    std::fill(std::begin(slots), std::end(slots), nullptr);
    fileWatcher.reset();
    reopenAgain = false;
    if (reopening.valid())
        reopening.get();  // the stream stays with the sound module, unheard
    shutdownBlur();
    if (editor) {
        editor->shutdown();
        editor.reset();
    }
    textureManager.reset();
}

// ---- Files changed on disk ---------------------------------------------------------------------

void Demo::reloadFiles(const std::vector<std::string>& changed)
{
    if (changed.empty())
        return;
    const auto named = [&changed](const char* file) {
        return std::find(changed.begin(), changed.end(), platform::filePath(file)) != changed.end();
    };
    if (textureManager)
        textureManager->reloadChanged(changed);
    for (const Demo_LayerEntry& entry : registry)
        if (entry.layer)
            entry.layer->reloadFiles(changed);
    std::vector<std::string> forEditor = changed;
    if (musicTrack && !musicTrack->file.empty() && named(musicTrack->file.c_str())) {
        startReopeningMusic();
        // The editor hears of the music once the new stream plays.
        forEditor.erase(std::find(forEditor.begin(), forEditor.end(), platform::filePath(musicTrack->file.c_str())));
    }
    if (editor) {
        editor->reloadFiles(forEditor);
    } else if (controllerList && named(syncFileName.c_str())) {
        // All or nothing, as at start-up: a refused file was named by the reader and changed nothing.
        const platform::LoadResult loaded = controllerList->loadFile(syncFileName.c_str());
        if (loaded.outcome == platform::LoadResult::Missing)
            Trace::write(WARNING, "syncFile", "%s is gone; the controllers loaded from it stay in use",
                         platform::filePath(syncFileName.c_str()).c_str());
        else if (loaded)
            Trace::write(INFO, "syncFile", "%s reloaded", platform::filePath(syncFileName.c_str()).c_str());
    }
    if (controllerList)
        controllerList->evaluateAll(showClock.showTime());
}

void Demo::startReopeningMusic()
{
    // One opening at a time: a file changed again meanwhile is opened once this one is done.
    if (reopening.valid()) {
        reopenAgain = true;
        return;
    }
    reopenBegan = platform::performanceCounter();
    const std::string file = musicTrack->file;
    reopening = std::async(std::launch::async, [file] {
        return sound::openStream(file.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    });
}

void Demo::takeReopenedMusic()
{
    if (!reopening.valid() || reopening.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // A music file that cannot be opened was named, with its fault, by the sound module.
    sound::Stream* reopened = reopening.get();
    if (reopened && musicTrack) {
        sound::Stream* previous = musicTrack->stream;
        const bool paused = sound::allPaused() || currentState != DEMO_PLAYING;
        if (previous)
            sound::stop(previous);
        // The earlier stream stays open (the sound module never closes one during a run), unheard.
        musicTrack->stream = reopened;
        musicTrack->loaded = true;
        sound::setPosition(reopened, static_cast<int>(showClock.showTimeMs()));
        if (currentState == DEMO_PLAYING || currentState == DEMO_PAUSED) {
            sound::play(reopened);
            if (paused)
                sound::setAllPaused(true);
        }
        const std::int64_t tookMs =
            (platform::performanceCounter() - reopenBegan) / (platform::performanceFrequency() / 1000);
        Trace::write(INFO, "sound", "%s reopened at %u ms of show time (opening it took %d ms)",
                     platform::filePath(musicTrack->file.c_str()).c_str(), showClock.showTimeMs(),
                     static_cast<int>(tookMs));
        if (editor)
            editor->reloadFiles({platform::filePath(musicTrack->file.c_str())});
    }
    if (reopenAgain && musicTrack) {
        reopenAgain = false;
        startReopeningMusic();
    }
}

// ---- Window messages ----------------------------------------------------------------------------

LRESULT Demo::handleWindowMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        platform::postQuitMessage(0);
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
        platform::postMessage(window, WM_CLOSE, 0, 0);
    if (message == WM_FILESCHANGED && fileWatcher)
        reloadFiles(fileWatcher->takeChanges());
    routeMessage(message, wParam, lParam);
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

void Demo::routeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (editor)
        editor->onMessage(message, wParam, lParam);
    for (const Demo_ScheduleEntry* entry : slots)
        if (entry && entry->layer)
            entry->layer->onMessage(message, wParam, lParam);
}

}  // namespace tavoFramework
