#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

// Form layouts are given in twips (1/1440 inch); the screen is taken as
// 96 dpi, 15 twips to the pixel, for every window alike.
namespace Twips {

constexpr int kPerPixel = 15;

constexpr int ToPixels(int twips) {
  // Round half away from zero so that 7 twips stays 0 and 8 becomes 1 either way.
  return twips >= 0 ? (twips + kPerPixel / 2) / kPerPixel : -((-twips + kPerPixel / 2) / kPerPixel);
}
constexpr int FromPixels(int pixels) { return pixels * kPerPixel; }

inline QPoint Point(int left, int top) { return {ToPixels(left), ToPixels(top)}; }
inline QSize Size(int width, int height) { return {ToPixels(width), ToPixels(height)}; }
inline QRect Rect(int left, int top, int width, int height) {
  return {Point(left, top), Size(width, height)};
}

}  // namespace Twips
