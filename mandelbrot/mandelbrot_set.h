#pragma once

#include <cstdint>
#include <string_view>

// The view: iteration limit, escape threshold, the rectangle of the complex plane that fills the
// screen (imaginary part growing downward), and the GL program that draws it.
struct TMandelBrotSet {
  std::int32_t MaxIterations = 256;
  float DivergenceTreshold = 4.0f;  // on |z|^2, an escape radius of 2
  float RealMin = -4.0f;            // left edge
  float RealMax = 4.0f;             // right edge
  float ImaginaryMin = -3.0f;       // top edge
  float ImaginaryMax = 3.0f;        // bottom edge
  std::int32_t ProgramObject = 0;
  std::int32_t VertexShader = 0;
  std::int32_t FragmentShader = 0;

  TMandelBrotSet() = default;
  virtual ~TMandelBrotSet() = default;  // the GL objects live until the process ends

  // Draws the view into the screen rectangle with top-left (x, y) and size w x h.
  virtual void Render(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

  // Compiles and links the two shader texts, reporting driver messages on standard output.
  virtual void InitShader();

  // Replaces the view by the part of the plane that a w x h screen rectangle centred on (x, y)
  // covers, on a screen of screenW x screenH that shows the whole view.
  virtual void SetZoomRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                           std::int32_t screenW, std::int32_t screenH);

  virtual std::string_view GetVertexShader() const;
  virtual std::string_view GetFragmentShader() const;
};
