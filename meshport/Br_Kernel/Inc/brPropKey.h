// The property key table: the process-wide names of a model's property tables, its current
// camera and the visibility mark of elements, slots 1 to 9. The "!" forms hold until a property
// library with flag bit 0 starts up; from then on the journalled "@" forms, in every world.
#ifndef BR_PROP_KEY_H
#define BR_PROP_KEY_H

// The name in a slot (1 to 9), null for any other slot.
char const *brPropKey(int slot);
void brPropKeySwitch();
// 1 when the switch to the "@" forms has happened.
int brPropKeySwitched();

#endif
