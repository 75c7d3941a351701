#pragma once
// Red-green-blue to hue-saturation-value and back, as the colour dialogs show them: hue in degrees
// (0 <= h < 360 from RGBtoHSV), saturation 0..1, value on the scale of the RGB inputs (the dialogs
// pass 0..255). The 32-bit float steps are kept as they are, since the shown numbers depend on them.

bool RGBtoHSV(float r, float g, float b, float *h, float *s, float *v);
// A sector index outside 0..5 (a hue that is not a number) leaves the results unwritten.
bool HSVtoRGB(float h, float s, float v, float *r, float *g, float *b);

// The largest / smallest of n doubles that follow (the first of equal ones); n must be at least 1.
double MaxOf(int n, ...);
double MinOf(int n, ...);
