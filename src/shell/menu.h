// The main menu and the program's lifecycle.
#pragma once

// The program's outermost loop: paints the menu and acts on its keys until the quit question is
// answered yes. Returns the exit status.
int main_menu();
