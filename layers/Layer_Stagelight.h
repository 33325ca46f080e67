// The stage lights: seven beams hanging from the top of the picture, added onto black. Five swing
// and change colour under the controllers; the two corner lights pulse with the music's low end.
// Its load also holds the start gate of the build that waits for Control before the show.
#pragma once

#include <vector>

#include "runtime/Layer_Base.h"

namespace tavoFramework {

class GL_Texture;
class Sync_Controller;

class Layer_Stagelight : public Layer_Base {
public:
    // With `startGate`, load waits (polling every 100 ms, no time-out) until Control is pressed:
    // the build of the show that holds the loading picture until the presenter is ready.
    explicit Layer_Stagelight(bool startGate = false) : startGate(startGate) {}

    // Names its pictures for decoding ahead.
    void prefetch() override;

    // Always true. A missing flare picture is named in one WARNING; the quads of a picture that is
    // missing or has no image are not drawn, so the rest of the show stays visible.
    bool load(GL_TextureManager* textures, Sync_ControllerList* controllers) override;

    // Keeps the frame delta, lets the level follow a tenth of the sum of the first 32 spectrum
    // bands (time constant 0.1 s) and advances the program-wide light phase by the phase rate
    // times the delta. A frame without a spectrum counts as silence.
    void update(const Demo_FrameTime& frameTime) override;

    // Draws the lights into the current target; a render with no update since the previous one
    // (a paused frame) first advances the light phase by the latest delta. Leaves
    // blending off, depth writes off, clear colour (0, 0, 0, 1), unit 0 active with no texture and
    // its own perspective projection.
    void render() override;

    void unload() override {}

    float level() const { return musicLevel; }

    enum : int { LIGHT_COUNT = 7 };  // in drawing order: five swinging lights, then the two corners

    // What one light shows in a frame: the colour of its beam (the glow takes each channel
    // squared), before GL clamps it to 0..1, and its swing about z in degrees.
    struct LightLook {
        float red, green, blue;
        float angle;
    };

    // The look of light `light` (0 to LIGHT_COUNT - 1) at light phase `phase` (radians), with the
    // values of "stagelight" (`intensity`) and "rotate stagelight" (`swing`) and the music level.
    // Lights 0 to 4 follow the phase; the corner lights 5 and 6 tilt inwards by 45 degrees and glow
    // magenta with the level alone. Single-precision arithmetic throughout.
    static LightLook lightLook(int light, float phase, float intensity, float swing, float level);

    // The part of a flare picture that can be lit, in texture coordinates (0..1 across the quad,
    // t = 0 at its top): every texel outside it is black, and so is every filtered lookup. With
    // `empty` the whole picture is black.
    struct LitRegion {
        float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
        bool empty = false;
        // The picture's lit texels, row by row (row 0 at t = 0): the columns of each row in
        // increasing order. Empty without a picture (then every texel counts as lit).
        int width = 0, height = 0;
        std::vector<std::vector<int>> litColumns;
    };

    // The lit region of `texture`, from its pixels; the whole quad for none (drawn untextured).
    static LitRegion findLitRegion(GL_Texture* texture);

private:
    bool startGate;
    GL_Texture* beam = nullptr;  // "flare1.png", borrowed from the texture manager; none when missing
    GL_Texture* glow = nullptr;  // "flare2.png", borrowed; none when missing
    Sync_Controller* intensity = nullptr;  // "stagelight"
    Sync_Controller* swing = nullptr;      // "rotate stagelight"
    Sync_Controller* phaseRate = nullptr;  // "change stagelight"
    LitRegion beamLit;      // of the beam picture, found at load
    LitRegion glowLit;      // of the glow picture
    float frameDelta = 0;   // seconds, from the latest update
    bool phaseAdvanced = false;  // an update has advanced the light phase since the latest render
    float musicLevel = 0;
};

}  // namespace tavoFramework
