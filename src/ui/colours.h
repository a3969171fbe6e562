// The colour sets of the screen areas; the configuration may replace values.
#pragma once

#include <cstdint>
#include <vector>

#include "config/settings.h"

namespace talmir::ui {

struct ColourSets {
  uint8_t main[16] = {0x07, 0x0E, 0x0C, 0x0A, 0x07, 0x71, 0x4E, 0x03,
                      0x09, 0x0F, 0x17, 0x1E, 0x47, 0x6F, 0x60, 0x5E};
  uint8_t menu[4] = {0x17, 0x1F, 0x71, 0x1E};
  uint8_t context[4] = {0x30, 0x30, 0x17, 0x3E};
  uint8_t history[4] = {0x07, 0x30, 0x71, 0x07};
  uint8_t eventman[4] = {0x70, 0x71, 0x4F, 0x70};
};

extern ColourSets colourSets;

// Applies the configured "color" lines in order; unknown set names are ignored.
void applyColourSettings(const std::vector<config::ColourSetting>& settings);

// Sets the configuration does not change.
constexpr uint8_t HOLD_COLOURS[4] = {0x70, 0x70, 0x17, 0x71};
constexpr uint8_t FILE_COLOURS[4] = {0x47, 0x4F, 0x17, 0x4E};
constexpr uint8_t FLAVOUR_COLOURS[4] = {0x47, 0x47, 0x07, 0x4E};

// Colour role 1..16 of the main set.
inline uint8_t mainColour(int role) { return colourSets.main[role - 1]; }

}  // namespace talmir::ui
