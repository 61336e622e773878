#pragma once
// The value of a settings slider as a label beside it ("1.30 s", "500 / s", "75 %"), refreshed
// every frame so it follows drags, resets and values set from the stored preferences.

#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace vantorra {

class SliderReadout : public engine::Component {
    ENGINE_COMPONENT(SliderReadout)
   public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> label;
    int decimals = 2;
    float scale = 1.0f;  // the value shown is the slider's value times this (100 for percent)
    std::string suffix;

    // The label's text for a value.
    std::string Format(float value) const;

    void Update() override;
};

}  // namespace vantorra
