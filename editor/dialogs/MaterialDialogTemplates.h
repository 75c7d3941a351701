#pragma once
// Registers the material dialog's layout, texts and list pictures with the windowing layer (once;
// later calls do nothing). The dialog's constructor calls it.
void RegisterMaterialDialogResources();
