// The questions the event manager's menu asks before it acts. Each answers
// true when it changed the table.
#pragma once

#include <cstdint>

namespace talmir::scheduler {

// "Delay next" (once) and "Delay always".
bool askDelay(uint32_t id, bool once);
// "Execute now": queues the schedule for the main loop's next minute.
void askExecuteNow(uint32_t id);
bool askDelete(uint32_t id);
// "Read Eventfile": replaces the table and empties both queues.
bool askReadEventFile();
// "Save Events": asks again until the file is written or the dialog is left;
// true when it was written.
bool askSaveEvents();

}  // namespace talmir::scheduler
