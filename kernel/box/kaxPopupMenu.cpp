#include "kaxPopupMenu.h"

bool kaxPopupMenu::Popup(int, int)
{
    // Headless: there is no screen to show the menu on.
    return false;
}
