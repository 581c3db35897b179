#pragma once

// A Wayland compositor of the test's own, on one end of a socket pair, with just what a frame watch
// needs: surfaces and their frame requests. Nothing runs in the background: Serve reads what the
// client sent, and the compositor's events go out when the test says.
struct wl_client;
struct wl_display;
struct wl_event_loop;
struct wl_resource;

class SmallCompositor {
 public:
  SmallCompositor();
  ~SmallCompositor();
  SmallCompositor(const SmallCompositor&) = delete;
  SmallCompositor& operator=(const SmallCompositor&) = delete;

  int ClientEnd() const { return ClientFd; }  // for wl_display_connect_to_fd
  void Serve();                               // handles the requests that came, sends the replies
  bool FrameRequested() const { return Frame != nullptr; }
  void AnswerFrame();        // the frame request's done event, sent at once
  void FailTheConnection();  // a protocol error on the surface, as a compositor's refusal
  wl_resource* Surface = nullptr;
  wl_resource* Frame = nullptr;

 private:
  wl_display* Display;
  wl_event_loop* Loop;
  wl_client* Client = nullptr;
  int ClientFd = -1;
};
