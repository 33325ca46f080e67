// Where the editor's parts lie on the screen, in the unit space of EditorView.h (x 0 at the left to
// 1 at the right, y 0 at the bottom to 1 at the top). Drawing and input both read these.
#pragma once

namespace tavoFramework {
namespace editorLayout {

// ---- The timeline's bands, bottom to top --------------------------------------------------------

// The waveform strip: two traces of the music, each TRACE_HEIGHT tall, and the range highlight.
constexpr float WAVEFORM_BOTTOM = 0;
constexpr float WAVEFORM_TOP = 0.18f;
constexpr float TRACE_HEIGHT = 0.09f;

// The time ruler's shaded band, its ticks (all from the band's foot) and its labels.
constexpr float RULER_BOTTOM = WAVEFORM_TOP;
constexpr float RULER_BAND_TOP = 0.2f;
constexpr float SECOND_TICK_TOP = 0.19f;
constexpr float FIVE_SECOND_TICK_TOP = 0.195f;
constexpr float MINUTE_TICK_TOP = 0.21f;
constexpr float FIVE_SECOND_LABEL_Y = 0.2f;
constexpr float MINUTE_LABEL_Y = 0.215f;
// The beat grid's lines from the ruler's foot: bars the tallest, then beats, then finer ones.
constexpr float GRID_BAR_TOP = 0.205f;
constexpr float GRID_BEAT_TOP = 0.197f;
constexpr float GRID_FINE_TOP = 0.188f;
// Labels at a time (ruler labels, cursor times) start this far left of its line.
constexpr float LABEL_LEFT = 0.008f;

// The key strip: one handle per key, 2 * HANDLE_HALF_WIDTH wide; selected keys get a wider mark.
constexpr float KEY_STRIP_BOTTOM = 0.22f;
constexpr float KEY_STRIP_TOP = 0.24f;
constexpr float KEY_STRIP_MIDDLE = 0.23f;
constexpr float HANDLE_HALF_WIDTH = 0.005f;
constexpr float MARK_HALF_WIDTH = 0.006f;
constexpr float MARK_BOTTOM = 0.218f;
constexpr float MARK_TOP = 0.242f;

// The curve band: value v is drawn at CURVE_BOTTOM + CURVE_HEIGHT * v.
constexpr float CURVE_BOTTOM = 0.25f;
constexpr float CURVE_HEIGHT = 0.15f;

// The top of the timeline; read-outs, buttons and panels lie above it.
constexpr float TIMELINE_TOP = 0.4f;

// Middle clicks add keys between these heights (the key strip's upper part and the curve band).
constexpr float ADD_KEY_BOTTOM = 0.2f;

// ---- Read-outs above the timeline ----------------------------------------------------------------

// The hovered key's time and value, starting KEY_READOUT_LEFT left of its handle.
constexpr float KEY_READOUT_LEFT = 0.025f;
constexpr float KEY_TIME_Y = 0.43f;
constexpr float KEY_VALUE_Y = 0.41f;
// The selected interval's length and ends, from its first key's x.
constexpr float INTERVAL_LENGTH_Y = 0.71f;
constexpr float INTERVAL_ENDS_Y = 0.69f;
// The time under the mouse cursor line and of a range drag's start.
constexpr float CURSOR_TIME_Y = KEY_STRIP_TOP;

// ---- The transport and clock area at the top right -----------------------------------------------

constexpr float CLOCK_X = 0.9f;
constexpr float CLOCK_TITLE_Y = 0.98f;  // "runtime"
constexpr float CLOCK_Y = 0.95f;        // the show time
constexpr float TRANSPORT_Y = 0.87f;    // the transport bar's origin, at CLOCK_X
constexpr float DEBUG_Y = 0.8f;         // the mouse read-out
constexpr float STATUS_Y = 0.775f;      // the latest command's outcome, ending by STATUS_RIGHT
constexpr float STATUS_RIGHT = 0.995f;
constexpr float SNAP_Y = 0.75f;         // the snap toggle's state, ending by STATUS_RIGHT
constexpr float LOOP_Y = 0.725f;        // the loop region as the capture's --from and --to
constexpr float RECORD_MODE_X = 0.43f;  // ">>>RECORD MODE<<<"
constexpr float RECORD_MODE_Y = 0.985f;

// ---- The edited controller's name and the reference's, under the panel titles at the left -----------

constexpr float NAMES_X = 0.025f;
constexpr float EDITING_Y = 0.905f;
constexpr float REFERENCE_Y = 0.88f;

// ---- The drop-down panels, titles along the top ----------------------------------------------------

struct PanelPlace {
    float x, y, width;
};
constexpr PanelPlace WORKSPACE_PANEL = {0.025f, 0.95f, 0.1f};
constexpr PanelPlace LAYERS_PANEL = {0.15f, 0.95f, 0.15f};
constexpr PanelPlace CONTROLLERS_PANEL = {0.325f, 0.95f, 0.2f};
constexpr PanelPlace CONTROLLERS_2_PANEL = {0.55f, 0.95f, 0.2f};

// ---- The help overlay: a dark box from HELP_LEFT to HELP_RIGHT under the panel titles ---------------

constexpr float HELP_LEFT = 0.02f;
constexpr float HELP_RIGHT = 0.78f;
constexpr float HELP_TEXT_X = 0.035f;
constexpr float HELP_TOP_LINE_Y = 0.88f;
constexpr float HELP_ROW = 0.025f;

}  // namespace editorLayout
}  // namespace tavoFramework
