#pragma once

// The window's client area; the projection makes GL coordinates equal to these pixels.
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
