#pragma once

#include <memory>
#include <string>

#include "shell.h"
#include "viewer_process.h"

// xpra, which forwards single windows: its server on an Xvfb of its own, its client attached from
// the test's X display, where each window on the server's display shows as a top-level window of
// the client's. Both read an empty configuration of the session's own: Debian's /etc/xpra starts
// /etc/X11/Xsession with the session, whose message box ("true" not found) lies over the viewer's
// window whenever it comes up after it.
class XpraSession {
 public:
  XpraSession();   // the test fails when the server does not come up or the client does not attach
  ~XpraSession();  // ends the client, then the server, with SIGTERM
  XpraSession(const XpraSession&) = delete;
  XpraSession& operator=(const XpraSession&) = delete;

  // The server's display, where programs run; empty when the session did not come up. The server
  // sets its Xft.dpi from the client's screen: 100 for the test's Xvfb (1024 x 768 at 260 x 195
  // mm).
  std::string Display;

 private:
  TemporaryFolder Home{"viewer-xpra"};
  PrivateXServer Screen;
  std::unique_ptr<ViewerProcess> Server;
  std::unique_ptr<ViewerProcess> Client;
};

// Whether this release packages xpra (installed or not: make test installs it where it can).
bool HaveXpra();
