#include "ui/colours.h"

namespace talmir::ui {

ColourSets colourSets;

}  // namespace talmir::ui
