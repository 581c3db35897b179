#pragma once

#include <vector>

#include "mandelbrot/mandelbrot_set.h"

struct Rgb {
  unsigned char R, G, B;
  bool operator==(const Rgb&) const = default;
};

// Pixels top row first.
using Image = std::vector<Rgb>;

// What the fragment shader computes for one point c, redone on the CPU in 32-bit floats.
Rgb ReferenceColour(float cRe, float cIm, int maxIterations, float threshold);

// The view on a width x height screen, sampling c at pixel centres.
Image ReferenceImage(const TMandelBrotSet& view, int width = 800, int height = 600);

// The share of pixels whose channels all differ by at most one step.
double ShareMatching(const Image& a, const Image& b);

// How many bits of each channel a window's pixels keep: 8 on a 24-bit display, 5-6-5 on a 16-bit
// one, 10 on a 30-bit one.
struct ChannelBits {
  int R = 8, G = 8, B = 8;
  bool operator==(const ChannelBits&) const = default;
};

// The image at a window's coarser precision. A 16-bit window keeps the top 5, 6 and 5 bits of
// the 8-bit colours the driver computes (Mesa's llvmpipe: the same levels as the reference's top
// bits on 99.96% of pixels), so each channel keeps only its top bits, and ShareMatching then asks
// for the same level: one level's tolerance would pass errors of 8 steps of 8 bits. Channels of 8
// bits or more stay as they are.
Image AtPrecision(const Image& image, ChannelBits bits);

// The view that a click at pixel (x, y) of an 800 x 600 window leads to, worked out here rather
// than by the viewer's zoom code: the clicked point becomes the centre and both extents are
// divided by zoom (2 for a left click, 0.5 for a right click).
TMandelBrotSet ViewAfterClick(const TMandelBrotSet& view, int x, int y, double zoom);
