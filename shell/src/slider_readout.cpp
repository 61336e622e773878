/*
 * Writes a slider's scaled value into a label every frame, with fixed decimals and an optional
 * suffix.
 */
#include "shell/slider_readout.h"

#include <cmath>
#include <cstdio>

#include "engine/ui.h"

namespace vantorra {

std::string SliderReadout::Format(float value) const {
    const double shown = static_cast<double>(value) * static_cast<double>(scale);
    // snprintf cuts longer text to fit, at 63 characters.
    char text[64];
    // Negative decimals count as 0, and an infinite or NaN value prints as zero.
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, std::isfinite(shown) ? shown : 0.0);
    std::string out = text;
    if (out.starts_with("-") && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);  // no "-0.00" for a value that rounds to zero
    return suffix.empty() ? out : out + " " + suffix;
}

void SliderReadout::Update() {
    engine::Slider* s = slider.get();
    engine::Text* t = label.get();
    if (s && t) t->text = Format(s->value());
}

}  // namespace vantorra
