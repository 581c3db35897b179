#pragma once

namespace platform {

// Makes SIGINT and SIGTERM end the program at once in every state, as they end most programs:
// drawing, with its warning box up, or stuck in the driver while the display closes (SDL would
// turn them into a close request, which none of these but the first reads). The box, drawn by a
// process of its own, goes with it. Signals ignored at the start (a background job's SIGINT) stay
// ignored. Call before SDL starts; nothing to do on Windows.
void EndOnSignals();

}  // namespace platform
