// What start-up installs into the libraries below it: the implementations of
// the interfaces they declare (renderer, program builder, data loaders, path
// operations, spline outlines, crash-report upload, the account) and the
// panels the main window makes.
#pragma once

namespace AppServices {

// Everything a board needs to render, compile and edit; idempotent.
void installModelServices();
// The crash-report uploader and the account manager (before the start-up
// window, which signs in through it); idempotent.
void installAccountServices();
// The panels and dialogs of the libraries above the main window that it
// makes at its construction (the text dialog); idempotent.
void installPanels();

} // namespace AppServices
