// The editor's drawing space: an orthographic projection over the current viewport in which x runs
// from 0 (left) to 1 (right) and y from 0 (bottom) to 1 (top), pushed and popped around a drawing.
#pragma once

namespace tavoFramework {

// Pushes the projection matrix and sets the unit projection, then pushes an identity modelview
// matrix. Leaves the modelview matrix mode current.
void pushUnitView();

// Pops both matrices pushed by pushUnitView. Leaves the modelview matrix mode current.
void popUnitView();

}  // namespace tavoFramework
