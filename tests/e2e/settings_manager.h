#pragma once

struct _XDisplay;

// An X settings manager of the test's own, as a desktop runs one (xsettingsd, xfsettingsd): while
// it lives it owns screen 0's _XSETTINGS_S0 selection and offers Gdk/WindowScalingFactor, beside a
// theme name, on the test's display.
class SettingsManager {
 public:
  explicit SettingsManager(int windowScale);  // throws when it cannot take the selection
  ~SettingsManager();
  SettingsManager(const SettingsManager&) = delete;
  SettingsManager& operator=(const SettingsManager&) = delete;

 private:
  _XDisplay* X;
};
