// The editor's logic fixture on a real GL context (1000 x 500, the viewport init records), for the
// drawing tests: the editor is initialised, so it draws.
#pragma once

#include "tests/editor-logic/EditorLogicSupport.h"
#include "tests/support/GLTestContext.h"

namespace tavoTest {

class EditorTest : public EditorLogicTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        EditorLogicTest::SetUp();
    }

    void start() override { editor->init(); }

    GLTestContext context{WIDTH, HEIGHT};
};

}  // namespace tavoTest
