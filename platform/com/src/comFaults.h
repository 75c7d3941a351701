// A way for tests to make the n-th registry write of a registration fail, to show that a failing
// registration leaves nothing behind. Negative: no write fails.
#ifndef KAX_PLATFORM_COMFAULTS_H
#define KAX_PLATFORM_COMFAULTS_H

namespace kaxcom {
void FailRegistryWriteAfter(int writes);
}

#endif
