#include "engine/window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform.h"
#include "window_internal.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window: SDL video does not start: ") + SDL_GetError());
        return nullptr;
    }
    platform::SetGlContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    auto window = std::unique_ptr<Window>(new Window());
    window->geometryFile_ = options.geometryFile;
    const std::optional<WindowGeometry> remembered = RememberedGeometry(options.geometryFile);
    WindowGeometry place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                         false};
    if (remembered) place = *remembered;
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (!window->window_) {
        Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        Log::Error(std::string("Window: no OpenGL context of the renderer's version: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    platform::OnGlContextCreated();
    SDL_StopTextInput();  // only while an input field has focus
    window->RememberWindowedRect();
    if (place.fullscreen) window->SetFullscreen(true);
    window->UpdateSize();
    return window;
}

Window::~Window() {
    if (window_ && context_) SaveGeometry();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    drawableWidth_ = std::max(w, 1);
    drawableHeight_ = std::max(h, 1);
    Screen::width = drawableWidth_;
    Screen::height = drawableHeight_;
}

bool Window::SetVsync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

bool Window::PollEvents(World& world) { return PollEvents(world, Time::unscaledTime, true); }

bool Window::PollEvents(World& world, double eventTime, bool pointerEvents) {
    EventSystem* ui = world.FindSystem<EventSystem>();
    if (ui && !ui->textInputHook)
        ui->textInputHook = [](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                    RememberWindowedRect();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
                break;
            case SDL_TEXTINPUT:
                if (ui) ui->HandleTextInput(e.text.text);
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode sym = e.key.keysym.sym;
                if (sym == SDLK_F11 && !e.key.repeat) {
                    SetFullscreen(!fullscreen());
                } else if (ui && ui->focusedField()) {
                    // A text field being edited takes the editing keys; Esc ends the edit only.
                    if (sym == SDLK_BACKSPACE) ui->HandleKey(EventSystem::Key::Backspace);
                    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) ui->HandleKey(EventSystem::Key::Enter);
                    if (sym == SDLK_ESCAPE) ui->HandleKey(EventSystem::Key::Escape);
                } else {
                    world.System<InputSystem>().HandleSdlEvent(e);
                }
                break;
            }
            default:
                if (pointerEvents) world.System<InputSystem>().HandleSdlEvent(e, eventTime);
                break;
        }
    }
    return !Application::quitRequested;
}

}  // namespace engine
