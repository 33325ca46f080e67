// Must not build: the layers know no editor.
#include "editor/Sync_Editor.h"
