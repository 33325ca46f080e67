// The switch of the work left out because it cannot change a pixel.
#include "gl/RenderSavings.h"

namespace tavoFramework {

namespace {
bool savingsOn = true;
}  // namespace

bool renderSavings()
{
    return savingsOn;
}

void setRenderSavings(bool on)
{
    savingsOn = on;
}

}  // namespace tavoFramework
