// How the history file is cut down.
#pragma once

namespace talmir::history {

enum HistoryCutMode : int {
  CUT_BY_DAYS = 1,      // keep the sessions of the last days
  CUT_BY_SESSIONS = 2,  // keep the last sessions
};

}  // namespace talmir::history
