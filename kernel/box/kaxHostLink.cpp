/*
 * Keeps one host link for the whole process, empty until set.
 */
#include "kaxHostLink.h"

namespace {
kaxHostLink g_host;
}

void kaxSetHostLink(kaxHostLink const &link)
{
    g_host = link;
}

kaxHostLink const &kaxRefHostLink()
{
    return g_host;
}
