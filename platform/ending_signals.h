#pragma once

namespace platform {

// Makes SIGINT and SIGTERM end the program at once in every state, as they end most programs:
// drawing, with its warning box up, or stuck in the driver while the display closes (SDL would
// turn them into a close request, which none of these but the first reads). The box, drawn by a
// process of its own, goes with it. Signals ignored at the start (a background job's SIGINT) stay
// ignored. Call before SDL starts, with SDL told to install no handlers of its own; on Windows
// there is nothing more to do, the signals' default actions end the program there.
void EndOnSignals();

}  // namespace platform
