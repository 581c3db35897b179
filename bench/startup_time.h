#pragma once

// Milliseconds from spawning the built viewer to its first frame reaching the X server: the first
// drawing to its window after which the window shows the initial view. The viewer is killed then.
double MeasureStartupMs();
