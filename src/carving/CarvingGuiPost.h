// Work a render thread cannot do itself (undo events, message boxes) handed to
// the GUI thread. Each carving queues each kind at most once; a carving that is
// destroyed before the GUI thread gets to it is forgotten.
#pragma once

class Carving;

namespace CarvingGuiPost {

// SurfaceModified: a region's surface relief was rebuilt; the document is
// marked modified.
enum Kind { FlattenRefused = 1, CropSourcesGone = 2, SurfaceModified = 4 };

// True on the application's thread, and when there is no application.
bool onGuiThread();
// Queues the kind for the carving; false when it was queued already.
bool post(Carving* carving, Kind kind);
void forget(Carving* carving);

} // namespace CarvingGuiPost
