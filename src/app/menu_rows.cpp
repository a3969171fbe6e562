#include "app/menu_rows.h"

namespace talmir::app {

MenuRows menuRows;

}  // namespace talmir::app
