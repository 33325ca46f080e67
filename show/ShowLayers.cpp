// The show's layer set and its schedule.
#include "show/ShowLayers.h"

#include <memory>
#include <utility>

#include "layers/Layer_DepthRenderer.h"
#include "layers/Layer_PP.h"
#include "layers/Layer_Prompter.h"
#include "layers/Layer_Stagelight.h"
#include "runtime/Demo.h"

namespace tavoFramework {

void buildShowLayers(Demo& demo, int width, int height, bool startGate)
{
    demo.addLayer("postprocessor", std::make_unique<Layer_PP>(width, height, 0));
    demo.addLayer("stagelight", std::make_unique<Layer_Stagelight>(startGate));
    demo.addLayer("promptalong", std::make_unique<Layer_Prompter>());
    std::unique_ptr<Layer_DepthRenderer> depthPass = std::make_unique<Layer_DepthRenderer>();
    // The raw pointer is taken before the move, while depthPass still holds the layer; after
    // addLayer the demo owns it and depthRenderer only borrows it.
    depthRenderer = depthPass.get();
    demo.addLayer("depthPass", std::move(depthPass));

    demo.schedule("postprocessor", 0);
    demo.schedule("stagelight", 64);
    // postprocessor is scheduled a second time, after stagelight, under the single name it was
    // added with.
    demo.schedule("postprocessor", 65);
    demo.schedule("promptalong", 66);
}

}  // namespace tavoFramework
