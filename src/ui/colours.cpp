#include "ui/colours.h"

#include "core/text.h"

namespace talmir::ui {

ColourSets colourSets;

void applyColourSettings(const std::vector<config::ColourSetting>& settings) {
  struct Named {
    const char* name;
    uint8_t* set;
    size_t size;
  };
  auto& s = colourSets;
  const Named sets[] = {{"main", s.main, 16},
                        {"menu", s.menu, 4},
                        {"context", s.context, 4},
                        {"history", s.history, 4},
                        {"eventman", s.eventman, 4}};
  for (const auto& setting : settings)
    for (const auto& named : sets)
      if (core::equalsIgnoringCase(setting.setName, named.name))
        for (size_t i = 0; i < named.size && i < setting.values.size(); ++i) named.set[i] = setting.values[i];
}

}  // namespace talmir::ui
