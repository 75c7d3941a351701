#include "kaxPickManager.h"

kaxPickElement kaxPickManager::Pickup(int, int, KAX_DRAWMODE, kaxPickElement *)
{
    // Headless: no picking pass can run, so nothing is under the mouse.
    return kaxPickElement();
}
