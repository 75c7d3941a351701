#pragma once
// The one kernel of the editor process. Made and initialised on first use; ReleaseKernel deletes
// it, and a later GetKernel makes a new one.
class kaxCoreKernel;

kaxCoreKernel *GetKernel();
void ReleaseKernel();
// The kernel when one exists, without making one.
kaxCoreKernel *PeekKernel();
