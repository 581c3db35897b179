#include "bench/hidden_cost.h"

#include <string>
#include <utility>

#include "viewer_process.h"

namespace {

// Six zoom-ins at the centre of the initial view (0 + 0i) leave a view 0.125 wide around it,
// inside the main cardioid: every pixel runs all the iterations.
constexpr int InteriorZooms = 6;

// Seen, then covered by another window; uncovered again afterwards.
std::pair<double, double> SeenAndHidden(const ViewerProcess& viewer, double seconds) {
  const double seen = viewer.CpuShare(seconds);
  const PlainWindow cover(0, 0, 4096, 4096);
  viewer.CpuShare(0.5);  // the last frames before the viewer notices
  return {seen, viewer.CpuShare(seconds)};
}

}  // namespace

HiddenCost MeasureHiddenCost(double seconds) {
  ViewerProcess viewer;
  const WindowId window = viewer.WaitForWindow();
  if (window == 0) return {};
  Focus(window);
  const auto [initialSeen, initialHidden] = SeenAndHidden(viewer, seconds);
  PointAt(window, 400, 300);
  for (int zoom = 0; zoom < InteriorZooms; ++zoom) Xdotool("click 1");
  viewer.CpuShare(1);  // the zooms drawn
  const auto [interiorSeen, interiorHidden] = SeenAndHidden(viewer, seconds);
  Focus(window);
  Xdotool("key Escape");
  viewer.WaitForExit();
  return {initialSeen, initialHidden, interiorSeen, interiorHidden};
}
