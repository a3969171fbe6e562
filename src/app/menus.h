// The main menu, the context menu of the current node, the poll dialog and
// the keys that move the border between the node list and the pipe window.
#pragma once

namespace talmir::app {

void mainMenu();
void contextMenu();
void pollDialog();
// The detail view of the current node (Del, or the context menu).
void detailView();
void showMacroMenu();
void enlargeListWindow();
void shrinkListWindow();

}  // namespace talmir::app
