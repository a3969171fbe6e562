// The main menu, the context menu of the current node, the poll dialog and
// the keys that move the border between the node list and the pipe window.
#pragma once

namespace talmir::app {

void mainMenu();
void contextMenu();
void pollDialog();
void showMacroMenu();
void enlargeListWindow();
void shrinkListWindow();

}  // namespace talmir::app
