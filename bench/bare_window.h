#pragma once

// The one colour the bare window shows, as 8-bit channels.
constexpr unsigned char BareRed = 64, BareGreen = 128, BareBlue = 192;
