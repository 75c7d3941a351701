/*
 * Keeps the shared import settings in a function-local static, built on first call.
 */
#include "ImportSettings.h"

ImportSettings &GetImportSettings()
{
    static ImportSettings settings;
    return settings;
}
