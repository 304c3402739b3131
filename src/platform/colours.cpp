/*
 * Holds one shared palette, built on the first call and returned by reference, so callers may keep
 * the reference.
 */
#include "platform/colours.h"

namespace platform {

const Palette& standard_palette() {
  static const Palette palette = {{
      {0, 0, 0},       {0, 0, 168},     {0, 168, 0},     {0, 168, 168},
      {168, 0, 0},     {168, 0, 168},   {168, 84, 0},    {168, 168, 168},
      {84, 84, 84},    {84, 84, 252},   {84, 252, 84},   {84, 252, 252},
      {252, 84, 84},   {252, 84, 252},  {252, 252, 84},  {252, 252, 252},
  }};
  return palette;
}

}  // namespace platform
